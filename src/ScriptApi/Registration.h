// The native functions of every script state, registered as globals in a fixed order: "Update",
// then the object and command table, then the first and the second game table. The order is part
// of the scripts' interface: each function takes its own place in its table as soon as it exists,
// and a function that does not exist yet is not listed.
#pragma once

#include <lua.hpp>

// Each table ends with an entry whose name is null.
extern const luaL_Reg kObjectCommandFunctions[];
extern const luaL_Reg kFirstGameFunctions[];
extern const luaL_Reg kSecondGameFunctions[];

// Registers the functions of a table as globals, each a closure with no up-values.
void RegisterFunctionTable(lua_State* state, const luaL_Reg* table);
// Registers every native function, in registration order.
void RegisterScriptFunctions(lua_State* state);
