/*
 * Computes the facts about formats, vertices and primitives that do not depend on a backend. The
 * size functions build on one another: pitch uses the bytes per pixel or block, and the level size
 * is pitch times rows, so a format of 0 bytes gives a size of 0. Nothing here keeps state.
 */
#include "Platform/GfxTypes.h"

#include <algorithm>

namespace Platform {

bool GfxFormatIsCompressed(GfxFormat format)
{
    return format == GfxFormat::Dxt1 || format == GfxFormat::Dxt3 || format == GfxFormat::Dxt5;
}

bool GfxFormatIsDepth(GfxFormat format) { return format == GfxFormat::D16 || format == GfxFormat::D24S8; }

// Depth and index formats fall to the default along with Unknown, though GfxFormatBlockBytes does
// give them a size.
bool GfxFormatIsTexture(GfxFormat format)
{
    switch (format) {
    case GfxFormat::A8R8G8B8:
    case GfxFormat::X8R8G8B8:
    case GfxFormat::R5G6B5:
    case GfxFormat::X1R5G5B5:
    case GfxFormat::A1R5G5B5:
    case GfxFormat::A4R4G4B4:
    case GfxFormat::Dxt1:
    case GfxFormat::Dxt3:
    case GfxFormat::Dxt5:
        return true;
    default:
        return false;
    }
}

std::uint32_t GfxFormatBlockBytes(GfxFormat format)
{
    switch (format) {
    case GfxFormat::A8R8G8B8:
    case GfxFormat::X8R8G8B8:
    case GfxFormat::D24S8:
        return 4;
    case GfxFormat::R5G6B5:
    case GfxFormat::X1R5G5B5:
    case GfxFormat::A1R5G5B5:
    case GfxFormat::A4R4G4B4:
    case GfxFormat::D16:
    case GfxFormat::Index16:
        return 2;
    case GfxFormat::Dxt1:
        return 8;
    case GfxFormat::Dxt3:
    case GfxFormat::Dxt5:
        return 16;
    default:
        return 0;
    }
}

std::uint32_t GfxFormatPitch(GfxFormat format, std::uint32_t width)
{
    // Partial blocks count whole: Dxt1 at width 10 is 3 blocks of 8 bytes, 24. The max matters for
    // width 0, which still takes one block.
    if (GfxFormatIsCompressed(format))
        return std::max(1u, (width + 3) / 4) * GfxFormatBlockBytes(format);
    return width * GfxFormatBlockBytes(format);
}

std::uint32_t GfxFormatRows(GfxFormat format, std::uint32_t height)
{
    return GfxFormatIsCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
}

std::uint64_t GfxFormatLevelSize(GfxFormat format, std::uint32_t width, std::uint32_t height)
{
    // Widened before the multiplication so that large levels do not overflow 32 bits. A 256x256
    // Dxt1 level is 512 * 64 = 32768 bytes.
    return static_cast<std::uint64_t>(GfxFormatPitch(format, width)) * GfxFormatRows(format, height);
}

std::uint32_t GfxFullMipCount(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t levels = 1;
    // The longer side decides: 256x64 gives 9 levels. Odd sizes round down, so 5 goes to 2 and 1,
    // three levels; a size of 0 gives one.
    for (std::uint32_t size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

std::uint32_t GfxFvfStride(std::uint32_t fvf)
{
    constexpr std::uint32_t known = GfxFvf::Xyz | GfxFvf::XyzRhw | GfxFvf::Normal | GfxFvf::Diffuse |
                                    GfxFvf::Specular | GfxFvf::TexCountMask;
    // An unknown bit could stand for bytes not counted here, so the format is refused instead of
    // given a wrong stride.
    if ((fvf & ~known) != 0)
        return 0;
    const bool xyz = (fvf & GfxFvf::Xyz) != 0;
    const bool rhw = (fvf & GfxFvf::XyzRhw) != 0;
    const std::uint32_t texCount = (fvf & GfxFvf::TexCountMask) >> GfxFvf::TexCountShift;
    // One position kind; pre-transformed vertices carry no normal; two texture pairs at most.
    if (xyz == rhw || (rhw && (fvf & GfxFvf::Normal)) || texCount > 2)
        return 0;
    // Three floats, or four with rhw. Mesh adds up to 12 + 12 + 4 + 4 + 2 * 8 = 48, ScreenQuad to
    // 16 + 4 + 8 = 28.
    std::uint32_t stride = xyz ? 12 : 16;
    if (fvf & GfxFvf::Normal)
        stride += 12;
    if (fvf & GfxFvf::Diffuse)
        stride += 4;
    if (fvf & GfxFvf::Specular)
        stride += 4;
    return stride + texCount * 8;
}

std::uint32_t GfxPrimitiveVertexCount(GfxPrimitive type, std::uint32_t primitiveCount)
{
    // Without this, a strip or fan of no primitives would still ask for one or two vertices.
    if (primitiveCount == 0)
        return 0;
    switch (type) {
    case GfxPrimitive::PointList:
        return primitiveCount;
    case GfxPrimitive::LineList:
        return primitiveCount * 2;
    case GfxPrimitive::LineStrip:
        return primitiveCount + 1;
    case GfxPrimitive::TriangleList:
        return primitiveCount * 3;
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan:
        return primitiveCount + 2;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

bool GfxDisplayFormatPairValid(GfxFormat display, GfxFormat backBuffer, bool windowed)
{
    // Unknown is accepted as a back buffer only here, where it means the desktop format; full
    // screen must name one.
    if (windowed)
        return display == GfxFormat::X8R8G8B8 &&
               (backBuffer == GfxFormat::X8R8G8B8 || backBuffer == GfxFormat::A8R8G8B8 ||
                backBuffer == GfxFormat::Unknown);
    switch (display) {
    case GfxFormat::X8R8G8B8:
        return backBuffer == GfxFormat::X8R8G8B8 || backBuffer == GfxFormat::A8R8G8B8;
    case GfxFormat::X1R5G5B5:
        return backBuffer == GfxFormat::X1R5G5B5 || backBuffer == GfxFormat::A1R5G5B5;
    case GfxFormat::R5G6B5:
        return backBuffer == GfxFormat::R5G6B5;
    default:
        return false;
    }
}

}  // namespace Platform
