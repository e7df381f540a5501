// The script functions of the mission: loading the level's mission file, reading its check
// points and dropping bonuses at them. A check point index outside the mission gives zeros and
// drops nothing; without a level a mission loads no sources.
#pragma once

struct lua_State;

namespace ScriptApi {
int LoadMissionInfo(lua_State* state);
int GetCheckPointsCount(lua_State* state);
int GetCheckPointInfo(lua_State* state);
int SetBonus(lua_State* state);
}  // namespace ScriptApi
