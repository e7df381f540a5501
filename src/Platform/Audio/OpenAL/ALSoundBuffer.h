// Platform-internal: a secondary buffer on OpenAL, one source playing one buffer. A lock hands
// out staging memory; Unlock gives its whole frames to the mixer and rewinds the sound. A 2D
// sound sits on the listener and never fades with distance; a 3D one follows its parameters and
// the listener's rolloff.
#pragma once

#include <AL/al.h>

#include <vector>

#include "Platform/Audio.h"
#include "Platform/Audio/OpenAL/ALOutput.h"

namespace Platform {

class ALSoundBuffer final : public SoundBuffer, public Sound3DBuffer {
public:
    ALSoundBuffer(ALOutputRef output, const SoundBufferDesc& desc, ALenum alFormat);
    ~ALSoundBuffer() override;

    // Makes the source and the buffer; HR_OUT_OF_MEMORY when OpenAL has none left.
    HResult Create();

    HResult Lock(void*& area, std::uint32_t& bytes) override;
    HResult Unlock() override;
    // The mixer's memory is never taken away.
    HResult Restore() override { return HR_OK; }
    HResult GetStatus(std::uint32_t& status) const override;
    HResult Play(std::uint32_t priority, std::uint32_t flags) override;
    HResult Stop() override;
    HResult SetCurrentPosition(std::uint32_t byteOffset) override;
    HResult GetCurrentPosition(std::uint32_t& byteOffset) const override;
    HResult SetVolume(long millibels) override;
    HResult GetVolume(long& millibels) const override;
    HResult SetFrequency(std::uint32_t samplesPerSec) override;
    HResult GetFrequency(std::uint32_t& samplesPerSec) const override;
    Sound3DBuffer* Query3D() override { return Is3D() ? this : nullptr; }

    HResult GetAllParameters(Sound3DParams& params) const override;
    HResult SetAllParameters(const Sound3DParams& params) override;

private:
    bool Is3D() const { return (m_flags & kSoundCtrl3D) != 0; }
    ALint State() const;
    void Apply3D();

    ALOutputRef m_output;
    ALuint m_source = 0;
    ALuint m_buffer = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_bytes = 0;
    WaveFormat m_format;
    ALenum m_alFormat = AL_NONE;
    std::vector<std::uint8_t> m_staging;
    bool m_locked = false;
    bool m_looping = false;
    long m_volume = 0;
    std::uint32_t m_frequency = 0;
    Sound3DParams m_params;
};

}  // namespace Platform
