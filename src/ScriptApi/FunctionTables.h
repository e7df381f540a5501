// The three tables of the game's native functions, registered in a fixed order after the host's
// "Update": the object and command table, the menu, level and shop table, and the score, car and
// play table. The order is part of the scripts' interface: each function takes its own place in
// its table as soon as it exists, and a function that does not exist yet is not listed.
#pragma once

#include <lua.hpp>

// Each table ends with an entry whose name is null.
extern const luaL_Reg kObjectCommandFunctions[];
extern const luaL_Reg kMenuLevelAndShopFunctions[];
extern const luaL_Reg kScoreCarAndPlayFunctions[];
