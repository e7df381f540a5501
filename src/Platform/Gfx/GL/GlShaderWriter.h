// Platform-internal: the GLSL of the programs generated for a fixed-function state key. Each
// program does only what its key asks: the lights unrolled one by one for their kinds, the colour
// sources read where they are, each texture stage's operation written out on its arguments, the
// cascade ending at the first disabled stage, the alpha test's compare in the code. The formulas
// are those of the general program (GlFixedFunction.cpp), which stays the fall-back.
#pragma once

#include <string>

#include "Platform/Gfx/GL/GlFixedFunctionKey.h"

namespace Platform {

// The vertex stage of a key: transform, and per-vertex lighting when the key lights.
std::string GlVertexSource(const GlVertexKey& key);
// The pixel stage of a key: the texture stage cascade, specular add and alpha test.
std::string GlPixelSource(const GlPixelKey& key);

}  // namespace Platform
