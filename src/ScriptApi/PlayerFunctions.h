// The script functions of the player and the car: the starting equipment, the driving inputs,
// aiming and the fire and mine buttons, weapon changes, damage and death, the smart bomb,
// script-made shots, ray tests, a jump impulse, and the angles that turn key presses into
// driving directions.
//
// A function given an empty car or object handle does nothing and returns its usual results
// (DamagePlayer then reports the car alive). Non-finite numbers never reach the car or the
// physics: the car refuses non-finite inputs and aim points, and Jump a non-finite impulse.
#pragma once

struct lua_State;

namespace ScriptApi {
int InitPlayer(lua_State* state);
int Shot(lua_State* state);
int CrossPlayerRay(lua_State* state);
int SetCarParams(lua_State* state);
int SetWeaponPos(lua_State* state);
int GetPlayerPosition(lua_State* state);
int SmartBomb(lua_State* state);
int PlayerShot(lua_State* state);
int Jump(lua_State* state);
int KillPlayer(lua_State* state);
int DamagePlayer(lua_State* state);
int SetShot(lua_State* state);
int SetMineShot(lua_State* state);
int IsRigid(lua_State* state);
int SetCurrentWeapon(lua_State* state);
int SetPrevWeapon(lua_State* state);
int SetNextWeapon(lua_State* state);
int GetPlayerDirection(lua_State* state);
int GetMoveDirection(lua_State* state);
int GetRotateDirection(lua_State* state);
}  // namespace ScriptApi
