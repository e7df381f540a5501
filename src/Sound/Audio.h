// CNAudio: the sound system. It opens the sound device, sets the primary format from the sound
// settings of config.cfg, owns the 3D listener and the sound cache, and keeps the table of named
// sounds read from Data\Sounds\Sounds.dat ("name;file;kind", kind "3d" for a positional sound).
//
// Without a device the game runs silently: no cache exists, every request for a sound yields an
// empty pointer, and listener and sound placement do nothing.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "Core/ManagedObject.h"
#include "Platform/Audio.h"
#include "Platform/Math.h"
#include "Sound/Sound.h"
#include "Sound/SoundCache.h"

namespace Platform { class Window; }

class CNAudio {
public:
    static CNAudio* Instance;

    // Empty table, no device.
    CNAudio();
    virtual ~CNAudio();
    CNAudio(const CNAudio&) = delete;
    CNAudio& operator=(const CNAudio&) = delete;

    // Applies the saved volumes, sets up the device, listener and cache, and reads Sounds.dat.
    // A failing device call is logged and ends the set-up there.
    HResult Init(Platform::Window* window);

    // The sound registered under the name (exact case), or empty. An unknown name is entered
    // with an empty pointer.
    CPPtr<CNSound> GetSound(const std::string& name);
    // Plays the named sound with priority 0, looping when asked; a sound that plays and is not to
    // loop starts again from its beginning. A name without a sound plays nothing.
    void PlayByName(const std::string& name, bool loop);
    // Plays the named sound once from its beginning at the place, standing still there.
    void PlayAtPosition(const std::string& name, const SPVector3& position);
    // Stops the named sound and rewinds it; nothing for a name without a sound.
    void StopByName(const std::string& name);
    // A sound of the cache; empty without a cache.
    CPPtr<CNSound> LoadSound(const std::string& fileName, bool is3D, bool separate);

    // 3D sounds only, applied at once.
    void SetSoundPosition(const CPPtr<CNSound>& sound, const SPVector3& position, const SPVector3& velocity);
    void SetSoundDistances(const CPPtr<CNSound>& sound, float minDistance, float maxDistance);
    // Applied at once; a failure without a listener.
    HResult SetListenerPosition(const SPVector3& position, const SPVector3& velocity);
    HResult SetListenerOrientation(const SPVector3& top, const SPVector3& front);

    // Store the setting (clamped to 0..1) and apply it to every sound, or to the music.
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);

    // The name table; the application empties it at shutdown.
    std::unordered_map<std::string, CPPtr<CNSound>>& Sounds() { return m_sounds; }
    void ClearSounds() { m_sounds.clear(); }

    Platform::SoundDevice* Device() const { return m_device.get(); }
    CNSoundCache* Cache() const { return m_cache.get(); }
    bool HasListener() const { return m_listener != nullptr; }
    const Platform::ListenerParams& ListenerParameters() const { return m_listenerParams; }

private:
    HResult SetUpDevice();
    HResult SetPrimaryFormat();
    HResult TakeListener();
    void LoadSoundTable();
    template <class Change>
    HResult ChangeListener(Change change);

    Platform::Window* m_window = nullptr;
    std::unique_ptr<Platform::SoundDevice> m_device;
    std::unique_ptr<CNSoundCache> m_cache;
    std::unique_ptr<Platform::SoundListener> m_listener;
    Platform::ListenerParams m_listenerParams;
    std::unordered_map<std::string, CPPtr<CNSound>> m_sounds;
};
