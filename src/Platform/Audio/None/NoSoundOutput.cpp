/*
 * Empties the caller's pointer and reports a missing driver, opening nothing.
 */
#include "Platform/Audio/None/NoSoundOutput.h"

namespace Platform {

HResult NoSoundOutput::CreateDevice(std::unique_ptr<SoundDevice>& device)
{
    device.reset();
    return HR_AUDIO_NO_DRIVER;
}

}  // namespace Platform
