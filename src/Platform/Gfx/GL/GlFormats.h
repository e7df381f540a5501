// Platform-internal: how each surface format is stored and transferred in GL. Pixel bytes stay
// in the Direct3D order (A8R8G8B8 as B, G, R, A), GL reads them as BGRA.
#pragma once

#include <epoxy/gl.h>

#include "Platform/GfxTypes.h"

namespace Platform {

struct GlFormat {
    GLenum internalFormat = GL_NONE;
    GLenum format = GL_NONE;  // transfer format (GL_NONE for compressed)
    GLenum type = GL_NONE;    // transfer type
    bool compressed = false;
    bool alphaIsOne = false;  // an X format whose stored alpha must read as 1
};

// False for formats GL cannot store.
bool GlFormatFor(GfxFormat format, bool hasRgb565, GlFormat* gl);

}  // namespace Platform
