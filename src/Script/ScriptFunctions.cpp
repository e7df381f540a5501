/*
 * Keeps one process-wide list of function tables and writes their entries into a state's globals,
 * where a later entry replaces an earlier one of the same name.
 */
#include "Script/ScriptFunctions.h"

#include <lua.hpp>

#include "Script/LuaScript.h"

namespace {
std::vector<const luaL_Reg*>& InstalledTables()
{
    static std::vector<const luaL_Reg*> tables;
    return tables;
}
}  // namespace

// Swaps the whole list; states registered earlier keep their globals.
void SetScriptFunctionTables(std::vector<const luaL_Reg*> tables) { InstalledTables() = std::move(tables); }

void RegisterFunctionTable(lua_State* state, const luaL_Reg* table)
{
    for (const luaL_Reg* entry = table; entry->name; ++entry) {
        lua_pushcclosure(state, entry->func, 0);
        lua_setglobal(state, entry->name);
    }
}

void RegisterScriptFunctions(lua_State* state)
{
    lua_pushcclosure(state, ScriptUpdate, 0);
    lua_setglobal(state, "Update");
    for (const luaL_Reg* table : InstalledTables())
        RegisterFunctionTable(state, table);
}
