// The script functions of the game clock, the log and the shell: stopping and restarting the
// frame timer, ending slow motion, writing a text to the log, opening a web page or a file of the
// working folder in its default program, and a character from its code.
//
// `Execute` opens web addresses (http and https) as they are; any other file is a game path
// relative to the directory, itself a game path (empty: the working folder). Both must name
// something inside the working folder, or nothing is opened.
#pragma once

struct lua_State;

namespace ScriptApi {
int StopGlobalTimer(lua_State* state);
int StartGlobalTimer(lua_State* state);
int IsTimerStopped(lua_State* state);
int ClearTimer(lua_State* state);
int ClearGlobalTimer(lua_State* state);
int SaveLog(lua_State* state);
int Execute(lua_State* state);
int GetChar(lua_State* state);
}  // namespace ScriptApi
