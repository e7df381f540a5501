#include "Platform/Audio/OpenAL/ALOutput.h"

#include <AL/alext.h>

#include <algorithm>

#include "Platform/Audio/OpenAL/ALConversions.h"
#include "Platform/Audio/OpenAL/ALLoopbackApi.h"
#include "Platform/WindowFocus.h"

namespace Platform {
namespace {
// alcSetThreadContext of ALC_EXT_thread_local_context; false when OpenAL lacks it.
bool SetThreadContext(ALCcontext* context)
{
    static const auto set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    return set && set(context);
}
}  // namespace

ALOutput::ALOutput(ALCdevice* device, bool loopback)
    : m_device(device), m_loopback(loopback), m_primaryFormat(MakePcmFormat(2, 22050, 8))
{
}

ALOutput::~ALOutput()
{
    if (m_focusObserver)
        RemoveFocusObserver(m_focusObserver);
    if (m_context) {
        if (alcGetCurrentContext() == m_context && !SetThreadContext(nullptr))
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    alcCloseDevice(m_device);
}

bool ALOutput::CreateContext()
{
    const std::vector<ALCint> attributes = Attributes(m_primaryFormat, false);
    m_context = alcCreateContext(m_device, attributes.data());
    if (!m_context)
        return false;
    const ALSession session = MakeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    m_floatSamples = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    return alGetError() == AL_NO_ERROR;
}

HResult ALOutput::Reset(const WaveFormat& format)
{
    if (m_loopback && !LoopbackApi().supported(m_device, static_cast<ALCsizei>(format.samplesPerSec),
                                               LoopbackChannels(format.channels), LoopbackType(format.bitsPerSample)))
        return HR_AUDIO_BAD_FORMAT;
    const std::vector<ALCint> attributes = Attributes(format, true);
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(m_device, "alcResetDeviceSOFT"));
    if (reset) {
        if (!reset(m_device, attributes.data()))
            return HR_AUDIO_BAD_FORMAT;
    } else if (!RecreateContext(attributes)) {
        return HR_AUDIO_BAD_FORMAT;
    }
    m_primaryFormat = format;
    return HR_OK;
}

// Current for the calling thread only where OpenAL can: a stream fed from its own thread then
// never switches the context under the main thread.
ALSession ALOutput::MakeCurrent() const
{
    ALSession session(m_session);
    if (alcGetCurrentContext() != m_context && !SetThreadContext(m_context))
        alcMakeContextCurrent(m_context);
    alGetError();
    return session;
}

HResult ALOutput::GenerateSource(ALuint& source)
{
    alGenSources(1, &source);
    if (TakeALError() != HR_OK) {
        source = 0;
        return HR_OUT_OF_MEMORY;
    }
    ++m_sources;
    return HR_OK;
}

void ALOutput::DeleteSource(ALuint source)
{
    alDeleteSources(1, &source);
    --m_sources;
}

void ALOutput::RemoveSpatialSource(ALuint source)
{
    m_spatialSources.erase(std::remove(m_spatialSources.begin(), m_spatialSources.end(), source),
                           m_spatialSources.end());
}

void ALOutput::SetRolloff(float rolloff)
{
    m_rolloff = rolloff;
    for (ALuint source : m_spatialSources)
        alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
}

void ALOutput::FollowFocus(const Window* window)
{
    m_focusWindow = window;
    if (!m_focusObserver)
        m_focusObserver = AddFocusObserver([this](const Window* changed, bool foreground) {
            if (changed == m_focusWindow)
                HearBuffers(foreground);
        });
    HearBuffers(IsForeground(window));
}

void ALOutput::AddBufferSource(ALuint source)
{
    m_bufferSources.push_back(source);
    alSourcef(source, AL_MAX_GAIN, m_buffersHeard ? 1.0f : 0.0f);
}

void ALOutput::RemoveBufferSource(ALuint source)
{
    m_bufferSources.erase(std::remove(m_bufferSources.begin(), m_bufferSources.end(), source),
                          m_bufferSources.end());
}

// A ceiling of 0 silences a source whatever its volume, and it plays on unheard, as a buffer of a
// window behind others does; its own volume stays for when it is heard again.
void ALOutput::HearBuffers(bool heard)
{
    if (heard == m_buffersHeard)
        return;
    m_buffersHeard = heard;
    const ALSession session = MakeCurrent();
    for (ALuint source : m_bufferSources)
        alSourcef(source, AL_MAX_GAIN, heard ? 1.0f : 0.0f);
}

// The loopback needs its whole render format; a system device takes only the rate, and only once
// a primary format was set. Every output limits its mix rather than clip it, floating-point
// outputs too, whose samples would otherwise be clipped further on.
std::vector<ALCint> ALOutput::Attributes(const WaveFormat& format, bool withRate) const
{
    if (m_loopback)
        return {ALC_FORMAT_CHANNELS_SOFT, LoopbackChannels(format.channels),
                ALC_FORMAT_TYPE_SOFT,     LoopbackType(format.bitsPerSample),
                ALC_FREQUENCY,            static_cast<ALCint>(format.samplesPerSec),
                ALC_HRTF_SOFT,            ALC_FALSE,
                ALC_OUTPUT_LIMITER_SOFT,  ALC_TRUE,
                0};
    if (!withRate)
        return {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    return {ALC_FREQUENCY, static_cast<ALCint>(format.samplesPerSec), ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
}

void LeaveSoundThread() { SetThreadContext(nullptr); }

void PinToListener(ALuint source)
{
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
}

bool ALOutput::RecreateContext(const std::vector<ALCint>& attributes)
{
    if (m_sources > 0)
        return false;
    ALCcontext* context = alcCreateContext(m_device, attributes.data());
    if (!context)
        return false;
    if (alcGetCurrentContext() == m_context && !SetThreadContext(nullptr))
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    m_context = context;
    const ALSession session = MakeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

}  // namespace Platform
