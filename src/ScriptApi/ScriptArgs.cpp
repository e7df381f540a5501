/*
 * Reads script arguments into C++ values and pushes results back, leaving unusable input as a
 * harmless default except in the two checked readers, which raise a Lua error. Integer reads go
 * through one clamping conversion, and text goes out with its length, so embedded NULs survive.
 */
#include "ScriptApi/ScriptArgs.h"

#include <climits>
#include <cmath>

#include <lua.hpp>

#include "Script/LuaScript.h"

double ArgNumber(lua_State* state, int index) { return lua_tonumber(state, index); }

int ArgInteger(lua_State* state, int index) { return TruncateToInt(ArgNumber(state, index)); }

bool ArgBoolean(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

const char* ArgString(lua_State* state, int index)
{
    // A table, nil or boolean fails the test and ends as the empty text, so callers never get a
    // null pointer.
    const char* text = lua_isstring(state, index) ? lua_tostring(state, index) : nullptr;
    return text ? text : "";
}

const char* ArgCheckedString(lua_State* state, int index) { return luaL_checkstring(state, index); }

double ArgCheckedNumber(lua_State* state, int index) { return luaL_checknumber(state, index); }

int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Converting an out-of-range double to int is undefined in C++, so the tests above must come
    // first; -3.9 gives -3.
    return static_cast<int>(value);
}

void PushText(lua_State* state, const std::string& text) { lua_pushlstring(state, text.data(), text.size()); }

int PushStrings(lua_State* state, const std::vector<std::string>& texts)
{
    const int count = static_cast<int>(texts.size());
    // Checked before the first push, so a failure leaves no partial results.
    if (texts.size() > INT_MAX || !lua_checkstack(state, count))
        return 0;
    for (const std::string& text : texts)
        PushText(state, text);
    return count;
}

int PushList(lua_State* state, const std::vector<std::string>& texts)
{
    const int count = static_cast<int>(texts.size());
    lua_pushnumber(state, count);
    lua_createtable(state, count, 0);
    for (int i = 0; i < count; ++i) {
        PushText(state, texts[static_cast<std::size_t>(i)]);
        // Pops the text just pushed; the table lies below it at -2, and Lua keys start at 1.
        lua_rawseti(state, -2, i + 1);
    }
    return 2;
}

bool HandToCaller(lua_State* state, CPManagedObject& object)
{
    if (CPLuaScript* script = CPLuaScript::OfState(state))
        return script->HoldReference(object);
    object.AddRef();
    return true;
}

int PushHeldHandle(lua_State* state, CPManagedObject* object)
{
    // A script that has ended cannot hold the reference, so it gets the null handle.
    PushHandle(state, object && HandToCaller(state, *object) ? object : nullptr);
    return 1;
}
