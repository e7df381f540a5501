// The argument and result conventions of the native script functions. Arguments are read by
// position and never counted: a missing one reads as nil, extra ones are ignored. Only the checked
// reads raise an error, which ends the calling script. A Lua error unwinds with longjmp past C++
// frames, so a native function does all its checked reads first, before it creates anything with
// a destructor; the readers here hand out no owning objects. Handles: Script/ScriptHandle.h.
#pragma once

#include <string>
#include <vector>

#include "Script/ScriptHandle.h"

struct lua_State;

// A number, or a string holding one; 0 for anything else.
double ArgNumber(lua_State* state, int index);
// ArgNumber truncated toward zero, held within the range of int.
int ArgInteger(lua_State* state, int index);
// False only for nil, false and a missing argument; 0 and the empty string are true.
bool ArgBoolean(lua_State* state, int index);
// A string, or a number as its text (converted in place); the empty text for anything else. The
// text stays valid while the argument is on the stack.
const char* ArgString(lua_State* state, int index);
// As ArgString, but anything that is neither string nor number raises an argument error.
const char* ArgCheckedString(lua_State* state, int index);
// As ArgNumber, but anything that does not convert raises an argument error.
double ArgCheckedNumber(lua_State* state, int index);

// A number truncated toward zero and held within the range of int; NaN gives 0.
int TruncateToInt(double value);

// One reference to the object for the calling script, counted as the script's (a state of no
// script, none in the game, gets a plain reference); false when the script has ended.
bool HandToCaller(lua_State* state, CPManagedObject& object);
// Pushes the handle of the object, null for none, with one reference for the calling script; the
// script gives it back with Release, and what it still holds goes back when it ends. A state of
// no script (none in the game) gets a plain reference.
int PushHeldHandle(lua_State* state, CPManagedObject* object);

// Pushes the text as one string result, every byte of it.
void PushText(lua_State* state, const std::string& text);
// Pushes one string result per text, in order, and returns their number; none when the stack
// cannot grow that far.
int PushStrings(lua_State* state, const std::vector<std::string>& texts);
// Pushes a list as two results, the count n and a table holding the texts at keys 1 .. n.
int PushList(lua_State* state, const std::vector<std::string>& texts);
