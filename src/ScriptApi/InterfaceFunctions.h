// The script functions of interface screens: creating and activating a screen, showing, hiding
// and moving its windows, locking its buttons, writing its text items, switching its cursor,
// queueing it for drawing and rebuilding its geometry, reading the string table and casting a
// ray from the screen into the level.
//
// An interface handle is the handle of a CPInterface; any other handle is empty and the function
// does nothing but give its usual results. Window, item and cursor names are looked up exactly;
// only SetCursor adds an entry, for a cursor name the screen lacks. A screen name that would leave
// Data\Interface gives an empty screen.
#pragma once

struct lua_State;

namespace ScriptApi {
int CreateInterface(lua_State* state);
int ActivateInterface(lua_State* state);
int UpdateInterface(lua_State* state);
int UpdateInterfaceBuffers(lua_State* state);
int SetWindowVisible(lua_State* state);
int SetWindowPosition(lua_State* state);
int SetWindowPositionShop(lua_State* state);
int GetWindowPosition(lua_State* state);
int LockButton(lua_State* state);
int UnlockButton(lua_State* state);
int SetText(lua_State* state);
int SetTextString(lua_State* state);
int GetString(lua_State* state);
int SetCursor(lua_State* state);
int GetCursor(lua_State* state);
int InitGameInterface(lua_State* state);
int EngineState(lua_State* state);
int CrossInterfaceRay(lua_State* state);
}  // namespace ScriptApi
