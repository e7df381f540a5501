// The standard libraries of a script state: base (with coroutines), io, os, string, math and
// table; no package or debug library. math.random and math.randomseed draw from the game's own
// generator, so that scripts and engine share one sequence; files, processes and loaders are
// confined (ScriptSandbox.h).
#pragma once

struct lua_State;

// Opens the libraries in a new state, each through a call of its opener as the runtime expects.
void OpenScriptLibraries(lua_State* state);
