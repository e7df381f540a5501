// Platform-internal: the sound device on OpenAL Soft: the system's default output, or the
// loopback device (ALC_SOFT_loopback) that mixes only when asked and writes into memory. Buffers,
// streams and the primary buffer share the device's output.
//
// World conversion: the engine's world is left-handed, OpenAL's right-handed with the same x and
// y, so every position, velocity and direction crosses over with z negated.
#pragma once

#include <memory>

#include "Platform/Audio.h"
#include "Platform/Audio/OpenAL/ALOutput.h"

namespace Platform {

class ALSoundDevice final : public SoundDevice {
public:
    // Opens the default output (or a loopback device) with one context, the inverse-distance-
    // clamped model and the DirectSound default primary format. HR_AUDIO_NO_DRIVER when there
    // is no device.
    static HResult Open(bool loopback, std::unique_ptr<SoundDevice>& device);

    explicit ALSoundDevice(ALOutputRef output) : m_output(std::move(output)) {}

    HResult SetCooperativeLevel(Window* window, std::uint32_t level) override;
    HResult CreatePrimaryBuffer(std::uint32_t flags, std::unique_ptr<PrimarySoundBuffer>& buffer) override;
    HResult CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>& buffer) override;
    HResult CreateStream(int channels, int samplesPerSec, int blocks, std::uint32_t blockFrames,
                         std::unique_ptr<SoundStream>& stream) override;
    HResult RenderSamples(void* destination, std::uint32_t frames) override;
    bool PlaysInRealTime() const override { return !m_output->IsLoopback(); }

private:
    ALOutputRef m_output;
};

}  // namespace Platform
