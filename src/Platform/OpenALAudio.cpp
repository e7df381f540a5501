/*
 * Plays sounds, sample streams and 3D audio through OpenAL behind an interface that follows
 * DirectSound's rules. CreateOpenALDevice opens a system or loopback device and puts it with its
 * context into an Output, which the device, buffers, listeners and streams share, so the context
 * outlives the last of them. AL calls run after Output::MakeCurrent, which selects the context and
 * clears old errors, and TakeALError then turns a failure into a result. A secondary buffer is
 * filled whole through Lock and Unlock, while a stream cycles its blocks through Queue and
 * ReclaimPlayed.
 */
#include "Platform/OpenALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Platform {
namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

constexpr float kSpeedOfSound = 343.3f;
constexpr float kMaxFactor = 10.0f;  // the DirectSound limit of rolloff and Doppler factors

// Twenty decibels are a factor of ten in amplitude, and a decibel is 100 units here, hence 2000: 0
// gives 1.0, -2000 gives 0.1 and -10000 gives 0.00001.
float GainFromMillibels(long millibels) { return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f); }

bool IsFinite(const SPVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// DirectSound's axes are left-handed and OpenAL's right-handed, so z changes sign: (1, 2, 3)
// becomes (1, 2, -3). ALListener flips its vectors in the same way; the two have to agree, or
// front and back would swap.
void SetSourceVector(ALuint source, ALenum parameter, const SPVector3& v)
{
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

// Reads and clears the context's error. OpenAL keeps the first error until it is read, so one call
// after a group of AL calls reports the first that failed, provided MakeCurrent or an earlier
// TakeALError cleared the state before the group.
HResult TakeALError()
{
    switch (alGetError()) {
    case AL_NO_ERROR:
        return HR_OK;
    case AL_INVALID_VALUE:
    case AL_INVALID_ENUM:
        return HR_INVALID_ARG;
    case AL_OUT_OF_MEMORY:
        return HR_OUT_OF_MEMORY;
    case AL_INVALID_OPERATION:
        return HR_AUDIO_INVALID_CALL;
    default:
        return HR_FAIL;
    }
}

bool ValidMillibels(long millibels) { return millibels >= kSoundVolumeMin && millibels <= kSoundVolumeMax; }

bool ValidFrequency(std::uint32_t rate) { return rate >= kSoundFrequencyMin && rate <= kSoundFrequencyMax; }

// The loopback entry points, looked up once.
struct LoopbackApi {
    // The three stay null without the extension, and CreateOpenALDevice asks Present before it
    // opens a loopback device, so the other users of the table need no check.
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool Present() const { return open && supported && render; }
};

const LoopbackApi& Loopback()
{
    // A function-local static is filled on the first call and stays for the life of the process.
    static const LoopbackApi api = [] {
        LoopbackApi found;
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return found;
        found.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        found.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        found.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return found;
    }();
    return api;
}

// CheckPrimaryFormat lets only 1 or 2 channels and 8 or 16 bits through to Reset, so the two-way
// choices here and in LoopbackType cover what it passes.
ALCenum LoopbackChannels(int channels) { return channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT; }

ALCenum LoopbackType(int bits) { return bits == 8 ? ALC_UNSIGNED_BYTE_SOFT : ALC_SHORT_SOFT; }

// A primary format the mixer can take: PCM, 1 or 2 channels, 8 or 16 bits, consistent sizes.
HResult CheckPrimaryFormat(const WaveFormat& format)
{
    if (format.formatTag != kWaveFormatPcm || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || !ValidFrequency(format.samplesPerSec))
        return HR_AUDIO_BAD_FORMAT;
    // The derived sizes must agree with the rest: 16-bit stereo at 44100 needs a blockAlign of 4
    // and 176400 bytes per second.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8 ||
        format.avgBytesPerSec != format.samplesPerSec * format.blockAlign)
        return HR_INVALID_ARG;
    return HR_OK;
}

// ---------------------------------------------------------------------------------------------
// Output: the device and context, shared by everything created on them

class Output {
public:
    // Takes over the open device, which the destructor closes even if no context was ever made on
    // it.
    Output(ALCdevice* device, bool loopback) : m_device(device), m_loopback(loopback)
    {
        // Until Reset succeeds with another format, Primary reports this one and a loopback device
        // renders in it.
        m_primary = MakePcmFormat(2, 22050, 8);
    }

    ~Output()
    {
        // The order matters: a context is released as the current one before it is destroyed, and
        // the device can close only once its context is gone.
        if (m_context) {
            if (alcGetCurrentContext() == m_context)
                alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_context);
        }
        alcCloseDevice(m_device);
    }

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Runs once, before anything else uses the context. On failure the caller drops the Output,
    // whose destructor cleans up as far as this got.
    bool CreateContext()
    {
        const std::vector<ALCint> attributes = Attributes(m_primary, false);
        m_context = alcCreateContext(m_device, attributes.data());
        if (!m_context)
            return false;
        MakeCurrent();
        // The distance model and the extension query act on the current context, so both come
        // after MakeCurrent. The clamped inverse model uses each source's reference and maximum
        // distance, which Apply3D sets from minDistance and maxDistance.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        m_floatSamples = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        return alGetError() == AL_NO_ERROR;
    }

    // Changes the mixing format; the sources and buffers made so far stay.
    HResult Reset(const WaveFormat& format)
    {
        // A loopback device is asked first, so a format it can't render is refused before anything
        // changes.
        if (m_loopback && !Loopback().supported(m_device, static_cast<ALCsizei>(format.samplesPerSec),
                                                LoopbackChannels(format.channels),
                                                LoopbackType(format.bitsPerSample)))
            return HR_AUDIO_BAD_FORMAT;
        const std::vector<ALCint> attributes = Attributes(format, true);
        auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(m_device, "alcResetDeviceSOFT"));
        // The reset extension changes the device in place. Without it a new context is the only
        // way to pass attributes, and that works only while no source exists.
        if (reset) {
            if (!reset(m_device, attributes.data()))
                return HR_AUDIO_BAD_FORMAT;
        } else if (!RecreateContext(attributes)) {
            return HR_AUDIO_BAD_FORMAT;
        }
        // Stored only after success, so a refused format leaves Primary as it was.
        m_primary = format;
        return HR_OK;
    }

    // Prepares for a group of AL calls. The error state is cleared so that the next TakeALError
    // does not blame this group for an earlier failure.
    void MakeCurrent() const
    {
        if (alcGetCurrentContext() != m_context)
            alcMakeContextCurrent(m_context);
        alGetError();
    }

    ALCdevice* Device() const { return m_device; }
    bool IsLoopback() const { return m_loopback; }
    bool HasFloatSamples() const { return m_floatSamples; }
    const WaveFormat& Primary() const { return m_primary; }

    // Sources counted so that a context is never rebuilt under them.
    void AddSource() { ++m_sources; }
    // Has to pair with one AddSource. A count left too high would make RecreateContext refuse for
    // good; one too low would let it destroy a context with live sources.
    void RemoveSource() { --m_sources; }

    // 3D sources follow the listener's rolloff factor.
    float Rolloff() const { return m_rolloff; }
    void AddSpatialSource(ALuint source) { m_spatialSources.push_back(source); }
    // The owner calls this before it deletes the source, or SetRolloff would go on writing to a
    // name that no longer exists. A source that was never added is no error.
    void RemoveSpatialSource(ALuint source)
    {
        m_spatialSources.erase(std::remove(m_spatialSources.begin(), m_spatialSources.end(), source),
                               m_spatialSources.end());
    }
    // OpenAL keeps the rolloff per source, DirectSound once on the listener. The new factor is
    // written to the 3D sources that exist and remembered for later ones, which read it in
    // ALSoundBuffer::Create. The context must be current.
    void SetRolloff(float rolloff)
    {
        m_rolloff = rolloff;
        for (ALuint source : m_spatialSources)
            alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
    }

