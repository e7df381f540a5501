/*
 * Opens the OpenAL sound device in loopback mode and passes Open's result back.
 */
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"

#include "Platform/Audio/OpenAL/ALSoundDevice.h"

namespace Platform {

HResult LoopbackSoundOutput::CreateDevice(std::unique_ptr<SoundDevice>& device)
{
    return ALSoundDevice::Open(true, device);
}

}  // namespace Platform
