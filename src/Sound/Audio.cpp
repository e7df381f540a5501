/*
 * Brings up the sound device in a fixed order and then serves sounds by name. Init runs the
 * device, the primary format, the listener and the sound table one after the other, and the first
 * failing step leaves the later ones undone. Requests by name go through GetSound to the table,
 * while LoadSound goes to the cache. Changes to the listener share one path that reads, changes
 * and writes m_listenerParams, and volumes are stored in CPConfig before they are passed on.
 */
#include "Sound/Audio.h"

#include "Core/Config.h"
#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Core/Utilities.h"
#include "Core/Volume.h"
#include "Sound/Music.h"

CNAudio* CNAudio::Instance = nullptr;

namespace {
constexpr const char* kSourceFile = "NAudio";
constexpr const char* kSoundTablePath = "Data\\Sounds\\Sounds.dat";
}  // namespace

CNAudio::CNAudio() { Instance = this; }

CNAudio::~CNAudio()
{
    // The listener and the cache were obtained from the device, so both go before it.
    m_listener.reset();
    m_cache.reset();
    m_device.reset();
    m_sounds.clear();
    // A later CNAudio may have taken over Instance; its pointer must survive this destructor.
    if (Instance == this)
        Instance = nullptr;
}

HResult CNAudio::Init(Platform::Window* window)
{
    // The volumes come before the device, so the sounds that LoadSoundTable creates pick up the
    // saved value in their constructors, and the music gets its volume even when the device fails.
    CNSound::SetGlobalVolume(CPConfig::soundVolume);
    if (CPMusic::Instance)
        CPMusic::Instance->SetVolume(CPConfig::musicVolume);
    m_window = window;
    HResult result = SetUpDevice();
    if (Failed(result))
        return result;
    result = SetPrimaryFormat();
    if (Failed(result))
        return result;
    result = TakeListener();
    if (Failed(result))
        return result;
    // This needs the cache from SetUpDevice. When the format or the listener fails, the table
    // stays empty although the cache exists, and LoadSound still passes requests to it.
    LoadSoundTable();
    return result;
}

HResult CNAudio::SetUpDevice()
{
    HResult result = Platform::CreateSoundDevice(m_device);
    if (!CheckDXResult(kSourceFile, result, Platform::AudioResults()))
        return result;
    result = m_device->SetCooperativeLevel(m_window, Platform::kSoundLevelExclusive);
    if (!CheckDXResult(kSourceFile, result, Platform::AudioResults()))
        return result;
    // Made only once the device has accepted the cooperative level. Until then m_cache is null,
    // which is what LoadSound tests to return an empty pointer.
    m_cache = std::make_unique<CNSoundCache>(m_device.get());
    return HR_OK;
}

HResult CNAudio::SetPrimaryFormat()
{
    std::unique_ptr<Platform::PrimarySoundBuffer> primary;
    HResult result = m_device->CreatePrimaryBuffer(Platform::kSoundPrimaryBuffer, primary);
    if (!CheckDXResult(kSourceFile, result, Platform::AudioResults()))
        return result;
    const Platform::WaveFormat format = Platform::MakePcmFormat(CPConfig::channels, CPConfig::frequency, CPConfig::bitrate);
    result = primary->SetFormat(format);
    if (!CheckDXResult(kSourceFile, result, Platform::AudioResults()))
        return result;
    return HR_OK;
}

HResult CNAudio::TakeListener()
{
    std::unique_ptr<Platform::PrimarySoundBuffer> primary;
    HResult result = m_device->CreatePrimaryBuffer(Platform::kSoundPrimaryBuffer | Platform::kSoundCtrl3D, primary);
    if (!CheckDXResult(kSourceFile, result, Platform::AudioResults()))
        return result;
    result = primary->QueryListener(m_listener);
    if (!CheckDXResult(kSourceFile, result, Platform::AudioResults()))
        return result;
    // Fills the stored parameters with the device's own starting values, so ListenerParameters()
    // is meaningful before the first change.
    result = m_listener->GetAllParameters(m_listenerParams);
    if (!CheckDXResult(kSourceFile, result, Platform::AudioResults()))
        return result;
    return result;
}

