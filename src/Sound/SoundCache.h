// CNSoundCache: creates sounds from the WAVE files in Data\Sounds and keeps them by name. A shared
// load returns the first sound cached under the name; a separate load makes a new sound each
// time. Separate copies that nobody holds any more and that are silent are dropped when the next
// copy of their name is made, so loading the same sound over and over does not pile up sounds.
// Owned by the sound system (CNAudio).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Sound/Sound.h"

namespace Platform { class SoundDevice; }

class CNSoundCache {
public:
    static CNSoundCache* Instance;

    explicit CNSoundCache(Platform::SoundDevice* device);
    virtual ~CNSoundCache();
    CNSoundCache(const CNSoundCache&) = delete;
    CNSoundCache& operator=(const CNSoundCache&) = delete;

    // The first sound cached under exactly this name, or empty.
    CPPtr<CNSound> Find(const std::string& name) const;
    // The cached sound (separate false) or a new one from "Data\Sounds\<name>"; a new 3D sound
    // gets the distances 40 and 50.
    CPPtr<CNSound> Load(const std::string& name, bool is3D, bool separate);
    // Stops and releases every cached sound, reporting how many there were.
    void UnloadAll();

    std::size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        std::string name;
        CPPtr<CNSound> sound;
    };

    void DropUnusedCopies(const std::string& name);

    std::vector<Entry> m_entries;
    Platform::SoundDevice* m_device = nullptr;
};
