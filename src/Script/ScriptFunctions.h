// The native functions every new script state gets as globals: the host's own "Update" first,
// then the game's tables in the order the program installed them. The host knows nothing of the
// game's functions; they are handed down from above before any script loads.
#pragma once

#include <vector>

struct lua_State;
struct luaL_Reg;

// The game's function tables, in registration order; each ends with an entry whose name is null.
void SetScriptFunctionTables(std::vector<const luaL_Reg*> tables);

// Registers the functions of a table as globals, each a closure with no up-values.
void RegisterFunctionTable(lua_State* state, const luaL_Reg* table);
// Registers "Update", then every installed table, in order.
void RegisterScriptFunctions(lua_State* state);
