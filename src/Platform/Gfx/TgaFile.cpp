/*
 * Recognises a TGA file by whether its header makes sense, then decodes it. IsTgaFile parses and
 * judges the header; ReadTgaFile repeats that test, adds the pixel budget and the least possible
 * file size, and passes the whole file to DecodeWithStb only when all of them hold.
 */
#include "Platform/Gfx/TgaFile.h"

#include "Platform/Gfx/StbDecode.h"

namespace Platform {

namespace {

constexpr std::size_t kHeaderSize = 18;
// An RLE packet stores its pixel count less one in seven bits, so it covers 128 pixels at most.
constexpr std::uint64_t kRlePacketPixels = 128;

struct TgaHeader {
    std::uint32_t idLength, mapType, imageType, mapFirst, mapLength, mapBits, width, height, pixelBits;

    // Types 9, 10 and 11 are the RLE forms of 1, 2 and 3. Higher numbers also pass here, but
    // IsPlausible refuses them because they are no known kind.
    bool Rle() const { return imageType >= 9; }
    bool Mapped() const { return imageType == 1 || imageType == 9; }
    bool Grey() const { return imageType == 3 || imageType == 11; }
    bool TrueColour() const { return imageType == 2 || imageType == 10; }
};

// Low byte first: 0x20, 0x03 gives 32 + 768 = 800.
std::uint32_t Le16(const std::uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// Reads up to byte 16, so the caller must have checked the size against kHeaderSize.
TgaHeader ParseHeader(const std::uint8_t* h)
{
    return {h[0], h[1], h[2], Le16(h + 3), Le16(h + 5), h[7], Le16(h + 12), Le16(h + 14), h[16]};
}

bool IsColourDepth(std::uint32_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

bool IsPlausible(const TgaHeader& h)
{
    if (h.width == 0 || h.height == 0)
        return false;
    if (h.Mapped())
        return h.mapType == 1 && h.mapFirst == 0 && h.mapLength > 0 && IsColourDepth(h.mapBits) &&
               (h.pixelBits == 8 || h.pixelBits == 16);
    if (h.mapType != 0)
        return false;
    return (h.TrueColour() && IsColourDepth(h.pixelBits)) || (h.Grey() && (h.pixelBits == 8 || h.pixelBits == 16));
}

// The fewest bytes the file must have for its header, map and pixels.
std::uint64_t LeastFileSize(const TgaHeader& h)
{
    const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
    // Rounds up to whole bytes, so 15 bits take two.
    const std::uint64_t pixelBytes = (h.pixelBits + 7) / 8;
    const std::uint64_t mapBytes = h.Mapped() ? std::uint64_t{h.mapLength} * ((h.mapBits + 7) / 8) : 0;
    // The best case for RLE is full packets of one repeated pixel: 300 pixels of 24 bits need 3
    // packets of 1 + 3 bytes, 12 in all.
    const std::uint64_t pixelData = h.Rle() ? (pixels + kRlePacketPixels - 1) / kRlePacketPixels * (1 + pixelBytes)
                                            : pixels * pixelBytes;
    return kHeaderSize + h.idLength + mapBytes + pixelData;
}

}  // namespace

bool IsTgaFile(const std::uint8_t* data, std::size_t size)
{
    return data && size >= kHeaderSize && IsPlausible(ParseHeader(data));
}

bool ReadTgaFile(const std::uint8_t* data, std::size_t size, DecodedImage& image)
{
    image = DecodedImage();
    if (!IsTgaFile(data, size))
        return false;
    const TgaHeader header = ParseHeader(data);
    if (!FitsImageBudget(header.width, header.height) || LeastFileSize(header) > size)
        return false;
    return DecodeWithStb(data, size, image);
}

}  // namespace Platform