private:
    // The loopback needs its whole render format; a system device takes only the rate, and only
    // once a primary format was set.
    std::vector<ALCint> Attributes(const WaveFormat& format, bool withRate) const
    {
        // The list is pairs of name and value closed by a zero. HRTF is switched off so that the
        // rendered samples carry no head filtering.
        if (m_loopback)
            return {ALC_FORMAT_CHANNELS_SOFT, LoopbackChannels(format.channels),
                    ALC_FORMAT_TYPE_SOFT,     LoopbackType(format.bitsPerSample),
                    ALC_FREQUENCY,            static_cast<ALCint>(format.samplesPerSec),
                    ALC_HRTF_SOFT,            ALC_FALSE,
                    0};
        // Only the closing zero: a system device keeps its own rate.
        if (!withRate)
            return {0};
        return {ALC_FREQUENCY, static_cast<ALCint>(format.samplesPerSec), 0};
    }

    // Replaces the context when the device can't be reset in place. Sources belong to their
    // context and would be lost with it, so one live source is enough to refuse.
    bool RecreateContext(const std::vector<ALCint>& attributes)
    {
        if (m_sources > 0)
            return false;
        // The new context is made before the old one goes, so a failure here leaves the old one in
        // use.
        ALCcontext* context = alcCreateContext(m_device, attributes.data());
        if (!context)
            return false;
        if (alcGetCurrentContext() == m_context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = context;
        MakeCurrent();
        // The distance model is state of the context, so the new one has to be told again.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        return true;
    }

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_loopback = false;
    bool m_floatSamples = false;
    WaveFormat m_primary;
    int m_sources = 0;
    float m_rolloff = 1.0f;
    std::vector<ALuint> m_spatialSources;
};

