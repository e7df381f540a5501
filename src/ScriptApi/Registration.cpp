#include "ScriptApi/Registration.h"

#include "ScriptApi/FunctionTables.h"
#include "ScriptApi/VideoFunctions.h"

// Commands, scripts, objects and utilities, in their registration order.
const luaL_Reg kObjectCommandFunctions[] = {
    {nullptr, nullptr},
};

// Menus, levels, the player, enemies, the shop, saves, settings and sounds, in their registration
// order.
const luaL_Reg kMenuLevelAndShopFunctions[] = {
    {nullptr, nullptr},
};

// Scores, the car, video, animation, the in-game interface and the global timer, in their
// registration order.
const luaL_Reg kScoreCarAndPlayFunctions[] = {
    {"PlayVideo", PlayVideo},
    {"StopVideo", StopVideo},
    {nullptr, nullptr},
};

std::vector<const luaL_Reg*> GameScriptFunctionTables()
{
    return {kObjectCommandFunctions, kMenuLevelAndShopFunctions, kScoreCarAndPlayFunctions};
}
