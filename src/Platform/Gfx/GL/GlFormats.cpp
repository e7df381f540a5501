/*
 * Maps a surface format to the GL storage and transfer enums with a plain switch, and reports by
 * its result whether there is a mapping.
 */
#include "Platform/Gfx/GL/GlFormats.h"

namespace Platform {

// On false *gl is left untouched, so the result must be checked before it is used.
bool GlFormatFor(GfxFormat format, bool hasRgb565, GlFormat* gl)
{
    switch (format) {
    case GfxFormat::A8R8G8B8:
        *gl = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false, false};
        return true;
    case GfxFormat::X8R8G8B8:
        *gl = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false, false};
        return true;
    // Without RGB565 storage the texels are kept as RGB8; the transfer layout stays the same
    // 16-bit one, so the caller's pixel data needs no conversion.
    case GfxFormat::R5G6B5:
        *gl = {hasRgb565 ? GLenum(GL_RGB565) : GLenum(GL_RGB8), GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false};
        return true;
    // The storage has an alpha bit that receives the undefined X bit, hence alphaIsOne.
    case GfxFormat::X1R5G5B5:
        *gl = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, true};
        return true;
    case GfxFormat::A1R5G5B5:
        *gl = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false};
        return true;
    case GfxFormat::A4R4G4B4:
        *gl = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false};
        return true;
    case GfxFormat::Dxt1:
        *gl = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_NONE, GL_NONE, true, false};
        return true;
    case GfxFormat::Dxt3:
        *gl = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_NONE, GL_NONE, true, false};
        return true;
    case GfxFormat::Dxt5:
        *gl = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_NONE, GL_NONE, true, false};
        return true;
    case GfxFormat::D16:
        *gl = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false, false};
        return true;
    case GfxFormat::D24S8:
        *gl = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, false};
        return true;
    default:
        return false;
    }
}

}  // namespace Platform
