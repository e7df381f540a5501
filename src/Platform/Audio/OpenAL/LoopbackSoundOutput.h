// LoopbackSoundOutput: the sound output of the tests, OpenAL Soft's loopback device. It mixes
// only when SoundDevice::RenderSamples asks, into memory, so a test hears exactly what the
// engine played. Install it with SoundOutput::Install or a ScopedBackend<SoundOutput>.
#pragma once

#include "Platform/Audio.h"

namespace Platform {

class LoopbackSoundOutput final : public SoundOutput {
public:
    HResult CreateDevice(std::unique_ptr<SoundDevice>& device) override;
};

}  // namespace Platform
