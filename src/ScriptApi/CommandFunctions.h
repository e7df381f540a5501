// The script functions that carry commands: sending to scripts by name, category or object,
// fetching and reading the caller's own commands, ending a script and ending the game. A script
// handle is the caller's "globalObject"; an empty or dead one, or a handle of another kind, makes
// each function do nothing and give false or no result.
#pragma once

struct lua_State;

namespace ScriptApi {
int SendCommandByName(lua_State* state);
int SendCommandByObject(lua_State* state);
int SendCommandByCategory(lua_State* state);
int SetNextCommand(lua_State* state);
int GetCurrentCommand(lua_State* state);
int GetCurrentParams(lua_State* state);
int StopScript(lua_State* state);
int KillAllTasks(lua_State* state);
}  // namespace ScriptApi
