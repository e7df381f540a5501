// SystemSoundOutput: the real sound output, OpenAL Soft on the system's default device.
#pragma once

#include "Platform/Audio.h"

namespace Platform {

class SystemSoundOutput final : public SoundOutput {
public:
    HResult CreateDevice(std::unique_ptr<SoundDevice>& device) override;
};

}  // namespace Platform
