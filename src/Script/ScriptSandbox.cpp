#include "Script/ScriptSandbox.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "Core/Kernel.h"
#include "Platform/Files.h"
#include "Platform/Window.h"

namespace {
constexpr const char* kPrecompiledRefused = "precompiled chunks are refused";
constexpr const char* kNotAvailable = "not available to the game's scripts";

enum class PathUse { Read, Write };

std::optional<std::string> HostPath(const char* gamePath, PathUse use)
{
    return use == PathUse::Read ? Platform::ResolvePath(gamePath) : Platform::ResolvePathForWrite(gamePath);
}

// The loaders' and io's way of failing: nil and a message.
int PushFailure(lua_State* state, const std::string& message)
{
    lua_pushnil(state);
    lua_pushstring(state, message.c_str());
    return 2;
}

int PushRefusedPath(lua_State* state, const char* gamePath)
{
    return PushFailure(state, std::string(gamePath) + ": no such file in the game's folder");
}

// Replaces argument `index` with its host path; false when the path is refused or missing.
bool ReplaceWithHostPath(lua_State* state, int index, PathUse use)
{
    const std::optional<std::string> host = HostPath(luaL_checkstring(state, index), use);
    if (!host)
        return false;
    lua_pushstring(state, host->c_str());
    lua_replace(state, index);
    return true;
}

// Calls the original function, the closure's first up-value, with the arguments as they are now.
int CallOriginal(lua_State* state)
{
    const int arguments = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, arguments, LUA_MULTRET);
    return lua_gettop(state);
}

bool OpensForWriting(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

int ConfinedOpen(lua_State* state)
{
    const char* mode = luaL_optstring(state, 2, "r");
    if (!ReplaceWithHostPath(state, 1, OpensForWriting(mode) ? PathUse::Write : PathUse::Read))
        return PushRefusedPath(state, lua_tostring(state, 1));
    return CallOriginal(state);
}

// io.lines, io.input and io.output take a file name as their first argument, or no name at all;
// like the originals they raise an error for a file they cannot open.
template <PathUse use>
int ConfinedFileArgument(lua_State* state)
{
    if (lua_type(state, 1) == LUA_TSTRING && !ReplaceWithHostPath(state, 1, use))
        return luaL_error(state, "%s: no such file in the game's folder", lua_tostring(state, 1));
    return CallOriginal(state);
}

int ConfinedRemove(lua_State* state)
{
    if (!ReplaceWithHostPath(state, 1, PathUse::Read))
        return PushRefusedPath(state, lua_tostring(state, 1));
    return CallOriginal(state);
}

int ConfinedRename(lua_State* state)
{
    if (!ReplaceWithHostPath(state, 1, PathUse::Read))
        return PushRefusedPath(state, lua_tostring(state, 1));
    if (!ReplaceWithHostPath(state, 2, PathUse::Write))
        return PushRefusedPath(state, lua_tostring(state, 2));
    return CallOriginal(state);
}

int RefusedPopen(lua_State* state) { return PushFailure(state, std::string("io.popen is ") + kNotAvailable); }

// Without a command: no shell is available. With one: nothing runs and the status is a failure.
int RefusedExecute(lua_State* state)
{
    lua_pushinteger(state, lua_isnoneornil(state, 1) ? 0 : -1);
    return 1;
}

// Ends the game as closing its window does, then ends this script: a yield that is not the
// frame yield leaves the coroutine for good.
int EndTheGame(lua_State* state)
{
    Platform::PostQuitMessage(0);
    if (CPKernel::Instance)
        CPKernel::Instance->KillAllTasks();
    return lua_yield(state, 0);
}

int LoadChecked(lua_State* state, const char* data, std::size_t size, const char* chunkName)
{
    if (IsPrecompiledChunk(data, size))
        return PushFailure(state, kPrecompiledRefused);
    if (luaL_loadbuffer(state, data, size, chunkName) != 0) {
        lua_pushnil(state);
        lua_insert(state, -2);
        return 2;
    }
    return 1;
}

// loadstring (text [, chunk name]).
int CheckedLoadString(lua_State* state)
{
    std::size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    return LoadChecked(state, text, size, luaL_optstring(state, 2, text));
}

// load (reader [, chunk name]): the pieces the reader gives, joined, then loaded as a text.
int CheckedLoad(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    luaL_Buffer pieces;
    luaL_buffinit(state, &pieces);
    for (;;) {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
            return luaL_error(state, "reader function must return a string");
        if (lua_objlen(state, -1) == 0) {
            lua_pop(state, 1);
            break;
        }
        luaL_addvalue(&pieces);
    }
    luaL_pushresult(&pieces);
    std::size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    return LoadChecked(state, text, size, chunkName);
}

// loadfile (game path): the file through the file layer; without a path, nothing to load.
int CheckedLoadFile(lua_State* state)
{
    const char* gamePath = luaL_checkstring(state, 1);
    std::vector<std::uint8_t> bytes;
    if (Platform::ReadWholeFile(gamePath, bytes) != Platform::FileStatus::Ok)
        return PushRefusedPath(state, gamePath);
    const std::string chunkName = std::string("@") + gamePath;
    return LoadChecked(state, reinterpret_cast<const char*>(bytes.data()), bytes.size(), chunkName.c_str());
}

// dofile (game path): loads as loadfile does and runs the chunk, raising its error.
int CheckedDoFile(lua_State* state)
{
    lua_settop(state, 1);
    if (CheckedLoadFile(state) != 1)
        return lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - 1;
}

// Replaces table[name] with `function`, keeping the original as its first up-value.
void WrapField(lua_State* state, const char* table, const char* name, lua_CFunction function)
{
    lua_getglobal(state, table);
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, function, 1);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

void ReplaceField(lua_State* state, const char* table, const char* name, lua_CFunction function)
{
    lua_getglobal(state, table);
    lua_pushcfunction(state, function);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

void ReplaceGlobal(lua_State* state, const char* name, lua_CFunction function)
{
    lua_pushcfunction(state, function);
    lua_setglobal(state, name);
}
}  // namespace

bool IsPrecompiledChunk(const char* data, std::size_t size)
{
    const std::size_t length = std::strlen(LUA_SIGNATURE);
    return size >= length && std::memcmp(data, LUA_SIGNATURE, length) == 0;
}

void ConfineScriptLibraries(lua_State* state)
{
    WrapField(state, LUA_IOLIBNAME, "open", ConfinedOpen);
    WrapField(state, LUA_IOLIBNAME, "lines", ConfinedFileArgument<PathUse::Read>);
    WrapField(state, LUA_IOLIBNAME, "input", ConfinedFileArgument<PathUse::Read>);
    WrapField(state, LUA_IOLIBNAME, "output", ConfinedFileArgument<PathUse::Write>);
    ReplaceField(state, LUA_IOLIBNAME, "popen", RefusedPopen);
    WrapField(state, LUA_OSLIBNAME, "remove", ConfinedRemove);
    WrapField(state, LUA_OSLIBNAME, "rename", ConfinedRename);
    ReplaceField(state, LUA_OSLIBNAME, "execute", RefusedExecute);
    ReplaceField(state, LUA_OSLIBNAME, "exit", EndTheGame);
    ReplaceGlobal(state, "loadstring", CheckedLoadString);
    ReplaceGlobal(state, "load", CheckedLoad);
    ReplaceGlobal(state, "loadfile", CheckedLoadFile);
    ReplaceGlobal(state, "dofile", CheckedDoFile);
}
