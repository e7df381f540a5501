/*
 * Hands out sounds by file name and keeps a counted reference to each in m_entries, in order of
 * creation. Load looks the name up with Find, has DropUnusedCopies thin out older copies before a
 * separate one is made, and appends the new sound. The order matters, because Find returns the
 * front-most entry of a name.
 */
#include "Sound/SoundCache.h"

#include "Core/Log.h"
#include "Sound/Audio.h"

CNSoundCache* CNSoundCache::Instance = nullptr;

namespace {
constexpr float kMinDistance3D = 40.0f;
constexpr float kMaxDistance3D = 50.0f;
}  // namespace

CNSoundCache::CNSoundCache(Platform::SoundDevice* device) : m_device(device) { Instance = this; }

CNSoundCache::~CNSoundCache()
{
    m_entries.clear();
    if (Instance == this)
        Instance = nullptr;
}

CPPtr<CNSound> CNSoundCache::Find(const std::string& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return entry.sound;
    return {};
}

CPPtr<CNSound> CNSoundCache::Load(const std::string& name, bool is3D, bool separate)
{
    CPPtr<CNSound> sound = Find(name);
    // A shared hit comes back as it was first created; is3D counts only when a new sound is made.
    if (sound && !separate)
        return sound;
    if (sound)
        DropUnusedCopies(name);
    sound = MakeManaged<CNSound>(m_device, "Data\\Sounds\\" + name, is3D);
    m_entries.push_back({name, sound});
    if (is3D && CNAudio::Instance)
        CNAudio::Instance->SetSoundDistances(sound, kMinDistance3D, kMaxDistance3D);
    return sound;
}

// The first entry of a name is what shared loads return and stays; later copies held by the
// cache alone can no longer be reached by anyone.
void CNSoundCache::DropUnusedCopies(const std::string& name)
{
    bool seenFirst = false;
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->name != name) {
            ++entry;
            continue;
        }
        // A count of 1 is the cache's own reference. A copy still playing is kept until a later
        // separate load finds it silent.
        const bool unused = seenFirst && entry->sound->RefCount() == 1 && !entry->sound->IsPlaying();
        seenFirst = true;
        entry = unused ? m_entries.erase(entry) : entry + 1;
    }
}

void CNSoundCache::UnloadAll()
{
    if (m_entries.empty())
        return;
    CPLog::Print(CPLog::Instance(), CPLog::kProgress, "%d sounds found in memory\n", static_cast<int>(m_entries.size()));
    // Clearing drops just the cache's references, so a sound held elsewhere would play on without
    // this Stop.
    for (const Entry& entry : m_entries)
        entry.sound->Stop();
    m_entries.clear();
    CPLog::Print(CPLog::Instance(), CPLog::kProgress, "sounds unloaded from memory successfully\n");
}
