// The game's native functions for the scripts, handed to the script host in their fixed
// registration order (see ScriptApi/FunctionTables.h).
#pragma once

#include <vector>

struct luaL_Reg;

// The three tables in registration order, for SetScriptFunctionTables.
std::vector<const luaL_Reg*> GameScriptFunctionTables();
