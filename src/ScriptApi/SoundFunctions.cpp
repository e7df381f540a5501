#include "ScriptApi/SoundFunctions.h"

#include <string>

#include <lua.hpp>

#include "Sound/Audio.h"
#include "Sound/Music.h"
#include "ScriptApi/ScriptArgs.h"

namespace {
// The sound of Sounds.dat, or empty; a name it lacks is left in its table with no sound.
CPPtr<CNSound> NamedSound(const char* name)
{
    return CNAudio::Instance ? CNAudio::Instance->GetSound(name) : CPPtr<CNSound>();
}

// From its start, once: a sound asked for again while it plays starts over.
void PlayFromStart(CNSound& sound)
{
    if (sound.IsPlaying()) {
        sound.Stop();
        sound.Rewind();
    }
    sound.Play(0, 0);
}
}  // namespace

namespace ScriptApi {

int PlaySpecialSound(lua_State* state)
{
    const char* name = ArgCheckedString(state, 1);
    if (CPPtr<CNSound> sound = NamedSound(name))
        PlayFromStart(*sound);
    return 0;
}

int PlaySpecialSound3D(lua_State* state)
{
    const char* name = ArgCheckedString(state, 1);
    const SPVector3 position(static_cast<float>(ArgNumber(state, 2)), static_cast<float>(ArgNumber(state, 3)),
                             static_cast<float>(ArgNumber(state, 4)));
    CPPtr<CNSound> sound = NamedSound(name);
    if (!sound)
        return 0;
    CNAudio::Instance->SetSoundPosition(sound, position, SPVector3(0, 0, 0));
    PlayFromStart(*sound);
    return 0;
}

// The named sounds are stopped and rewound, then every sound of the program is stopped, the
// engine's own and the cached ones; the music plays on.
int StopSounds(lua_State* state)
{
    if (CNAudio::Instance) {
        for (const auto& [name, sound] : CNAudio::Instance->Sounds()) {
            if (!sound)
                continue;
            sound->Stop();
            sound->Rewind();
        }
    }
    for (CNSound* sound : CNSound::AllSounds()) {
        if (sound)
            sound->Stop();
    }
    return 0;
}

int PlayMusic(lua_State* state)
{
    const char* name = ArgString(state, 1);
    if (CPMusic::Instance)
        CPMusic::Instance->Play(name, true);
    return 0;
}

// Started at once; the music task stops it at its end.
int PlayMusicNoLoop(lua_State* state)
{
    const char* name = ArgString(state, 1);
    if (!CPMusic::Instance)
        return 0;
    CPMusic::Instance->Play(name, false);
    CPMusic::Instance->Start();
    return 0;
}

int GetMusicName(lua_State* state)
{
    const std::string empty;
    const std::string& name = CPMusic::Instance ? CPMusic::Instance->FileName() : empty;
    PushText(state, name);
    return 1;
}

}  // namespace ScriptApi
