// Platform-internal: keeps the graphics driver's modules mapped until the process ends.
#pragma once

namespace Platform {

// Mesa's EGL vendor library, its DRI module and the LLVM it compiles shaders with are unloaded
// at exit before leak checkers look, which turns what they still hold into reported leaks.
// Pinning the ones loaded so far (they are loaded anyway) leaves those blocks reachable, so leak
// checks see only our own leaks. Call after anything that may have loaded them.
void PinGraphicsDriverModules();

}  // namespace Platform