// One sound per line, loaded as a separate copy; a later line of the same name replaces the
// earlier sound. A missing file registers nothing.
void CNAudio::LoadSoundTable()
{
    CPFileReader reader(kSoundTablePath, false);
    if (Failed(reader.Load()))
        return;
    CPTextReader text(reader.Data(), reader.Size());
    std::string line;
    while (text.NextLine(line)) {
        CPTokenizer fields(line, ";", true);
        std::string name;
        std::string file;
        std::string kind;
        fields.Next(name);
        fields.Next(file);
        fields.Next(kind);
        // Only the kind is lowered: "Horn;Horn.wav;3D" gives a positional sound, but its name must
        // later be asked for as "Horn". Any kind other than "3d" gives a 2D sound.
        ToLower(kind);
        m_sounds[name] = LoadSound(file, kind == "3d", true);
    }
}

// The lookup can insert an entry and so rehash the table; calling it inside a loop over Sounds()
// could invalidate that loop's iterator.
CPPtr<CNSound> CNAudio::GetSound(const std::string& name) { return m_sounds[name]; }

void CNAudio::PlayByName(const std::string& name, bool loop)
{
    const CPPtr<CNSound> sound = GetSound(name);
    if (!sound)
        return;
    // A looping request leaves a playing sound at its position and only calls Play again with flag
    // 1, so asking repeatedly for a loop does not make it stutter.
    if (sound->IsPlaying() && !loop) {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, loop ? 1u : 0u);
}

void CNAudio::PlayAtPosition(const std::string& name, const SPVector3& position)
{
    const CPPtr<CNSound> sound = GetSound(name);
    if (!sound)
        return;
    // Placed before it is started, so that its first samples already come from the new position.
    SetSoundPosition(sound, position, SPVector3::Zero);
    PlayByName(name, false);
}

void CNAudio::StopByName(const std::string& name)
{
    const CPPtr<CNSound> sound = GetSound(name);
    if (!sound)
        return;
    sound->Stop();
    sound->Rewind();
}

CPPtr<CNSound> CNAudio::LoadSound(const std::string& fileName, bool is3D, bool separate)
{
    if (!m_cache)
        return {};
    return m_cache->Load(fileName, is3D, separate);
}

void CNAudio::SetSoundPosition(const CPPtr<CNSound>& sound, const SPVector3& position, const SPVector3& velocity)
{
    if (!sound)
        return;
    sound->Change3DParameters([&](Platform::Sound3DParams& params) {
        params.position = position;
        params.velocity = velocity;
    });
}

void CNAudio::SetSoundDistances(const CPPtr<CNSound>& sound, float minDistance, float maxDistance)
{
    if (!sound)
        return;
    sound->Change3DParameters([&](Platform::Sound3DParams& params) {
        params.minDistance = minDistance;
        params.maxDistance = maxDistance;
    });
}

template <class Change>
HResult CNAudio::ChangeListener(Change change)
{
    if (!m_listener)
        return HR_FAIL;
    // The full set is read first because the write below replaces all of it: a new position keeps
    // the orientation, and a new orientation keeps the position and velocity.
    const HResult read = m_listener->GetAllParameters(m_listenerParams);
    if (Failed(read))
        return read;
    change(m_listenerParams);
    const HResult written = m_listener->SetAllParameters(m_listenerParams);
    if (Failed(written))
        m_listener->GetAllParameters(m_listenerParams);  // the refused values were not applied
    return written;
}

HResult CNAudio::SetListenerPosition(const SPVector3& position, const SPVector3& velocity)
{
    return ChangeListener([&](Platform::ListenerParams& params) {
        params.position = position;
        params.velocity = velocity;
    });
}

HResult CNAudio::SetListenerOrientation(const SPVector3& top, const SPVector3& front)
{
    return ChangeListener([&](Platform::ListenerParams& params) {
        params.orientTop = top;
        params.orientFront = front;
    });
}

void CNAudio::SetSoundVolume(float volume)
{
    CPConfig::soundVolume = ClampVolume(volume);
    CNSound::SetGlobalVolume(CPConfig::soundVolume);
}

void CNAudio::SetMusicVolume(float volume)
{
    // Stored even while no music object exists; a CPMusic created later takes its volume from this
    // setting.
    CPConfig::musicVolume = ClampVolume(volume);
    if (CPMusic::Instance)
        CPMusic::Instance->SetVolume(CPConfig::musicVolume);
}
