// The script functions of the level, the mission number and the cameras: creating a level from
// its file, starting, stopping and deleting it, showing and moving check point markers, setting
// the level time, placing the level camera and building the menu layer's camera.
//
// A function that needs the current level does nothing without one. InitLevel releases an
// earlier level (stopping it when it runs) before the new one loads, and a level name that would
// leave Data\Levels builds an empty level.
#pragma once

struct lua_State;

namespace ScriptApi {
int SetDefaultCamera(lua_State* state);
int InitLevel(lua_State* state);
int StartLevel(lua_State* state);
int StopLevel(lua_State* state);
int DeleteLevel(lua_State* state);
int SetCameraPos(lua_State* state);
int SetCameraZAngle(lua_State* state);
int SetLevelTime(lua_State* state);
int GetCurrentMission(lua_State* state);
int SetCurrentMission(lua_State* state);
int ChangeCheckpointPosition(lua_State* state);
int ShowCheckPoint(lua_State* state);
}  // namespace ScriptApi
