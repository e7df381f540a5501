// Platform-internal: a sound stream on OpenAL, one source fed with a ring of queued buffers.
// Played blocks come back to the free pool when reclaimed; a source that ran dry takes every
// block back and starts afresh on what is queued next.
#pragma once

#include <AL/al.h>

#include <vector>

#include "Platform/Audio.h"
#include "Platform/Audio/OpenAL/ALOutput.h"

namespace Platform {

class ALStream final : public SoundStream {
public:
    ALStream(ALOutputRef output, int channels, int samplesPerSec, std::uint32_t blockFrames)
        : m_output(std::move(output)), m_channels(channels), m_rate(samplesPerSec), m_blockFrames(blockFrames)
    {
    }
    ~ALStream() override;

    // Makes the source and `blocks` buffers; HR_OUT_OF_MEMORY when OpenAL has none left.
    HResult Create(int blocks);

    int ReclaimPlayed() override;
    HResult Queue(const std::int16_t* samples, std::uint32_t frames) override;
    int PendingBlocks() const override;
    HResult Play() override;
    HResult Pause() override;
    bool IsPlaying() const override;
    HResult Flush() override;
    HResult SetVolume(long millibels) override;

private:
    // Inside a session.
    ALint State() const;
    void TakeBackIfRanDry();

    ALOutputRef m_output;
    ALuint m_source = 0;
    std::vector<ALuint> m_buffers;
    std::vector<ALuint> m_free;
    std::vector<ALuint> m_unqueued;
    int m_channels = 2;
    ALsizei m_rate = 0;
    std::uint32_t m_blockFrames = 0;
};

}  // namespace Platform
