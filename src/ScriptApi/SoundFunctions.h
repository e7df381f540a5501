// The script functions of sound effects and music: the named sounds of Sounds.dat played once
// from their start, in 2D or placed in the world, every sound stopped, and the music track
// started looping or once, and its name read back. Music names are game paths below Data\Music,
// so they cannot leave the working folder.
#pragma once

struct lua_State;

namespace ScriptApi {
int PlaySpecialSound(lua_State* state);
int PlaySpecialSound3D(lua_State* state);
int StopSounds(lua_State* state);
int PlayMusic(lua_State* state);
int PlayMusicNoLoop(lua_State* state);
int GetMusicName(lua_State* state);
}  // namespace ScriptApi
