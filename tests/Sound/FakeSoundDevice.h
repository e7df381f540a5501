// A sound device that records what is asked of it and fails on request: lost buffers that come
// back late or never, refused rates, refused plays, refused creation. Each buffer's state outlives
// the buffer, so a test can look at it after the sound that owned it was deleted.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Audio.h"

// Keeps the state of a sound buffer in memory instead of playing anything. CreateSoundBuffer makes
// one FakeBufferState for each buffer, stores it in the device's list in order of creation and
// shares it with the FakeSoundBuffer it returns. A test sets the upper fields before the call they
// should affect and reads the lower ones afterwards. No time passes here: position does not
// advance, and a buffer counts as playing until Stop is called or the test clears the flag.
struct FakeBufferState {
    // Set by the test.
    bool lost = false;
    int restoreFailures = 0;  // Restore answers "lost" this many times; -1: forever
    HResult playResult = HR_OK;
    HResult frequencyResult = HR_OK;
    HResult volumeResult = HR_OK;

    // Recorded.
    Platform::SoundBufferDesc desc;
    Platform::WaveFormat format;
    std::vector<std::uint8_t> content;
    int locks = 0;
    int restores = 0;
    int plays = 0;
    std::uint32_t playFlags = 0;
    std::uint32_t frequency = 0;
    long volume = 0;
    std::uint32_t position = 0;
    bool playing = false;
    Platform::Sound3DParams params;
    int writes3D = 0;
};

class FakeSoundBuffer final : public Platform::SoundBuffer, public Platform::Sound3DBuffer {
public:
    explicit FakeSoundBuffer(std::shared_ptr<FakeBufferState> state) : m_state(std::move(state)) {}

    HResult Lock(void*& area, std::uint32_t& bytes) override
    {
        ++m_state->locks;
        // Each lock overwrites the whole buffer, so bytes the caller fails to fill stay visible as
        // 0xCD and content from an earlier lock does not survive.
        m_state->content.assign(m_state->desc.bufferBytes, 0xCD);  // stale memory
        area = m_state->content.data();
        bytes = m_state->desc.bufferBytes;
        return HR_OK;
    }
    HResult Unlock() override { return HR_OK; }
    HResult Restore() override
    {
        ++m_state->restores;
        // With restoreFailures at 2, two calls answer "lost" and count down to 0, and the third
        // brings the buffer back. A negative count is not changed, so it fails forever.
        if (m_state->restoreFailures != 0) {
            if (m_state->restoreFailures > 0)
                --m_state->restoreFailures;
            return Platform::HR_AUDIO_BUFFER_LOST;
        }
        m_state->lost = false;
        return HR_OK;
    }
    HResult GetStatus(std::uint32_t& status) const override
    {
        // The two flags are independent: a buffer lost while playing reports both.
        status = (m_state->playing ? Platform::kSoundStatusPlaying : 0) | (m_state->lost ? Platform::kSoundStatusBufferLost : 0);
        return HR_OK;
    }
    HResult Play(std::uint32_t, std::uint32_t flags) override
    {
        // A lost buffer answers before playResult is looked at. Neither refusal counts in plays or
        // changes the flags and the playing state.
        if (m_state->lost)
            return Platform::HR_AUDIO_BUFFER_LOST;
        if (Failed(m_state->playResult))
            return m_state->playResult;
        ++m_state->plays;
        m_state->playFlags = flags;
        m_state->playing = true;
        return HR_OK;
    }
    HResult Stop() override
    {
        m_state->playing = false;
        return HR_OK;
    }
    HResult SetCurrentPosition(std::uint32_t byteOffset) override
    {
        m_state->position = byteOffset;
        return HR_OK;
    }
    HResult GetCurrentPosition(std::uint32_t& byteOffset) const override
    {
        byteOffset = m_state->position;
        return HR_OK;
    }
    HResult SetVolume(long millibels) override
    {
        // A refused volume leaves the recorded one as it was.
        if (Failed(m_state->volumeResult))
            return m_state->volumeResult;
        m_state->volume = millibels;
        return HR_OK;
    }
    HResult GetVolume(long& millibels) const override
    {
        millibels = m_state->volume;
        return HR_OK;
    }
    HResult SetFrequency(std::uint32_t rate) override
    {
        if (Failed(m_state->frequencyResult))
            return m_state->frequencyResult;
        // Zero is let through the range check because it asks for the buffer's own rate: with a
        // 22050 format, rate 0 records 22050. Both limits are themselves accepted.
        if (rate != 0 && (rate < Platform::kSoundFrequencyMin || rate > Platform::kSoundFrequencyMax))
            return HR_INVALID_ARG;
        m_state->frequency = rate == 0 ? m_state->format.samplesPerSec : rate;
        return HR_OK;
    }
    HResult GetFrequency(std::uint32_t& rate) const override
    {
        rate = m_state->frequency;
        return HR_OK;
    }
    Platform::Sound3DBuffer* Query3D() override
    {
        // The same object serves both interfaces, so the pointer is valid as long as the buffer
        // and is not the caller's to delete. Without the 3D flag the answer is null.
        return (m_state->desc.flags & Platform::kSoundCtrl3D) ? this : nullptr;
    }
    HResult GetAllParameters(Platform::Sound3DParams& params) const override
    {
        params = m_state->params;
        return HR_OK;
    }
    HResult SetAllParameters(const Platform::Sound3DParams& params) override
    {
        // Counted on every call, even when the parameters equal the stored ones.
        ++m_state->writes3D;
        m_state->params = params;
        return HR_OK;
    }

private:
    std::shared_ptr<FakeBufferState> m_state;
};

class FakeSoundDevice final : public Platform::SoundDevice {
public:
    // Applies to each later CreateSoundBuffer until the test changes it.
    HResult createResult = HR_OK;
    std::vector<std::shared_ptr<FakeBufferState>> buffers;

    HResult SetCooperativeLevel(Platform::Window*, std::uint32_t) override { return HR_OK; }
    HResult CreatePrimaryBuffer(std::uint32_t, std::unique_ptr<Platform::PrimarySoundBuffer>&) override
    {
        return HR_NOT_IMPLEMENTED;
    }
    HResult CreateSoundBuffer(const Platform::SoundBufferDesc& desc, std::unique_ptr<Platform::SoundBuffer>& buffer) override
    {
        // Refusals come before anything is recorded, so the list holds created buffers only and
        // the caller's pointer stays untouched.
        if (Failed(createResult))
            return createResult;
        if (!desc.format || desc.bufferBytes == 0)
            return HR_INVALID_ARG;
        auto state = std::make_shared<FakeBufferState>();
        state->desc = desc;
        state->format = *desc.format;
        // The copied description still points at the caller's format, which may be gone after this
        // call, so it is redirected to the copy held in the same state. The state lives on the
        // heap and does not move, which keeps the pointer valid.
        state->desc.format = &state->format;
        state->frequency = desc.format->samplesPerSec;
        // Shared with the list, so the record remains when the buffer is deleted.
        buffers.push_back(state);
        buffer = std::make_unique<FakeSoundBuffer>(state);
        return HR_OK;
    }
    HResult CreateStream(int, int, int, std::uint32_t, std::unique_ptr<Platform::SoundStream>&) override
    {
        return HR_NOT_IMPLEMENTED;
    }
    HResult RenderSamples(void*, std::uint32_t) override { return Platform::HR_AUDIO_INVALID_CALL; }
};
