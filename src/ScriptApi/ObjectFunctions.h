// The script functions on game objects: loading description trees, finding objects in a tree,
// references, flags, activation, drawing, placement and animations. `LoadRenderObject` and
// `FindObject` hand the script a handle with one reference of its own, given back with `Release`;
// every other handle they return is borrowed. A handle that names no live game object makes each
// function do nothing, or return an empty handle.
#pragma once

struct lua_State;

namespace ScriptApi {
int AddRef(lua_State* state);
int Release(lua_State* state);
int SetPTransformation(lua_State* state);
int GetChildObject(lua_State* state);
int SetVisible(lua_State* state);
int SetCollision(lua_State* state);
int LoadRenderObject(lua_State* state);
int DrawDynamicObject(lua_State* state);
int SetAnimation(lua_State* state);
int GetParentObject(lua_State* state);
int ActivateObject(lua_State* state);
// Registered twice: as `DeactivateObject` and as `DeactivateInterface`.
int DeactivateObject(lua_State* state);
int StartAnimation(lua_State* state);
int FindObject(lua_State* state);
}  // namespace ScriptApi
