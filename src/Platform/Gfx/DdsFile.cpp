/*
 * Turns a DDS header into a texture format and a table of byte ranges, one per mip level, without
 * copying or decoding pixels. ReadDdsFile checks the signature, header size, image kind and side
 * lengths, lets FormatOf map the pixel format, then lays the levels out from the largest down,
 * each starting where the one before ends. Whenever it returns false, the image is back in its
 * default state.
 */
#include "Platform/Gfx/DdsFile.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

constexpr std::size_t kHeaderEnd = 128;  // "DDS " and the 124-byte header
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kFlagMipMapCount = 0x20000;
constexpr std::uint32_t kPixelAlpha = 0x1;
constexpr std::uint32_t kPixelFourCC = 0x4;
constexpr std::uint32_t kPixelRgb = 0x40;
constexpr std::uint32_t kCaps2CubeOrVolume = 0x200 | 0x200000;
// Larger images are refused rather than trusted: level sizes then fit 32 bits.
constexpr std::uint32_t kMaxSide = 16384;

// Builds the value from the highest byte down, so the file's little-endian order holds on any host
// and the address needs no alignment: bytes 7C 00 00 00 give 124. The caller must have checked the
// size.
std::uint32_t Field(const std::uint8_t* bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

struct PixelFormat {
    std::uint32_t flags, fourCC, bits, r, g, b, a;
};

// The texture format of a pixel format, or Unknown; `rgb24` for 24-bit B, G, R files.
GfxFormat FormatOf(const PixelFormat& pf, bool& rgb24)
{
    rgb24 = false;
    if (pf.flags & kPixelFourCC) {
        for (GfxFormat f : {GfxFormat::Dxt1, GfxFormat::Dxt3, GfxFormat::Dxt5}) {
            if (pf.fourCC == static_cast<std::uint32_t>(f))
                return f;
        }
        return GfxFormat::Unknown;
    }
    if (!(pf.flags & kPixelRgb))
        return GfxFormat::Unknown;
    const bool alpha = (pf.flags & kPixelAlpha) != 0;
    struct Layout {
        std::uint32_t bits, r, g, b, a;
        GfxFormat withAlpha, withoutAlpha;
    };
    static constexpr Layout kLayouts[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, GfxFormat::A8R8G8B8, GfxFormat::X8R8G8B8},
        {16, 0xF800, 0x7E0, 0x1F, 0, GfxFormat::R5G6B5, GfxFormat::R5G6B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, GfxFormat::A1R5G5B5, GfxFormat::X1R5G5B5},
        {16, 0xF00, 0xF0, 0xF, 0xF000, GfxFormat::A4R4G4B4, GfxFormat::Unknown},
    };
    for (const Layout& l : kLayouts) {
        // The alpha mask is compared only when the file claims alpha. A 16-bit file with masks
        // F00, F0 and F but no alpha flag matches the last row and yields Unknown, so it is
        // refused.
        if (pf.bits == l.bits && pf.r == l.r && pf.g == l.g && pf.b == l.b && (!alpha || pf.a == l.a))
            return alpha && l.a ? l.withAlpha : l.withoutAlpha;
    }
    if (pf.bits == 24 && pf.r == 0xFF0000 && pf.g == 0xFF00 && pf.b == 0xFF) {
        rgb24 = true;
        return GfxFormat::X8R8G8B8;
    }
    return GfxFormat::Unknown;
}

}  // namespace

bool IsDdsFile(const void* data, std::size_t size)
{
    return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

bool ReadDdsFile(const void* data, std::size_t size, DdsImage& image)
{
    image = DdsImage();
    if (!IsDdsFile(data, size) || size < kHeaderEnd)
        return false;
    const auto* h = static_cast<const std::uint8_t*>(data) + 4;
    if (Field(h, 0) != kHeaderSize || (Field(h, 108) & kCaps2CubeOrVolume))
        return false;
    const std::uint32_t height = Field(h, 8), width = Field(h, 12);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    const PixelFormat pf{Field(h, 76), Field(h, 80), Field(h, 84), Field(h, 88),
                         Field(h, 92), Field(h, 96), Field(h, 100)};
    image.format = FormatOf(pf, image.rgb24);
    if (image.format == GfxFormat::Unknown)
        return false;
    image.width = width;
    image.height = height;

    std::uint32_t count = (Field(h, 4) & kFlagMipMapCount) ? Field(h, 24) : 1;
    // A count of 0 becomes 1, and one beyond the full chain is cut to it.
    count = std::clamp(count, 1u, GfxFullMipCount(width, height));
    std::size_t offset = kHeaderEnd;
    for (std::uint32_t level = 0; level < count; ++level) {
        DdsLevel l;
        // The shorter side stops at 1 while the other goes on halving: level 7 of a 256 x 64 image
        // is 2 x 1.
        l.width = std::max(1u, width >> level);
        l.height = std::max(1u, height >> level);
        l.offset = offset;
        l.size = image.rgb24 ? static_cast<std::size_t>(l.width) * l.height * 3
                             : static_cast<std::size_t>(GfxFormatLevelSize(image.format, l.width, l.height));
        // The subtraction cannot wrap: offset starts at 128, which size is known to reach, and
        // grows only after a level has fitted.
        if (l.size > size - offset) {
            image = DdsImage();
            return false;
        }
        offset += l.size;
        image.levels.push_back(l);
    }
    return true;
}

}  // namespace Platform
