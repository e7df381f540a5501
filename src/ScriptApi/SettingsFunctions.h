// The script functions of the options menu: the sound and music volumes, the mouse speed and the
// difficulty setting, which live in the configuration store and reach config.cfg when the game
// ends; the brightness, which lives only for the run; the screen size; and the game data's
// difficult flag.
#pragma once

struct lua_State;

namespace ScriptApi {
int GetSoundVolume(lua_State* state);
int SetSoundVolume(lua_State* state);
int GetMusicVolume(lua_State* state);
int SetMusicVolume(lua_State* state);
int GetMouse(lua_State* state);
int SetMouse(lua_State* state);
int GetBrightness(lua_State* state);
int SetBrightness(lua_State* state);
int GetScreenSize(lua_State* state);
int GetCurrentResolution(lua_State* state);
int SetDifficult(lua_State* state);
int GetDifficult(lua_State* state);
int GetDifficulty(lua_State* state);
int SetDifficulty(lua_State* state);

// The brightness of a new run.
inline constexpr float kInitialBrightness = 0.5f;
// Puts the brightness back to its value at start.
void ResetBrightness();
}  // namespace ScriptApi