using OutputRef = std::shared_ptr<Output>;

// The OpenAL sample format of a secondary buffer, or a refusal in DirectSound's terms.
HResult ChooseBufferFormat(const WaveFormat& format, bool is3D, bool floatSamples, ALenum& alFormat)
{
    const bool mono = format.channels == 1;
    if (format.channels != 1 && format.channels != 2)
        return HR_AUDIO_BAD_FORMAT;
    // OpenAL places only mono buffers in space and plays stereo ones unpositioned, so a 3D buffer
    // must be mono.
    if (is3D && !mono)
        return HR_INVALID_ARG;
    if (!ValidFrequency(format.samplesPerSec))
        return HR_AUDIO_BAD_FORMAT;
    // For 16-bit stereo this must be 4. Together with the sample sizes accepted below it also
    // keeps blockAlign above zero, which matters because Unlock and SetCurrentPosition divide by
    // it.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return HR_INVALID_ARG;
    switch (format.SampleTag()) {
    case kWaveFormatPcm:
        if (format.bitsPerSample == 8)
            alFormat = mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
        else if (format.bitsPerSample == 16)
            alFormat = mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        else
            return HR_AUDIO_BAD_FORMAT;
        return HR_OK;
    case kWaveFormatIeeeFloat:
        // Float samples need an OpenAL extension that CreateContext looked for; without it they
        // are refused here and not at the upload.
        if (format.bitsPerSample != 32 || !floatSamples)
            return HR_AUDIO_BAD_FORMAT;
        alFormat = mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
        return HR_OK;
    default:
        return HR_AUDIO_BAD_FORMAT;
    }
}

HResult CheckBufferDesc(const SoundBufferDesc& desc)
{
    // The null check comes first because the lines below, and later the ALSoundBuffer constructor,
    // read through the format pointer.
    if (!desc.format || (desc.flags & kSoundPrimaryBuffer))
        return HR_INVALID_ARG;
    // At least one whole frame has to fit, since Unlock cuts the size down to whole frames.
    if (desc.bufferBytes < kSoundBufferMinBytes || desc.bufferBytes > kSoundBufferMaxBytes ||
        desc.bufferBytes < desc.format->blockAlign)
        return HR_INVALID_ARG;
    if (!(desc.flags & kSoundCtrl3D) && desc.algorithm != Sound3DAlgorithm::Default)
        return HR_INVALID_ARG;
    return HR_OK;
}

bool Valid3DParams(const Sound3DParams& p)
{
    // Everything is checked before any of it reaches the source, so a bad set changes nothing.
    // Equal distances and equal cone angles are allowed; a minDistance of zero is not, because the
    // distance model divides by it.
    return IsFinite(p.position) && IsFinite(p.velocity) && IsFinite(p.coneOrientation) &&
           std::isfinite(p.minDistance) && std::isfinite(p.maxDistance) && p.minDistance > 0.0f &&
           p.maxDistance >= p.minDistance && p.insideConeAngle <= 360 && p.outsideConeAngle <= 360 &&
           p.insideConeAngle <= p.outsideConeAngle && ValidMillibels(p.coneOutsideVolume) &&
           p.mode <= kSound3DModeDisable;
}

bool ValidOrientation(const SPVector3& front, const SPVector3& top)
{
    const double cx = double(top.y) * front.z - double(top.z) * front.y;
    const double cy = double(top.z) * front.x - double(top.x) * front.z;
    const double cz = double(top.x) * front.y - double(top.y) * front.x;
    const double frontLength = std::sqrt(double(front.x) * front.x + double(front.y) * front.y + double(front.z) * front.z);
    const double topLength = std::sqrt(double(top.x) * top.x + double(top.y) * top.y + double(top.z) * top.z);
    const double crossLength = std::sqrt(cx * cx + cy * cy + cz * cz);
    // The cross product's length is both lengths times the sine of the angle between them, so this
    // refuses zero vectors and directions that are practically parallel and leave no plane to
    // orient by. Scaling by the lengths makes the test independent of them: front (0, 0, 5) with
    // top (0, 2, 0) gives 10 against 0.00001.
    return frontLength > 0.0 && topLength > 0.0 && crossLength > 1e-6 * frontLength * topLength;
}

