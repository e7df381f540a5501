// Confines what a script's standard libraries reach. Every path that io, os and the base
// library's file loaders take goes through the file layer, so it names a file under the working
// folder in any letter case and never outside it; io.popen and os.execute run nothing; os.exit
// ends the main loop the way closing the window does, so settings are still saved; precompiled
// chunks, which the interpreter cannot check, are refused by every loader.
#pragma once

#include <cstddef>

struct lua_State;

// Replaces the functions above in a state whose libraries are open.
void ConfineScriptLibraries(lua_State* state);

// Whether the bytes start with the interpreter's precompiled-chunk signature.
bool IsPrecompiledChunk(const char* data, std::size_t size);
