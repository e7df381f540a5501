/*
 * Turns the bytes of an image file into a filled texture with its mip levels. The entry point at
 * the end checks its arguments and sends DDS data to LoadDds, other data to LoadDecoded.
 * LoadDecoded unpacks the file, and CreateFromPixels shrinks that image level by level with
 * HalveBox; LoadDds takes the levels as stored. Both paths write through FillLevel and hand the
 * texture to the caller only once every level is filled.
 */
#include "Platform/TextureLoader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Gfx/BmpFile.h"
#include "Platform/Gfx/DdsFile.h"
#include "Platform/Gfx/JpegFile.h"
#include "Platform/Gfx/PngFile.h"
#include "Platform/Gfx/TgaFile.h"

namespace Platform {

namespace {

// The next mip level: each pixel the mean of the (up to) four below it.
DecodedImage HalveBox(const DecodedImage& source)
{
    DecodedImage half;
    // A side of 1 stays 1 while the other goes on halving: 8x2 gives 4x1, then 2x1, then 1x1.
    half.width = std::max(1u, source.width / 2);
    half.height = std::max(1u, source.height / 2);
    half.bytes.resize(static_cast<std::size_t>(half.width) * half.height * 4);
    for (std::uint32_t y = 0; y < half.height; ++y) {
        // The clamp repeats the only row of a source one pixel high. With an odd height above 1
        // the last row is left out: 5 rows give 2, made of rows 0 to 3.
        const std::uint32_t y0 = std::min(2 * y, source.height - 1), y1 = std::min(2 * y + 1, source.height - 1);
        for (std::uint32_t x = 0; x < half.width; ++x) {
            const std::uint32_t x0 = std::min(2 * x, source.width - 1), x1 = std::min(2 * x + 1, source.width - 1);
            const std::size_t target = (static_cast<std::size_t>(y) * half.width + x) * 4;
            for (std::uint32_t c = 0; c < 4; ++c) {
                auto at = [&](std::uint32_t sx, std::uint32_t sy) {
                    return static_cast<unsigned>(source.bytes[(static_cast<std::size_t>(sy) * source.width + sx) * 4 + c]);
                };
                // Adding 2 before the division rounds to the nearest: 1, 2, 2 and 2 sum to 7, and
                // 9 / 4 gives 2 where 7 / 4 would give 1.
                const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                half.bytes[target + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Copies `rows` rows of `rowBytes` from tightly packed source rows into a locked level.
HResult FillLevel(GfxTexture& texture, std::uint32_t level, const std::uint8_t* source, std::uint32_t rowBytes,
                  std::uint32_t rows)
{
    GfxLockedRect locked;
    const HResult hr = texture.LockRect(level, &locked, nullptr, 0);
    // A lock that succeeds but gives no memory must count as a failure too, or the copy would
    // write through null.
    if (Failed(hr) || !locked.bits)
        return Failed(hr) ? hr : HR_FAIL;
    auto* destination = static_cast<std::uint8_t*>(locked.bits);
    // The texture's pitch can be larger than rowBytes, so each row is copied to its own start.
    for (std::size_t row = 0; row < rows; ++row)
        std::memcpy(destination + row * static_cast<std::size_t>(locked.pitch), source + row * rowBytes, rowBytes);
    return texture.UnlockRect(level);
}

HResult CreateFromPixels(GfxDevice& device, DecodedImage pixels, GfxFormat format, GfxPool pool,
                         std::shared_ptr<GfxTexture>* texture)
{
    const std::uint32_t levels = GfxFullMipCount(pixels.width, pixels.height);
    std::shared_ptr<GfxTexture> made;
    HResult hr = device.CreateTexture(pixels.width, pixels.height, levels, 0, format, pool, &made);
    if (Failed(hr))
        return hr;
    // Each level is halved from the one before, not from the full image, so the levels must be
    // filled in order.
    for (std::uint32_t level = 0; level < levels; ++level) {
        if (level > 0)
            pixels = HalveBox(pixels);
        hr = FillLevel(*made, level, pixels.bytes.data(), pixels.width * 4, pixels.height);
        if (Failed(hr))
            return hr;
    }
    *texture = std::move(made);
    return HR_OK;
}

// The formats that are decoded, each told by its first bytes; TGA, which has no signature, last.
struct DecodedFormat {
    bool (*is)(const std::uint8_t* data, std::size_t size);
    bool (*read)(const std::uint8_t* data, std::size_t size, DecodedImage& image);
};
constexpr DecodedFormat kDecodedFormats[] = {
    {IsPngFile, ReadPngFile}, {IsJpegFile, ReadJpegFile}, {IsBmpFile, ReadBmpFile}, {IsTgaFile, ReadTgaFile}};

HResult LoadDecoded(GfxDevice& device, const std::uint8_t* data, std::uint32_t size, GfxPool pool,
                    std::shared_ptr<GfxTexture>* texture)
{
    for (const DecodedFormat& format : kDecodedFormats) {
        if (!format.is(data, size))
            continue;
        DecodedImage image;
        // The first format that knows the bytes decides: when its decoder fails, the others are
        // not tried.
        if (!format.read(data, size, image))
            return HR_GFX_INVALID_DATA;
        const GfxFormat texel = image.alpha ? GfxFormat::A8R8G8B8 : GfxFormat::X8R8G8B8;
        return CreateFromPixels(device, std::move(image), texel, pool, texture);
    }
    return HR_GFX_INVALID_DATA;
}

HResult LoadDds(GfxDevice& device, const std::uint8_t* data, std::uint32_t size, GfxPool pool,
                std::shared_ptr<GfxTexture>* texture)
{
    DdsImage image;
    if (!ReadDdsFile(data, size, image))
        return HR_GFX_INVALID_DATA;
    const auto levels = static_cast<std::uint32_t>(image.levels.size());
    std::shared_ptr<GfxTexture> made;
    HResult hr = device.CreateTexture(image.width, image.height, levels, 0, image.format, pool, &made);
    if (Failed(hr))
        return hr;
    std::vector<std::uint8_t> widened;
    for (std::uint32_t level = 0; level < levels; ++level) {
        const DdsLevel& l = image.levels[level];
        const std::uint8_t* source = data + l.offset;
        // The file holds three bytes a pixel here and the texture four; the added byte is 0xFF,
        // opaque if read as alpha. The buffer is reused by the next level, so source is good for
        // this level only.
        if (image.rgb24) {
            widened.resize(static_cast<std::size_t>(l.width) * l.height * 4);
            for (std::size_t p = 0, n = static_cast<std::size_t>(l.width) * l.height; p < n; ++p) {
                std::memcpy(&widened[p * 4], source + p * 3, 3);
                widened[p * 4 + 3] = 0xFF;
            }
            source = widened.data();
        }
        // Pitch and rows come from the format, as a compressed format stores blocks of pixels
        // rather than single rows.
        hr = FillLevel(*made, level, source, GfxFormatPitch(image.format, l.width),
                       GfxFormatRows(image.format, l.height));
        if (Failed(hr))
            return hr;
    }
    *texture = std::move(made);
    return HR_OK;
}

}  // namespace

HResult GfxCreateTextureFromFileInMemory(GfxDevice* device, const void* data, std::uint32_t size, GfxPool pool,
                                         std::shared_ptr<GfxTexture>* texture)
{
    if (!texture)
        return HR_GFX_INVALID_CALL;
    // Cleared before the other checks, so that no early return leaves an older texture with the
    // caller.
    texture->reset();
    if (!device || !data || size == 0)
        return HR_GFX_INVALID_CALL;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (IsDdsFile(bytes, size))
        return LoadDds(*device, bytes, size, pool, texture);
    return LoadDecoded(*device, bytes, size, pool, texture);
}

}  // namespace Platform
