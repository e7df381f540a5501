/*
 * Opens a fixed set of standard libraries in a state, then alters their tables in place. The order
 * matters: the random functions go into the math table and the confinement changes functions
 * already registered, so both steps must follow the openers.
 */
#include "Script/ScriptLibraries.h"

#include <cmath>

#include <lua.hpp>

#include "Core/Random.h"
#include "Script/ScriptSandbox.h"

namespace {
// math.random with the runtime's own rules: no argument gives [0, 1), one gives 1 .. u, two give
// l .. u.
int GameMathRandom(lua_State* state)
{
    // The remainder turns a draw of kRandMax into 0, keeping the fraction below 1. Drawing
    // precedes the argument checks, so even a failing call uses up one number.
    const lua_Number fraction = static_cast<lua_Number>(GameRand() % kRandMax) / kRandMax;
    switch (lua_gettop(state)) {
    case 0:
        lua_pushnumber(state, fraction);
        break;
    case 1: {
        const int upper = luaL_checkint(state, 1);
        luaL_argcheck(state, 1 <= upper, 1, "interval is empty");
        // With upper 6 and fraction 0.5 this gives floor(3) + 1 = 4.
        lua_pushnumber(state, std::floor(fraction * upper) + 1);
        break;
    }
    case 2: {
        const int lower = luaL_checkint(state, 1);
        const int upper = luaL_checkint(state, 2);
        luaL_argcheck(state, lower <= upper, 2, "interval is empty");
        // Converting before subtracting keeps a wide range from overflowing int. For 3 .. 5 and
        // fraction 0.5: floor(1.5) + 3 = 4.
        lua_pushnumber(state, std::floor(fraction * (static_cast<lua_Number>(upper) - lower + 1)) + lower);
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments");
    }
    return 1;
}

int GameMathRandomSeed(lua_State* state)
{
    GameSeedRand(static_cast<unsigned int>(luaL_checkint(state, 1)));
    return 0;
}

void OpenLibrary(lua_State* state, lua_CFunction opener, const char* name)
{
    lua_pushcfunction(state, opener);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

void UseGameRandom(lua_State* state)
{
    lua_getglobal(state, LUA_MATHLIBNAME);
    lua_pushcfunction(state, GameMathRandom);
    lua_setfield(state, -2, "random");
    lua_pushcfunction(state, GameMathRandomSeed);
    lua_setfield(state, -2, "randomseed");
    lua_pop(state, 1);
}
}  // namespace

void OpenScriptLibraries(lua_State* state)
{
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_io, LUA_IOLIBNAME);
    OpenLibrary(state, luaopen_os, LUA_OSLIBNAME);
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    UseGameRandom(state);
    ConfineScriptLibraries(state);
}
