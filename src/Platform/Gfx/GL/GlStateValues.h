// Platform-internal: Direct3D's state values in GL's terms: compare functions, blend factors and
// operations, primitive types, texture addressing and filters, and A8R8G8B8 colours as the four
// floats GL takes. Unknown values map to Direct3D's default for the state.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "Platform/GfxTypes.h"

namespace Platform {

GLenum CompareToGl(std::uint32_t value);
// `fallback` for a factor GL has no counterpart of.
GLenum BlendToGl(std::uint32_t value, GLenum fallback);
GLenum BlendOpToGl(std::uint32_t value);
GLenum PrimitiveToGl(GfxPrimitive type);
GLint AddressToGl(std::uint32_t value);
// The minifying filter of a minification and a mip filter.
GLint MinFilterToGl(std::uint32_t min, std::uint32_t mip);
// A magnifying or copying filter: linear or nearest.
GLint FilterToGl(GfxTextureFilter filter);
// Red, green, blue, alpha from 0 to 1.
void ColorToFloats(GfxColor color, float* out);

}  // namespace Platform
