// The game's native functions for the scripts, handed to the script host in their fixed
// registration order (see ScriptApi/FunctionTables.h).
#pragma once

#include <vector>

struct luaL_Reg;

// The object and command table, then the first and the second game table, for
// SetScriptFunctionTables.
std::vector<const luaL_Reg*> GameScriptFunctionTables();
