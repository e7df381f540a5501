/*
 * Plays one block of samples through a source and buffer made by Create, which must succeed before
 * the other methods are used. Samples travel from Lock's staging memory to OpenAL in Unlock, and
 * playback then acts on the source. Calls that touch OpenAL open a session, do their work and
 * finish with TakeALError, so the result belongs to that call alone. Volume, frequency and 3D
 * settings are also kept in members, from which the getters answer without asking OpenAL.
 */
#include "Platform/Audio/OpenAL/ALSoundBuffer.h"

#include <algorithm>

#include "Platform/Audio/OpenAL/ALChecks.h"
#include "Platform/Audio/OpenAL/ALConversions.h"

namespace Platform {

// Copies the format, so the description need not outlive the constructor; desc.format must not be
// null.
ALSoundBuffer::ALSoundBuffer(ALOutputRef output, const SoundBufferDesc& desc, ALenum alFormat)
    : m_output(std::move(output)), m_flags(desc.flags), m_bytes(desc.bufferBytes), m_format(*desc.format),
      m_alFormat(alFormat), m_frequency(desc.format->samplesPerSec)
{
}

// Also cleans up after a Create that failed halfway: a name still 0 is skipped, and removing a
// source that was never listed does nothing. The source goes before the buffer because OpenAL
// refuses to delete a buffer that a source still holds.
ALSoundBuffer::~ALSoundBuffer()
{
    const ALSession session = m_output->MakeCurrent();
    if (m_source) {
        if (Is3D())
            m_output->RemoveSpatialSource(m_source);
        m_output->RemoveBufferSource(m_source);
        m_output->DeleteSource(m_source);
    }
    if (m_buffer)
        alDeleteBuffers(1, &m_buffer);
}

HResult ALSoundBuffer::Create()
{
    const ALSession session = m_output->MakeCurrent();
    if (Failed(m_output->GenerateSource(m_source)))
        return HR_OUT_OF_MEMORY;
    alGenBuffers(1, &m_buffer);
    if (TakeALError() != HR_OK) {
        m_buffer = 0;
        return HR_OUT_OF_MEMORY;
    }
    // Listing the source also sets its gain ceiling, so a sound made while the window is in the
    // background starts unheard.
    m_output->AddBufferSource(m_source);
    if (Is3D()) {
        m_output->AddSpatialSource(m_source);
        // SetRolloff reaches sources already listed; a new one has to pick up the current factor
        // here.
        alSourcef(m_source, AL_ROLLOFF_FACTOR, m_output->Rolloff());
        Apply3D();
    } else {
        PinToListener(m_source);
    }
    return TakeALError();
}

HResult ALSoundBuffer::Lock(void*& area, std::uint32_t& bytes)
{
    // A second lock would refill the area that the first caller is still writing.
    if (m_locked)
        return HR_AUDIO_INVALID_CALL;
    // Filled with silence, which for unsigned 8-bit samples is the midpoint 0x80 and for 16-bit
    // samples is 0.
    m_staging.assign(m_bytes, m_format.bitsPerSample == 8 ? 0x80 : 0x00);
    m_locked = true;
    area = m_staging.data();
    bytes = m_bytes;
    return HR_OK;
}

// Hands the written bytes to the mixer; the sound stops and goes back to its start.
HResult ALSoundBuffer::Unlock()
{
    if (!m_locked)
        return HR_AUDIO_INVALID_CALL;
    m_locked = false;
    const ALSession session = m_output->MakeCurrent();
    // The order matters: a source gives up its buffer only when it is not playing or paused, and
    // OpenAL refuses new data for a buffer that is still attached.
    alSourceRewind(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    // A trailing partial frame is dropped: with a blockAlign of 4, 1003 bytes become 1000.
    const std::uint32_t whole = m_bytes - m_bytes % m_format.blockAlign;
    alBufferData(m_buffer, m_alFormat, m_staging.data(), static_cast<ALsizei>(whole),
                 static_cast<ALsizei>(m_format.samplesPerSec));
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
    // alBufferData has copied the samples; swapping with an empty vector frees the memory, which
    // clear() would keep.
    std::vector<std::uint8_t>().swap(m_staging);
    return TakeALError();
}

HResult ALSoundBuffer::GetStatus(std::uint32_t& status) const
{
    const ALSession session = m_output->MakeCurrent();
    // Paused, stopped and never-played sounds all report 0, even if the last Play asked for
    // looping.
    status = 0;
    if (State() == AL_PLAYING)
        status = kSoundStatusPlaying | (m_looping ? kSoundStatusLooping : 0);
    return TakeALError();
}

HResult ALSoundBuffer::Play(std::uint32_t priority, std::uint32_t flags)
{
    if (m_locked)
        return HR_AUDIO_INVALID_CALL;
    const ALSession session = m_output->MakeCurrent();
    m_looping = (flags & kSoundPlayLooping) != 0;
    alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
    // Playing a source that already plays would restart it, so such a call changes only the
    // looping. A paused source resumes where it stopped.
    if (State() != AL_PLAYING)
        alSourcePlay(m_source);
    return TakeALError();
}

HResult ALSoundBuffer::Stop()
{
    // Pauses rather than stops, since alSourceStop would lose the position that the next Play
    // continues from.
    const ALSession session = m_output->MakeCurrent();
    if (State() == AL_PLAYING)
        alSourcePause(m_source);
    return TakeALError();
}

HResult ALSoundBuffer::SetCurrentPosition(std::uint32_t byteOffset)
{
    if (byteOffset > m_bytes)
        return HR_INVALID_ARG;
    const ALSession session = m_output->MakeCurrent();
    // Rounded down to the start of a frame: with a blockAlign of 4, offset 1002 becomes 1000.
    const std::uint32_t aligned = byteOffset - byteOffset % m_format.blockAlign;
    alSourcei(m_source, AL_BYTE_OFFSET, static_cast<ALint>(aligned));
    return TakeALError();
}

HResult ALSoundBuffer::GetCurrentPosition(std::uint32_t& byteOffset) const
{
    const ALSession session = m_output->MakeCurrent();
    ALint offset = 0;
    alGetSourcei(m_source, AL_BYTE_OFFSET, &offset);
    byteOffset = static_cast<std::uint32_t>(std::max(offset, 0));
    return TakeALError();
}

HResult ALSoundBuffer::SetVolume(long millibels)
{
    if (!(m_flags & kSoundCtrlVolume))
        return HR_AUDIO_CONTROL_UNAVAILABLE;
    if (!ValidMillibels(millibels))
        return HR_INVALID_ARG;
    const ALSession session = m_output->MakeCurrent();
    alSourcef(m_source, AL_GAIN, GainFromMillibels(millibels));
    const HResult result = TakeALError();
    if (Succeeded(result))
        m_volume = millibels;
    return result;
}

HResult ALSoundBuffer::GetVolume(long& millibels) const
{
    if (!(m_flags & kSoundCtrlVolume))
        return HR_AUDIO_CONTROL_UNAVAILABLE;
    millibels = m_volume;
    return HR_OK;
}

HResult ALSoundBuffer::SetFrequency(std::uint32_t samplesPerSec)
{
    if (!(m_flags & kSoundCtrlFrequency))
        return HR_AUDIO_CONTROL_UNAVAILABLE;
    // The special value stands for the buffer's own rate, and GetFrequency then reports that real
    // rate.
    const std::uint32_t rate = samplesPerSec == kSoundFrequencyOriginal ? m_format.samplesPerSec : samplesPerSec;
    if (!ValidFrequency(rate))
        return HR_INVALID_ARG;
    const ALSession session = m_output->MakeCurrent();
    // Pitch is relative to the recorded rate: a 22050 Hz sound set to 44100 gets 2.0 and plays
    // twice as fast, an octave higher.
    alSourcef(m_source, AL_PITCH, static_cast<float>(rate) / static_cast<float>(m_format.samplesPerSec));
    const HResult result = TakeALError();
    if (Succeeded(result))
        m_frequency = rate;
    return result;
}

HResult ALSoundBuffer::GetFrequency(std::uint32_t& samplesPerSec) const
{
    if (!(m_flags & kSoundCtrlFrequency))
        return HR_AUDIO_CONTROL_UNAVAILABLE;
    samplesPerSec = m_frequency;
    return HR_OK;
}

HResult ALSoundBuffer::GetAllParameters(Sound3DParams& params) const
{
    params = m_params;
    return HR_OK;
}

HResult ALSoundBuffer::SetAllParameters(const Sound3DParams& params)
{
    if (!Valid3DParams(params))
        return HR_INVALID_ARG;
    // Stored before the session because Apply3D takes its values from m_params.
    m_params = params;
    const ALSession session = m_output->MakeCurrent();
    Apply3D();
    return TakeALError();
}

// Needs an open session. If the query fails, the state reads as AL_INITIAL, so callers treat the
// sound as not playing.
ALint ALSoundBuffer::State() const
{
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state;
}

// Sends all of m_params to the source; the caller holds the session and checks the error.
void ALSoundBuffer::Apply3D()
{
    const bool disabled = m_params.mode == kSound3DModeDisable;
    // Normal mode places the sound in the world. The other modes measure from the listener, and a
    // disabled sound gets a zero position and velocity, which puts it on the listener.
    alSourcei(m_source, AL_SOURCE_RELATIVE, m_params.mode == kSound3DModeNormal ? AL_FALSE : AL_TRUE);
    SetSourceVector(m_source, AL_POSITION, disabled ? SPVector3() : m_params.position);
    SetSourceVector(m_source, AL_VELOCITY, disabled ? SPVector3() : m_params.velocity);
    SetSourceVector(m_source, AL_DIRECTION, m_params.coneOrientation);
    alSourcef(m_source, AL_CONE_INNER_ANGLE, static_cast<float>(m_params.insideConeAngle));
    alSourcef(m_source, AL_CONE_OUTER_ANGLE, static_cast<float>(m_params.outsideConeAngle));
    alSourcef(m_source, AL_CONE_OUTER_GAIN, GainFromMillibels(m_params.coneOutsideVolume));
    alSourcef(m_source, AL_REFERENCE_DISTANCE, m_params.minDistance);
    alSourcef(m_source, AL_MAX_DISTANCE, m_params.maxDistance);
}

}  // namespace Platform
