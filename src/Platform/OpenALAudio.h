// The OpenAL Soft backend of Platform/Audio: the system's default output, or the loopback device
// (ALC_SOFT_loopback) that mixes only when asked and writes into memory.
//
// World conversion: the engine's world is left-handed, OpenAL's right-handed with the same x and
// y, so every position, velocity and direction crosses over with z negated.
#pragma once

#include <memory>

#include "Platform/Audio.h"

namespace Platform {

// Opens the default output (or a loopback device) with one context, the inverse-distance-clamped
// model and the DirectSound default primary format. HR_AUDIO_NO_DRIVER when there is no device.
HResult CreateOpenALDevice(bool loopback, std::unique_ptr<SoundDevice>& device);

}  // namespace Platform
