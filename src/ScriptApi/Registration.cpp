#include "ScriptApi/Registration.h"

#include "Script/LuaScript.h"

// Commands, scripts, objects and utilities, in their registration order.
const luaL_Reg kObjectCommandFunctions[] = {
    {nullptr, nullptr},
};

// Menus, levels, the player, enemies, the shop, saves, settings and sounds, in their registration
// order.
const luaL_Reg kFirstGameFunctions[] = {
    {nullptr, nullptr},
};

// Scores, the car, video, animation, the in-game interface and the global timer, in their
// registration order.
const luaL_Reg kSecondGameFunctions[] = {
    {nullptr, nullptr},
};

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
    RegisterFunctionTable(state, kObjectCommandFunctions);
    RegisterFunctionTable(state, kFirstGameFunctions);
    RegisterFunctionTable(state, kSecondGameFunctions);
}
