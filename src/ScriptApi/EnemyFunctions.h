// The script functions of the enemies: the enemy-type records for the scripts, spawning an enemy,
// counting and dumping the live ones, choosing the kind to spawn from the mission's sources and
// check points, and finding a free spawn point near the player's car.
//
// Rules:
// - A source counts as near when it lies more than 60 and less than 70 units from the car, in
//   three dimensions, and its flag matches the side asked for.
// - A kind without a prototype spawns nothing and finds no spawn point (the car's position is
//   returned), with a log line; so does a spawn at a position that is not finite.
// - Without a level car no source is near and the car's position reads as the origin; without
//   the AI task there is nothing to count, dump or spawn.
#pragma once

struct lua_State;

namespace ScriptApi {
int GetEnemyData(lua_State* state);
int AddEnemy(lua_State* state);
int GetAICount(lua_State* state);
int DumpAIInfo(lua_State* state);
int GetPositionForEnemy(lua_State* state);
int GetEnemyType(lua_State* state);
int IsEnemySourceNear(lua_State* state);
}  // namespace ScriptApi
