// NoSoundOutput: a machine without sound hardware, for tests of the silent path. Every device
// creation fails with HR_AUDIO_NO_DRIVER. Install it with SoundOutput::Install or a
// ScopedBackend<SoundOutput>.
#pragma once

#include "Platform/Audio.h"

namespace Platform {

class NoSoundOutput final : public SoundOutput {
public:
    HResult CreateDevice(std::unique_ptr<SoundDevice>& device) override;
};

}  // namespace Platform
