/*
 * Holds one wave file in a device buffer and plays it from there. The constructor opens the file,
 * creates and fills the buffer, and enters the sound in s_allSounds, through which a new global
 * volume reaches it. Play first recovers a lost buffer, refilling it from the wave file kept for
 * that purpose, then sets the rate and starts. A sound whose buffer could not be created stays out
 * of the list, and its Play reports failure.
 */
#include "Sound/Sound.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/Volume.h"

std::list<CNSound*> CNSound::s_allSounds;
float CNSound::s_volume = 0.5f;
float CNSound::s_frequencyFactor = 1.0f;

namespace {
constexpr const char* kSourceFile = "NSound";
// DirectSound refuses volume and frequency changes on a buffer created without these flags, so
// both kinds of sound ask for them.
constexpr std::uint32_t kBufferFlags2D = Platform::kSoundCtrlVolume | Platform::kSoundCtrlFrequency;
constexpr std::uint32_t kBufferFlags3D = kBufferFlags2D | Platform::kSoundCtrl3D;
constexpr auto kRestoreWait = std::chrono::milliseconds(10);

// The rate as a DirectSound DWORD would carry it: truncated toward zero, and out of range (so
// refused by the buffer) when negative, NaN or too large.
std::uint32_t ScaledRate(std::uint32_t rate, float factor)
{
    // Worked out in double, since a float cannot hold every 32-bit rate exactly. A rate of 44100
    // with factor 0.5 gives 22050; the negated comparison below also catches NaN, which fails
    // every comparison.
    const double scaled = static_cast<double>(rate) * static_cast<double>(factor);
    if (!(scaled >= 0.0) || scaled > static_cast<double>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<std::uint32_t>(scaled);
}
}  // namespace

CNSound::CNSound(Platform::SoundDevice* device, const std::string& path, bool is3D)
    : m_waveFile(std::make_unique<CNWaveFile>()), m_is3D(is3D)
{
    const HResult opened = m_waveFile->Open(path);
    m_dataSize = Succeeded(opened) ? m_waveFile->GetSize() : 0;
    const HResult created = CreateBuffer(device, path);
    if (Failed(created)) {
        LogDXError(kSourceFile, created, Platform::AudioResults());
        CPLog::Print(CPLog::Instance(), CPLog::kError, "%s\n", path.c_str());
        m_buffer.reset();
        m_waveFile.reset();  // nothing will ever be filled from it
        return;
    }
    FillBuffer();
    m_buffer->SetCurrentPosition(0);
    m_buffer3D = m_buffer->Query3D();
    if (m_is3D)
        Initialise3D();
    // The list holds bare pointers and owns no sound. The kept iterator stays valid while other
    // sounds come and go, so the destructor can remove this one without a search.
    m_listPosition = s_allSounds.insert(s_allSounds.end(), this);
    m_listed = true;
    ApplyVolume();
}

CNSound::~CNSound()
{
    // A sound that failed in the constructor never got a list position, and erasing with an unset
    // iterator would be undefined.
    if (m_listed)
        s_allSounds.erase(m_listPosition);
    m_buffer3D = nullptr;
    m_buffer.reset();
}

HResult CNSound::CreateBuffer(Platform::SoundDevice* device, const std::string& path)
{
    // Reported as an error code so that the constructor logs a missing device in the same way as a
    // refused buffer.
    if (!device)
        return Platform::HR_AUDIO_NO_DRIVER;
    Platform::SoundBufferDesc desc;
    desc.flags = m_is3D ? kBufferFlags3D : kBufferFlags2D;
    desc.bufferBytes = m_dataSize;
    desc.format = m_waveFile->Format();
    if (m_is3D)
        desc.algorithm = CPConfig::bitrate == 16 ? Platform::Sound3DAlgorithm::HrtfFull : Platform::Sound3DAlgorithm::HrtfLight;
    return device->CreateSoundBuffer(desc, m_buffer);
}

void CNSound::Initialise3D()
{
    const HResult result = Change3DParameters([](Platform::Sound3DParams& params) {
        params.mode = Platform::kSound3DModeNormal;
    });
    // A failure here is only logged; the sound is kept and still enters the list.
    if (Failed(result))
        LogDXError(kSourceFile, result, Platform::AudioResults());
}

// Whether the buffer was lost and came back. Restore is tried a bounded number of times, so a
// device that never gives the memory back cannot hold the game.
CNSound::Restore CNSound::RestoreBuffer()
{
    if (!m_buffer)
        return Restore::NotLost;
    std::uint32_t status = 0;
    // A status that cannot be read counts as not lost, so the caller goes on and meets the error
    // in its own buffer call.
    if (Failed(m_buffer->GetStatus(status)) || !(status & Platform::kSoundStatusBufferLost))
        return Restore::NotLost;
    for (int attempt = 0; attempt < kRestoreTries; ++attempt) {
        const HResult result = m_buffer->Restore();
        if (Succeeded(result))
            return Restore::Restored;
        // Only a buffer that is still lost is worth waiting for; after other errors the next try
        // follows at once.
        if (result == Platform::HR_AUDIO_BUFFER_LOST)
            std::this_thread::sleep_for(kRestoreWait);
    }
    return Restore::GaveUp;
}

// Writes the whole sample data into the buffer; what the file cannot give is silence.
void CNSound::FillBuffer()
{
    if (RestoreBuffer() == Restore::GaveUp)
        return;
    void* area = nullptr;
    std::uint32_t bytes = 0;
    if (Failed(m_buffer->Lock(area, bytes)))
        return;
    std::uint32_t read = 0;
    // An earlier fill has moved the read position, so a refill must go back to the start of the
    // samples.
    m_waveFile->ResetFile();
    if (Failed(m_waveFile->Read(area, bytes, &read)))
        read = 0;
    const Platform::WaveFormat* format = m_waveFile->Format();
    // Silence is the middle of the sample range: 0x80 for unsigned 8-bit samples, zero for signed
    // wider ones. If 600 of 1000 bytes were read, the last 400 are set to it.
    const int silence = format && format->bitsPerSample == 8 ? 0x80 : 0x00;
    std::memset(static_cast<std::uint8_t*>(area) + read, silence, bytes - read);
    m_buffer->Unlock();
    const HResult result = m_buffer->GetFrequency(m_frequency);
    if (Failed(result))
        LogDXError(kSourceFile, result, Platform::AudioResults());
}

HResult CNSound::Play(std::int32_t priority, std::uint32_t flags)
{
    if (!m_buffer)
        return HR_FAIL;
    switch (RestoreBuffer()) {
    case Restore::GaveUp:
        return Platform::HR_AUDIO_BUFFER_LOST;
    case Restore::Restored:
        // Restoring returns the memory but not its contents, so the samples are written again and
        // the sound starts from the beginning.
        FillBuffer();
        m_buffer->SetCurrentPosition(0);
        break;
    case Restore::NotLost:
        break;
    }
    // Set at each Play from the factor then in force; a refused rate ends the call before anything
    // is heard.
    const HResult rate = m_buffer->SetFrequency(ScaledRate(m_frequency, s_frequencyFactor));
    if (Failed(rate)) {
        LogDXError(kSourceFile, rate, Platform::AudioResults());
        return rate;
    }
    return m_buffer->Play(static_cast<std::uint32_t>(priority), flags);
}

void CNSound::Stop()
{
    // Stopping keeps the play position, which is why callers that want a fresh start also call
    // Rewind.
    if (m_buffer)
        m_buffer->Stop();
}

void CNSound::Rewind()
{
    if (m_buffer)
        m_buffer->SetCurrentPosition(0);
}

bool CNSound::IsPlaying() const
{
    std::uint32_t status = 0;
    // A missing buffer or an unreadable status counts as not playing.
    return m_buffer && Succeeded(m_buffer->GetStatus(status)) && (status & Platform::kSoundStatusPlaying);
}

HResult CNSound::ApplyVolume()
{
    if (!m_buffer)
        return HR_OK;
    const HResult result = m_buffer->SetVolume(VolumeToMillibels(s_volume));
    if (Failed(result))
        LogDXError(kSourceFile, result, Platform::AudioResults());
    return result;
}

void CNSound::SetGlobalVolume(float volume)
{
    // Kept for sounds created later as well, whose constructors apply it.
    s_volume = ClampVolume(volume);
    for (CNSound* sound : s_allSounds)
        sound->ApplyVolume();
}

void CNSound::SetFrequencyFactor(float factor)
{
    s_frequencyFactor = factor;
    for (CNSound* sound : s_allSounds)
        sound->ApplyVolume();
}
