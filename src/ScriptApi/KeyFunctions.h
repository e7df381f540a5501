// The script functions of the key bindings: the actions with their keys and labels as the menu
// shows them, rebinding, the next released key reported for assignment, writing Actions.cfg, and
// switching the sending of bound key actions.
#pragma once

struct lua_State;

namespace ScriptApi {
int GetActionNames(lua_State* state);
int SetAction(lua_State* state);
int SetAssignKey(lua_State* state);
int SaveActions(lua_State* state);
int SetActions(lua_State* state);
}  // namespace ScriptApi