bool ValidListener(const ListenerParams& p)
{
    // The factors with a range need no finiteness test: comparisons with NaN are false, and
    // infinity is above kMaxFactor. distanceFactor has no upper limit, so it is tested.
    return IsFinite(p.position) && IsFinite(p.velocity) && IsFinite(p.orientFront) && IsFinite(p.orientTop) &&
           ValidOrientation(p.orientFront, p.orientTop) && std::isfinite(p.distanceFactor) &&
           p.distanceFactor > 0.0f && p.rolloffFactor >= 0.0f && p.rolloffFactor <= kMaxFactor &&
           p.dopplerFactor >= 0.0f && p.dopplerFactor <= kMaxFactor;
}

// ---------------------------------------------------------------------------------------------
// Secondary buffer: one source playing one buffer

class ALSoundBuffer final : public SoundBuffer, public Sound3DBuffer {
public:
    // Copies the format out of the description, so the caller's structure need not outlive the
    // call. CheckBufferDesc must have accepted the description, as the format is read without a
    // null check; no AL object is made until Create.
    ALSoundBuffer(OutputRef output, const SoundBufferDesc& desc, ALenum alFormat)
        : m_output(std::move(output)), m_flags(desc.flags), m_bytes(desc.bufferBytes), m_format(*desc.format),
          m_alFormat(alFormat), m_frequency(desc.format->samplesPerSec)
    {
    }

    // Also cleans up after a Create that failed halfway, where zero names mark what was never
    // made. The source goes before the buffer because OpenAL refuses to delete a buffer that is
    // still attached.
    ~ALSoundBuffer() override
    {
        m_output->MakeCurrent();
        if (m_source) {
            if (Is3D())
                m_output->RemoveSpatialSource(m_source);
            alDeleteSources(1, &m_source);
            m_output->RemoveSource();
        }
        if (m_buffer)
            alDeleteBuffers(1, &m_buffer);
    }

    // Makes the source and an empty buffer; the two are joined only by Unlock. AddSource follows
    // at once on the source's success, so the destructor's RemoveSource has its match even when
    // the next step fails.
    HResult Create()
    {
        m_output->MakeCurrent();
        alGenSources(1, &m_source);
        if (TakeALError() != HR_OK) {
            m_source = 0;
            return HR_OUT_OF_MEMORY;
        }
        m_output->AddSource();
        alGenBuffers(1, &m_buffer);
        if (TakeALError() != HR_OK) {
            m_buffer = 0;
            return HR_OUT_OF_MEMORY;
        }
        if (Is3D()) {
            m_output->AddSpatialSource(m_source);
            // Picks up the factor the listener has set so far; later changes arrive through
            // SetRolloff.
            alSourcef(m_source, AL_ROLLOFF_FACTOR, m_output->Rolloff());
            Apply3D();
        } else {
            // A 2D sound sits on the listener and never fades with distance.
            alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
        }
        return TakeALError();
    }

    HResult Lock(void*& area, std::uint32_t& bytes) override
    {
        if (m_locked)
            return HR_AUDIO_INVALID_CALL;
        // The area starts as silence, not as the sound's present contents, so the caller has to
        // write all it wants heard. Unsigned 8-bit samples are silent at 0x80, the others at zero.
        m_staging.assign(m_bytes, m_format.bitsPerSample == 8 ? 0x80 : 0x00);
        m_locked = true;
        area = m_staging.data();
        bytes = m_bytes;
        return HR_OK;
    }

