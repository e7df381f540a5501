#include "ScriptApi/CommandFunctions.h"

#include <string>

#include <lua.hpp>

#include "Core/Kernel.h"
#include "Scene/GameObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "ScriptApi/ScriptArgs.h"

namespace {
using SendOperation = void (CPScriptManager::*)(const std::string&, const std::string&, const std::string&);

// A script name or category, a command word and its parameter text, all checked strings.
int SendToListed(lua_State* state, SendOperation send)
{
    const char* receiver = ArgCheckedString(state, 1);
    const char* command = ArgCheckedString(state, 2);
    const char* parameters = ArgCheckedString(state, 3);
    if (CPScriptManager::Instance)
        (CPScriptManager::Instance->*send)(receiver, command, parameters);
    return 0;
}
}  // namespace

namespace ScriptApi {

int SendCommandByName(lua_State* state) { return SendToListed(state, &CPScriptManager::SendCommandByName); }

// With an empty handle the two texts are not read, so they may be anything.
int SendCommandByObject(lua_State* state)
{
    CPGameObject* object = ArgObject<CPGameObject>(state, 1);
    if (!object)
        return 0;
    const char* command = ArgCheckedString(state, 2);
    const char* parameters = ArgCheckedString(state, 3);
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByObject(object->GetScript(), command, parameters);
    return 0;
}

int SendCommandByCategory(lua_State* state)
{
    return SendToListed(state, &CPScriptManager::SendCommandByCategory);
}

int SetNextCommand(lua_State* state)
{
    CPLuaScript* script = ArgObject<CPLuaScript>(state, 1);
    lua_pushboolean(state, script && script->NextCommand());
    return 1;
}

int GetCurrentCommand(lua_State* state)
{
    CPLuaScript* script = ArgObject<CPLuaScript>(state, 1);
    const SPScriptCommand* current = script ? script->CurrentCommand() : nullptr;
    if (!current)
        return 0;
    PushText(state, current->command);
    return 1;
}

int GetCurrentParams(lua_State* state)
{
    CPLuaScript* script = ArgObject<CPLuaScript>(state, 1);
    const SPScriptCommand* current = script ? script->CurrentCommand() : nullptr;
    return current ? PushStrings(state, current->parameters) : 0;
}

// The kernel unlinks the task at its next pass, after the current resume has ended.
int StopScript(lua_State* state)
{
    if (CPLuaScript* script = ArgObject<CPLuaScript>(state, 1))
        script->SetKill(true);
    return 0;
}

int KillAllTasks(lua_State* state)
{
    if (CPKernel::Instance)
        CPKernel::Instance->KillAllTasks();
    return 0;
}

}  // namespace ScriptApi
