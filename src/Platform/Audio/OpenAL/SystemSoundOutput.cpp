/*
 * Opens the OpenAL sound device on the default output and passes Open's result back.
 */
#include "Platform/Audio/OpenAL/SystemSoundOutput.h"

#include "Platform/Audio/OpenAL/ALSoundDevice.h"

namespace Platform {

HResult SystemSoundOutput::CreateDevice(std::unique_ptr<SoundDevice>& device)
{
    return ALSoundDevice::Open(false, device);
}

}  // namespace Platform
