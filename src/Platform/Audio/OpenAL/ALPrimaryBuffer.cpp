/*
 * Serves the mixing format straight from the shared output, keeping no copy, so primary buffers on
 * one output agree about it. A new format is checked before it can disturb the device.
 */
#include "Platform/Audio/OpenAL/ALPrimaryBuffer.h"

#include "Platform/Audio/OpenAL/ALChecks.h"
#include "Platform/Audio/OpenAL/ALListener.h"

namespace Platform {

HResult ALPrimaryBuffer::SetFormat(const WaveFormat& format)
{
    const HResult check = CheckPrimaryFormat(format);
    if (Failed(check))
        return check;
    return m_output->Reset(format);
}

HResult ALPrimaryBuffer::GetFormat(WaveFormat& format) const
{
    format = m_output->PrimaryFormat();
    return HR_OK;
}

HResult ALPrimaryBuffer::QueryListener(std::unique_ptr<SoundListener>& listener)
{
    // Cleared first, so a refusal leaves no old listener behind.
    listener.reset();
    if (!(m_flags & kSoundCtrl3D))
        return HR_AUDIO_CONTROL_UNAVAILABLE;
    listener = std::make_unique<ALListener>(m_output);
    return HR_OK;
}

}  // namespace Platform