    // Hands the written bytes to the mixer; the sound stops and goes back to its start.
    HResult Unlock() override
    {
        if (!m_locked)
            return HR_AUDIO_INVALID_CALL;
        m_locked = false;
        m_output->MakeCurrent();
        // OpenAL refuses new data for a buffer that is attached to a source, and refuses to detach
        // one from a playing source. So the source is rewound, the buffer detached, filled and
        // attached again, in this order.
        alSourceRewind(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        // The size must be a whole number of frames: 1001 bytes of 16-bit stereo upload as 1000.
        const std::uint32_t whole = m_bytes - m_bytes % m_format.blockAlign;
        alBufferData(m_buffer, m_alFormat, m_staging.data(), static_cast<ALsizei>(whole),
                     static_cast<ALsizei>(m_format.samplesPerSec));
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
        // OpenAL has its own copy now; swapping with an empty vector gives the memory back, which
        // clear would not do.
        std::vector<std::uint8_t>().swap(m_staging);
        return TakeALError();
    }

    // The mixer's memory is never taken away.
    HResult Restore() override { return HR_OK; }

    HResult GetStatus(std::uint32_t& status) const override
    {
        m_output->MakeCurrent();
        status = 0;
        // A paused sound and one that has ended both report zero, and the looping bit shows only
        // while the sound plays.
        if (State() == AL_PLAYING)
            status = kSoundStatusPlaying | (m_looping ? kSoundStatusLooping : 0);
        return TakeALError();
    }

    HResult Play(std::uint32_t priority, std::uint32_t flags) override
    {
        if (m_locked)
            return HR_AUDIO_INVALID_CALL;
        m_output->MakeCurrent();
        m_looping = (flags & kSoundPlayLooping) != 0;
        alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
        // Playing a source that already plays would restart it. Here a repeated Play changes only
        // the looping flag, and the sound carries on from where it is.
        if (State() != AL_PLAYING)
            alSourcePlay(m_source);
        return TakeALError();
    }

    HResult Stop() override
    {
        m_output->MakeCurrent();
        // Pausing instead of stopping keeps the position, so the next Play goes on from there as
        // DirectSound does. A sound that ran to its end is stopped and starts over.
        if (State() == AL_PLAYING)
            alSourcePause(m_source);
        return TakeALError();
    }

    HResult SetCurrentPosition(std::uint32_t byteOffset) override
    {
        if (byteOffset > m_bytes)
            return HR_INVALID_ARG;
        m_output->MakeCurrent();
        // Rounded down to a frame: with a blockAlign of 4, offset 7 becomes 4.
        const std::uint32_t aligned = byteOffset - byteOffset % m_format.blockAlign;
        alSourcei(m_source, AL_BYTE_OFFSET, static_cast<ALint>(aligned));
        return TakeALError();
    }

    HResult GetCurrentPosition(std::uint32_t& byteOffset) const override
    {
        m_output->MakeCurrent();
        ALint offset = 0;
        alGetSourcei(m_source, AL_BYTE_OFFSET, &offset);
        byteOffset = static_cast<std::uint32_t>(std::max(offset, 0));
        return TakeALError();
    }

    HResult SetVolume(long millibels) override
    {
        if (!(m_flags & kSoundCtrlVolume))
            return HR_AUDIO_CONTROL_UNAVAILABLE;
        if (!ValidMillibels(millibels))
            return HR_INVALID_ARG;
        m_output->MakeCurrent();
        alSourcef(m_source, AL_GAIN, GainFromMillibels(millibels));
        const HResult result = TakeALError();
        // The exact number is kept for GetVolume, because turning the float gain back could be off
        // by a little.
        if (Succeeded(result))
            m_volume = millibels;
        return result;
    }

    HResult GetVolume(long& millibels) const override
    {
        if (!(m_flags & kSoundCtrlVolume))
            return HR_AUDIO_CONTROL_UNAVAILABLE;
        millibels = m_volume;
        return HR_OK;
    }

    HResult SetFrequency(std::uint32_t samplesPerSec) override
    {
        if (!(m_flags & kSoundCtrlFrequency))
            return HR_AUDIO_CONTROL_UNAVAILABLE;
        // The special value asks for the format's own rate, which makes the pitch 1.0.
        const std::uint32_t rate = samplesPerSec == kSoundFrequencyOriginal ? m_format.samplesPerSec : samplesPerSec;
        if (!ValidFrequency(rate))
            return HR_INVALID_ARG;
        m_output->MakeCurrent();
        // The pitch is the ratio to the recorded rate: 44100 for a 22050 sound gives 2.0, twice as
        // fast and an octave higher.
        alSourcef(m_source, AL_PITCH, static_cast<float>(rate) / static_cast<float>(m_format.samplesPerSec));
        const HResult result = TakeALError();
        if (Succeeded(result))
            m_frequency = rate;
        return result;
    }

    HResult GetFrequency(std::uint32_t& samplesPerSec) const override
    {
        if (!(m_flags & kSoundCtrlFrequency))
            return HR_AUDIO_CONTROL_UNAVAILABLE;
        samplesPerSec = m_frequency;
        return HR_OK;
    }

    // Hands out this same object, so the pointer is good only as long as the buffer lives.
    Sound3DBuffer* Query3D() override { return Is3D() ? this : nullptr; }

    HResult GetAllParameters(Sound3DParams& params) const override
    {
        params = m_params;
        return HR_OK;
    }

    HResult SetAllParameters(const Sound3DParams& params) override
    {
        if (!Valid3DParams(params))
            return HR_INVALID_ARG;
        m_params = params;
        m_output->MakeCurrent();
        Apply3D();
        return TakeALError();
    }

private:
    bool Is3D() const { return (m_flags & kSoundCtrl3D) != 0; }

    ALint State() const
    {
        ALint state = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Writes all of m_params to the source. Create and SetAllParameters call it with the context
    // current and read the error afterwards.
    void Apply3D()
    {
        // A disabled 3D sound is placed like a 2D one: relative to the listener, at zero distance
        // and without velocity. Any mode but the normal one makes the position relative to the
        // listener.
        const bool disabled = m_params.mode == kSound3DModeDisable;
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

    OutputRef m_output;
    ALuint m_source = 0;
    ALuint m_buffer = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_bytes = 0;
    WaveFormat m_format;
    ALenum m_alFormat = AL_NONE;
    // Holds bytes only between Lock and Unlock.
    std::vector<std::uint8_t> m_staging;
    bool m_locked = false;
    bool m_looping = false;
    long m_volume = 0;
    std::uint32_t m_frequency = 0;
    Sound3DParams m_params;
};

// ---------------------------------------------------------------------------------------------
// Listener and primary buffer

class ALListener final : public SoundListener {
public:
    explicit ALListener(OutputRef output) : m_output(std::move(output)) {}

    HResult GetAllParameters(ListenerParams& params) const override
    {
        params = m_params;
        return HR_OK;
    }

    HResult SetAllParameters(const ListenerParams& params) override
    {
        if (!ValidListener(params))
            return HR_INVALID_ARG;
        m_output->MakeCurrent();
        const SPVector3& f = params.orientFront;
        const SPVector3& t = params.orientTop;
        // OpenAL takes both vectors in one array, front first and then top, each with z negated as
        // in SetSourceVector.
        const ALfloat orientation[6] = {f.x, f.y, -f.z, t.x, t.y, -t.z};
        alListener3f(AL_POSITION, params.position.x, params.position.y, -params.position.z);
        alListener3f(AL_VELOCITY, params.velocity.x, params.velocity.y, -params.velocity.z);
        alListenerfv(AL_ORIENTATION, orientation);
        alDopplerFactor(params.dopplerFactor);
        // OpenAL wants the speed of sound in the caller's units. With a distanceFactor of 0.01
        // metres per unit it is 34330 units per second.
        alSpeedOfSound(kSpeedOfSound / params.distanceFactor);
        m_output->SetRolloff(params.rolloffFactor);
        const HResult result = TakeALError();
        if (Succeeded(result))
            m_params = params;
        return result;
    }

private:
    OutputRef m_output;
    ListenerParams m_params;
};

class ALPrimaryBuffer final : public PrimarySoundBuffer {
public:
    ALPrimaryBuffer(OutputRef output, std::uint32_t flags) : m_output(std::move(output)), m_flags(flags) {}

    HResult SetFormat(const WaveFormat& format) override
    {
        const HResult check = CheckPrimaryFormat(format);
        if (Failed(check))
            return check;
        // Needs a checked format: the loopback choices and the attribute list rely on it.
        return m_output->Reset(format);
    }

    HResult GetFormat(WaveFormat& format) const override
    {
        format = m_output->Primary();
        return HR_OK;
    }

    HResult QueryListener(std::unique_ptr<SoundListener>& listener) override
    {
        listener.reset();
        // The listener is to be had only from a primary buffer created with the 3D flag.
        if (!(m_flags & kSoundCtrl3D))
            return HR_AUDIO_CONTROL_UNAVAILABLE;
        listener = std::make_unique<ALListener>(m_output);
        return HR_OK;
    }

private:
    OutputRef m_output;
    std::uint32_t m_flags = 0;
};

// ---------------------------------------------------------------------------------------------
// Stream: a source fed with a ring of queued buffers

class ALStream final : public SoundStream {
public:
    ALStream(OutputRef output, int channels, int samplesPerSec, std::uint32_t blockFrames)
        : m_output(std::move(output)), m_channels(channels), m_rate(samplesPerSec), m_blockFrames(blockFrames)
    {
    }

    // Stopping and detaching release the queued blocks; while a source still holds them, their
    // deletion would be refused.
    ~ALStream() override
    {
        m_output->MakeCurrent();
        if (m_source) {
            alSourceStop(m_source);
            alSourcei(m_source, AL_BUFFER, 0);
            alDeleteSources(1, &m_source);
            m_output->RemoveSource();
        }
        if (!m_buffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
    }

    // Makes the source and the whole ring at once, so no AL objects are created while the stream
    // plays. As in ALSoundBuffer, a failure leaves names the destructor can deal with.
    HResult Create(int blocks)
    {
        m_output->MakeCurrent();
        alGenSources(1, &m_source);
        if (TakeALError() != HR_OK) {
            m_source = 0;
            return HR_OUT_OF_MEMORY;
        }
        m_output->AddSource();
        m_buffers.assign(static_cast<std::size_t>(blocks), 0);
        alGenBuffers(blocks, m_buffers.data());
        if (TakeALError() != HR_OK) {
            m_buffers.clear();
            return HR_OUT_OF_MEMORY;
        }
        // Nothing is queued yet, so the whole ring is free.
        m_free = m_buffers;
        m_unqueued.assign(m_buffers.size(), 0);
        // Plays at the listener's own place, so neither position nor distance changes the sound.
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
        return TakeALError();
    }

    // Moves the blocks that have been heard from the source back to m_free and returns how many
    // are free. With 8 blocks, 3 of them queued and 2 of those played, the count goes from 5 to 7.
    int ReclaimPlayed() override
    {
        m_output->MakeCurrent();
        TakeBackIfRanDry();
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        // Keeps the count within m_unqueued, which receives the names.
        processed = std::clamp(processed, 0, static_cast<ALint>(m_unqueued.size()));
        if (processed > 0) {
            alSourceUnqueueBuffers(m_source, processed, m_unqueued.data());
            m_free.insert(m_free.end(), m_unqueued.begin(), m_unqueued.begin() + processed);
        }
        return static_cast<int>(m_free.size());
    }

    HResult Queue(const std::int16_t* samples, std::uint32_t frames) override
    {
        if (!samples || frames == 0 || frames > m_blockFrames)
            return HR_INVALID_ARG;
        // No free block means the ring is full. Played blocks are not fetched here, so the caller
        // runs ReclaimPlayed first.
        if (m_free.empty())
            return HR_AUDIO_INVALID_CALL;
        m_output->MakeCurrent();
        // Has to come before a block is queued: on a source that ran dry the new block would count
        // as played and never be heard. The source is then at its start again, and Play has to be
        // called to go on.
        TakeBackIfRanDry();
        const ALuint buffer = m_free.back();
        const ALenum format = m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        // The size is in bytes: 4096 stereo frames are 16384. OpenAL copies the samples, so the
        // caller may reuse its memory right after the call.
        alBufferData(buffer, format, samples, static_cast<ALsizei>(frames * m_channels * sizeof(std::int16_t)), m_rate);
        alSourceQueueBuffers(m_source, 1, &buffer);
        const HResult result = TakeALError();
        // The block leaves the free list only when it is really queued, so a failed call can be
        // repeated.
        if (Succeeded(result))
            m_free.pop_back();
        return result;
    }

    int PendingBlocks() const override
    {
        m_output->MakeCurrent();
        ALint queued = 0;
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        // Blocks still to be heard, counting the one now playing: 5 queued with 2 processed leaves
        // 3. It reaches 0 once the source has run dry.
        return std::max(queued - processed, 0);
    }

    HResult Play() override
    {
        // IsPlaying also makes the context current for the calls that follow, here and in Pause.
        if (IsPlaying())
            return HR_OK;
        // Without this, starting a stopped source would play its old blocks once more.
        TakeBackIfRanDry();
        alSourcePlay(m_source);
        return TakeALError();
    }

    HResult Pause() override
    {
        if (IsPlaying())
            alSourcePause(m_source);
        return TakeALError();
    }

    bool IsPlaying() const override
    {
        m_output->MakeCurrent();
        ALint state = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    // Drops everything queued, heard or not. Detaching empties the queue of a stopped source in
    // one step, after which all blocks are free again.
    HResult Flush() override
    {
        m_output->MakeCurrent();
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_free = m_buffers;
        return TakeALError();
    }

    HResult SetVolume(long millibels) override
    {
        if (!ValidMillibels(millibels))
            return HR_INVALID_ARG;
        m_output->MakeCurrent();
        alSourcef(m_source, AL_GAIN, GainFromMillibels(millibels));
        return TakeALError();
    }

private:
    // A source that ran dry has played everything queued, and would count blocks queued from
    // now on as played too: it takes all of them back and starts afresh.
    void TakeBackIfRanDry()
    {
        ALint state = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED)
            return;
        // Rewinding brings the source from stopped to its initial state, in which newly queued
        // blocks wait to be played.
        alSourceRewind(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_free = m_buffers;
    }

    OutputRef m_output;
    ALuint m_source = 0;
    std::vector<ALuint> m_buffers;
    // Blocks not queued on the source. Together with the queued ones they make up m_buffers.
    std::vector<ALuint> m_free;
    // Scratch space for the names OpenAL gives back, sized once in Create.
    std::vector<ALuint> m_unqueued;
    int m_channels = 2;
    ALsizei m_rate = 0;
    std::uint32_t m_blockFrames = 0;
};

// ---------------------------------------------------------------------------------------------
// Device

class ALSoundDevice final : public SoundDevice {
public:
    explicit ALSoundDevice(OutputRef output) : m_output(std::move(output)) {}

    HResult SetCooperativeLevel(Window* window, std::uint32_t level) override
    {
        // The mixer is shared with the rest of the system at every level.
        if (level < kSoundLevelNormal || level > kSoundLevelExclusive)
            return HR_INVALID_ARG;
        return HR_OK;
    }

    HResult CreatePrimaryBuffer(std::uint32_t flags, std::unique_ptr<PrimarySoundBuffer>& buffer) override
    {
        buffer.reset();
        // The primary flag is required, and any flag outside the three named here is refused.
        if (!(flags & kSoundPrimaryBuffer) || (flags & ~(kSoundPrimaryBuffer | kSoundCtrl3D | kSoundCtrlVolume)))
            return HR_INVALID_ARG;
        buffer = std::make_unique<ALPrimaryBuffer>(m_output, flags);
        return HR_OK;
    }

    HResult CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>& buffer) override
    {
        buffer.reset();
        HResult result = CheckBufferDesc(desc);
        if (Failed(result))
            return result;
        ALenum alFormat = AL_NONE;
        result = ChooseBufferFormat(*desc.format, (desc.flags & kSoundCtrl3D) != 0, m_output->HasFloatSamples(), alFormat);
        if (Failed(result))
            return result;
        // The caller gets the buffer only after Create succeeds; otherwise it is destroyed here
        // together with what it had made.
        auto created = std::make_unique<ALSoundBuffer>(m_output, desc, alFormat);
        result = created->Create();
        if (Succeeded(result))
            buffer = std::move(created);
        return result;
    }

    HResult CreateStream(int channels, int samplesPerSec, int blocks, std::uint32_t blockFrames,
                         std::unique_ptr<SoundStream>& stream) override
    {
        stream.reset();
        constexpr int kMaxBlocks = 64;
        // About a million frames, at most 4 MiB in stereo, which keeps the byte count in Queue
        // well within ALsizei.
        constexpr std::uint32_t kMaxBlockFrames = 1u << 20;
        constexpr int kMaxRate = 384000;
        if ((channels != 1 && channels != 2) || samplesPerSec <= 0 || samplesPerSec > kMaxRate || blocks <= 0 ||
            blocks > kMaxBlocks || blockFrames == 0 || blockFrames > kMaxBlockFrames)
            return HR_INVALID_ARG;
        auto created = std::make_unique<ALStream>(m_output, channels, samplesPerSec, blockFrames);
        const HResult result = created->Create(blocks);
        if (Succeeded(result))
            stream = std::move(created);
        return result;
    }

    HResult RenderSamples(void* destination, std::uint32_t frames) override
    {
        if (!m_output->IsLoopback())
            return HR_AUDIO_INVALID_CALL;
        if (!destination)
            return HR_INVALID_ARG;
        // Mixes the next frames at once, and a loopback device advances only through this call.
        // The destination must hold that many frames in the format of Output::Primary.
        Loopback().render(m_output->Device(), destination, static_cast<ALCsizei>(frames));
        return HR_OK;
    }

private:
    OutputRef m_output;
};

}  // namespace

HResult CreateOpenALDevice(bool loopback, std::unique_ptr<SoundDevice>& device)
{
    device.reset();
    ALCdevice* alDevice = nullptr;
    // Without the loopback extension the device stays null, which is reported as a missing driver.
    if (loopback)
        alDevice = Loopback().Present() ? Loopback().open(nullptr) : nullptr;
    else
        alDevice = alcOpenDevice(nullptr);
    if (!alDevice)
        return HR_AUDIO_NO_DRIVER;
    // From here on the Output owns the device, so a failure to create the context closes it on
    // return.
    auto output = std::make_shared<Output>(alDevice, loopback);
    if (!output->CreateContext())
        return HR_AUDIO_NO_DRIVER;
    device = std::make_unique<ALSoundDevice>(std::move(output));
    return HR_OK;
}

}  // namespace Platform
