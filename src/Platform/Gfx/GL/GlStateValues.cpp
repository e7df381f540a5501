/*
 * Translates Direct3D-style state values into GL enums, one switch per kind of state, and unpacks
 * colours into floats. The functions hold no state and make no GL calls, so they can run without a
 * current context. Raw integers are cast to their enum unchecked, so each switch also has an
 * answer for values it doesn't list.
 */
#include "Platform/Gfx/GL/GlStateValues.h"

namespace Platform {
namespace {
// Anisotropic counts as linear because GL has no such filter enum: anisotropy is a separate
// setting on top of linear filtering.
bool IsLinear(GfxTextureFilter filter)
{
    return filter == GfxTextureFilter::Linear || filter == GfxTextureFilter::Anisotropic;
}
}  // namespace

// Values not listed compare as GL_ALWAYS, so an unknown value lets everything pass.
GLenum CompareToGl(std::uint32_t value)
{
    switch (static_cast<GfxCompare>(value)) {
    case GfxCompare::Never: return GL_NEVER;
    case GfxCompare::Less: return GL_LESS;
    case GfxCompare::Equal: return GL_EQUAL;
    case GfxCompare::LessEqual: return GL_LEQUAL;
    case GfxCompare::Greater: return GL_GREATER;
    case GfxCompare::NotEqual: return GL_NOTEQUAL;
    case GfxCompare::GreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The switch has no default, so an unlisted factor drops out to the fallback. The caller picks it,
// since a sensible default differs between source and destination.
GLenum BlendToGl(std::uint32_t value, GLenum fallback)
{
    switch (static_cast<GfxBlend>(value)) {
    case GfxBlend::Zero: return GL_ZERO;
    case GfxBlend::One: return GL_ONE;
    case GfxBlend::SrcColor: return GL_SRC_COLOR;
    case GfxBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case GfxBlend::SrcAlpha: return GL_SRC_ALPHA;
    case GfxBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlend::DestAlpha: return GL_DST_ALPHA;
    case GfxBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case GfxBlend::DestColor: return GL_DST_COLOR;
    case GfxBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case GfxBlend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    }
    return fallback;
}

// Add is the default branch, covering both the plain add operation and unknown values.
GLenum BlendOpToGl(std::uint32_t value)
{
    switch (static_cast<GfxBlendOp>(value)) {
    case GfxBlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case GfxBlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case GfxBlendOp::Min: return GL_MIN;
    case GfxBlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Triangle lists take the default branch, together with unlisted types.
GLenum PrimitiveToGl(GfxPrimitive type)
{
    switch (type) {
    case GfxPrimitive::PointList: return GL_POINTS;
    case GfxPrimitive::LineList: return GL_LINES;
    case GfxPrimitive::LineStrip: return GL_LINE_STRIP;
    case GfxPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case GfxPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

GLint AddressToGl(std::uint32_t value)
{
    switch (static_cast<GfxTextureAddress>(value)) {
    case GfxTextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case GfxTextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case GfxTextureAddress::Border: return GL_CLAMP_TO_BORDER;
    case GfxTextureAddress::Wrap: return GL_REPEAT;
    }
    return GL_CLAMP_TO_EDGE;  // mirror-once and unknown modes
}

// GL packs two choices into one enum: how to filter within a level, from min, and how to choose or
// mix levels, from mip. Linear min with point mip gives GL_LINEAR_MIPMAP_NEAREST: smooth inside
// the single nearest level.
GLint MinFilterToGl(std::uint32_t min, std::uint32_t mip)
{
    const bool linear = IsLinear(static_cast<GfxTextureFilter>(min));
    switch (static_cast<GfxTextureFilter>(mip)) {
    case GfxTextureFilter::Point:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case GfxTextureFilter::Linear:
    case GfxTextureFilter::Anisotropic:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    // Without a mip filter the plain enums make GL sample the base level alone.
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLint FilterToGl(GfxTextureFilter filter) { return IsLinear(filter) ? GL_LINEAR : GL_NEAREST; }

// The packed order is alpha, red, green, blue from the top byte down, while out receives red first
// and alpha last. For 0x80FF4000 it gets 1.0, 64/255 = 0.251, 0.0 and 128/255 = 0.502. out must
// have room for four floats.
void ColorToFloats(GfxColor color, float* out)
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

}  // namespace Platform
