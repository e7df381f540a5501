// The script utilities: the frame time, handles as text and back, checked strings, truncation,
// splitting texts, the screen fade and the report of managed objects and render nodes.
#pragma once

struct lua_State;

namespace ScriptApi {
int GetDeltaTime(lua_State* state);
int DumpObjects(lua_State* state);
int PointerToString(lua_State* state);
int StringToPointer(lua_State* state);
int CheckString(lua_State* state);
int SplitString(lua_State* state);
int SetFade(lua_State* state);
// Registered twice: as `ToInt` and as `GetInt`.
int ToInt(lua_State* state);
}  // namespace ScriptApi
