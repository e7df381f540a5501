/*
 * Plays blocks of 16-bit samples on one OpenAL source, using a fixed set of buffers made once and
 * then recycled. A buffer leaves the free pool in Queue, plays on the source, and returns through
 * ReclaimPlayed, or together with all the others after Flush or an underrun. Methods that touch
 * OpenAL open a session first, except the two private helpers, which rely on their caller's.
 * Create has to succeed before the stream is used.
 */
#include "Platform/Audio/OpenAL/ALStream.h"

#include <algorithm>

#include "Platform/Audio/OpenAL/ALChecks.h"
#include "Platform/Audio/OpenAL/ALConversions.h"

namespace Platform {

ALStream::~ALStream()
{
    const ALSession session = m_output->MakeCurrent();
    if (m_source) {
        // OpenAL refuses to delete a buffer still attached to a source, so the source is emptied
        // before the buffers go.
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_output->DeleteSource(m_source);
    }
    if (!m_buffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
}

HResult ALStream::Create(int blocks)
{
    const ALSession session = m_output->MakeCurrent();
    if (Failed(m_output->GenerateSource(m_source)))
        return HR_OUT_OF_MEMORY;
    m_buffers.assign(static_cast<std::size_t>(blocks), 0);
    alGenBuffers(blocks, m_buffers.data());
    if (TakeALError() != HR_OK) {
        // Cleared so that the destructor does not delete names that were never made; it still
        // frees the source.
        m_buffers.clear();
        return HR_OUT_OF_MEMORY;
    }
    m_free = m_buffers;
    m_unqueued.assign(m_buffers.size(), 0);
    PinToListener(m_source);
    return TakeALError();
}

int ALStream::ReclaimPlayed()
{
    const ALSession session = m_output->MakeCurrent();
    // Done before counting: an emptied queue then reports 0 processed, so no buffer enters the
    // pool twice.
    TakeBackIfRanDry();
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    processed = std::clamp(processed, 0, static_cast<ALint>(m_unqueued.size()));
    if (processed > 0) {
        alSourceUnqueueBuffers(m_source, processed, m_unqueued.data());
        m_free.insert(m_free.end(), m_unqueued.begin(), m_unqueued.begin() + processed);
    }
    return static_cast<int>(m_free.size());
}

HResult ALStream::Queue(const std::int16_t* samples, std::uint32_t frames)
{
    if (!samples || frames == 0 || frames > m_blockFrames)
        return HR_INVALID_ARG;
    // The pool is checked before a dry source is taken back, so a caller that has used every block
    // calls ReclaimPlayed first.
    if (m_free.empty())
        return HR_AUDIO_INVALID_CALL;
    const ALSession session = m_output->MakeCurrent();
    TakeBackIfRanDry();
    const ALuint buffer = m_free.back();
    const ALenum format = m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The size is in bytes: 1024 stereo frames make 1024 * 2 * 2 = 4096.
    alBufferData(buffer, format, samples, static_cast<ALsizei>(frames * m_channels * sizeof(std::int16_t)), m_rate);
    alSourceQueueBuffers(m_source, 1, &buffer);
    const HResult result = TakeALError();
    // On an error the buffer stays in the pool for the next attempt.
    if (Succeeded(result))
        m_free.pop_back();
    return result;
}

int ALStream::PendingBlocks() const
{
    const ALSession session = m_output->MakeCurrent();
    ALint queued = 0;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // AL_BUFFERS_QUEUED includes played blocks not yet reclaimed: 4 queued with 1 processed leaves
    // 3 pending.
    return std::max(queued - processed, 0);
}

HResult ALStream::Play()
{
    const ALSession session = m_output->MakeCurrent();
    if (State() == AL_PLAYING)
        return HR_OK;
    // Playing a stopped source would otherwise repeat its old queue from the start.
    TakeBackIfRanDry();
    alSourcePlay(m_source);
    return TakeALError();
}

HResult ALStream::Pause()
{
    const ALSession session = m_output->MakeCurrent();
    if (State() == AL_PLAYING)
        alSourcePause(m_source);
    return TakeALError();
}

bool ALStream::IsPlaying() const
{
    const ALSession session = m_output->MakeCurrent();
    return State() == AL_PLAYING;
}

HResult ALStream::Flush()
{
    const ALSession session = m_output->MakeCurrent();
    alSourceStop(m_source);
    // OpenAL allows detaching the whole queue only once the source is no longer playing or paused.
    alSourcei(m_source, AL_BUFFER, 0);
    m_free = m_buffers;
    return TakeALError();
}

HResult ALStream::SetVolume(long millibels)
{
    if (!ValidMillibels(millibels))
        return HR_INVALID_ARG;
    const ALSession session = m_output->MakeCurrent();
    alSourcef(m_source, AL_GAIN, GainFromMillibels(millibels));
    return TakeALError();
}

ALint ALStream::State() const
{
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state;
}

// A source that ran dry has played everything queued, and would count blocks queued from now on
// as played too: it takes all of them back and starts afresh.
void ALStream::TakeBackIfRanDry()
{
    if (State() != AL_STOPPED)
        return;
    // Rewinding returns the state to AL_INITIAL, so blocks queued before the next Play are not
    // taken back again.
    alSourceRewind(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_free = m_buffers;
}

}  // namespace Platform
