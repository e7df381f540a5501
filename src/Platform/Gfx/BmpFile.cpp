/*
 * Vets a BMP image held in memory before its pixels are decoded. ReadBmpFile empties the result,
 * then checks the signature, headers, pixel layout, dimensions and row extent in that order, since
 * later checks use fields the earlier ones read or bounded. Only data that passes them all reaches
 * DecodeWithStb.
 */
#include "Platform/Gfx/BmpFile.h"

#include <cstdlib>
#include <cstring>

#include "Platform/Gfx/StbDecode.h"

namespace Platform {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the OS/2 header: 16-bit sizes, no compression
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;

struct BmpHeader {
    std::uint64_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, bits = 0, compression = kCompressionNone;
};

std::uint32_t Le16(const std::uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

std::uint32_t Le32(const std::uint8_t* bytes)
{
    // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
    // would overflow a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
}

bool IsKnownInfoSize(std::uint32_t size)
{
    return size == kCoreHeaderSize || size == 40 || size == 56 || size == 108 || size == 124;
}

// False when the data is too short for the headers or the info header is of an unknown size.
bool ParseHeader(const std::uint8_t* data, std::size_t size, BmpHeader& h)
{
    // The four extra bytes hold the info header's size, which decides how much more must be
    // present.
    if (size < kFileHeaderSize + 4)
        return false;
    h.pixelOffset = Le32(data + 10);
    h.infoSize = Le32(data + 14);
    if (!IsKnownInfoSize(h.infoSize) || size < kFileHeaderSize + h.infoSize)
        return false;
    const std::uint8_t* info = data + kFileHeaderSize;
    if (h.infoSize == kCoreHeaderSize) {
        h.width = Le16(info + 4);
        h.height = Le16(info + 6);
        h.planes = Le16(info + 8);
        h.bits = Le16(info + 10);
        return true;
    }
    h.width = static_cast<std::int32_t>(Le32(info + 4));
    // The sign must survive the widening: 0xFFFFFFFE is a height of -2, meaning two rows stored
    // top first.
    h.height = static_cast<std::int32_t>(Le32(info + 8));
    h.planes = Le16(info + 12);
    h.bits = Le16(info + 14);
    h.compression = Le32(info + 16);
    return true;
}

bool IsSupported(const BmpHeader& h)
{
    const bool depthKnown = h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    // Accepting only uncompressed pixels lets RowsFit work out a row's length from width and depth
    // alone.
    const bool layoutKnown = h.compression == kCompressionNone ||
                             (h.compression == kCompressionBitFields && (h.bits == 16 || h.bits == 32));
    return h.planes == 1 && depthKnown && layoutKnown;
}

// Whether every row, each padded to four bytes, lies within the data after the pixel offset.
bool RowsFit(const BmpHeader& h, std::size_t size)
{
    // A width of 5 at 24 bits is 120 bits, and (120 + 31) / 32 * 4 gives 16 bytes for 15 bytes of
    // pixels.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(h.height));
    // The offset is compared with the size before the subtraction, which would otherwise wrap
    // around.
    return h.pixelOffset >= kFileHeaderSize + h.infoSize && h.pixelOffset <= size &&
           rowBytes * rows <= size - h.pixelOffset;
}

}  // namespace

bool IsBmpFile(const std::uint8_t* data, std::size_t size)
{
    return data && size >= 2 && std::memcmp(data, "BM", 2) == 0;
}

bool ReadBmpFile(const std::uint8_t* data, std::size_t size, DecodedImage& image)
{
    image = DecodedImage();
    BmpHeader header;
    if (!IsBmpFile(data, size) || !ParseHeader(data, size, header) || !IsSupported(header) || header.width <= 0 ||
        !FitsImageBudget(header.width, std::llabs(header.height)) || !RowsFit(header, size))
        return false;
    return DecodeWithStb(data, size, image);
}

}  // namespace Platform
