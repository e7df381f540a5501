/*
 * Reads the renderer's render target back and turns it into a PPM, header first and then one
 * converted row at a time. A shot takes two calls in order: KeepPictureForFrameShot ahead of a
 * present, then WriteFrameShot after it. Both look the device up afresh, so nothing is held
 * between frames.
 */
#include "Game/FrameShot.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/FileWriter.h"
#include "Platform/Gfx.h"
#include "Render/PRender.h"

namespace {
using Platform::GfxFormat;

struct SPRgb {
    std::uint8_t r, g, b;
};
// Rows go to the file straight from memory, so padding in the struct would shift every pixel after
// the first.
static_assert(sizeof(SPRgb) == 3, "a PPM pixel is three bytes");

bool Readable(GfxFormat format)
{
    return format == GfxFormat::X8R8G8B8 || format == GfxFormat::A8R8G8B8 || format == GfxFormat::R5G6B5;
}

// A pixel of the row in either readable format, bytes in memory order.
SPRgb PixelAt(const std::uint8_t* row, std::uint32_t x, GfxFormat format)
{
    if (format != GfxFormat::R5G6B5) {
        const std::uint8_t* bgra = row + x * 4;
        return {bgra[2], bgra[1], bgra[0]};
    }
    const unsigned value = row[x * 2] | (row[x * 2 + 1] << 8);
    // Integer scaling to 0 to 255 that keeps full at full: 31 of 31 gives 255, 16 of 31 gives 4080
    // / 31 = 131.
    const auto widen = [](unsigned bits, unsigned most) { return static_cast<std::uint8_t>(bits * 255 / most); };
    return {widen(value >> 11, 31), widen((value >> 5) & 63, 63), widen(value & 31, 31)};
}

HResult AppendPicture(Platform::GfxSurface& target, CPFileWriter& file)
{
    Platform::GfxSurfaceDesc desc;
    // Both refusals come before the lock, so this return leaves nothing to unlock.
    if (Failed(target.GetDesc(&desc)) || !Readable(desc.format))
        return HR_FAIL;
    Platform::GfxLockedRect locked;
    if (Failed(target.LockRect(&locked, nullptr, Platform::GfxLock::ReadOnly)))
        return HR_FAIL;
    const std::string header = "P6\n" + std::to_string(desc.width) + " " + std::to_string(desc.height) + "\n255\n";
    file.Write(header.data(), static_cast<int>(header.size()));
    std::vector<SPRgb> line(desc.width);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        // Rows start pitch bytes apart, which can be more than a row's pixels take up.
        const auto* row = static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::size_t>(y) * locked.pitch;
        for (std::uint32_t x = 0; x < desc.width; ++x)
            line[x] = PixelAt(row, x, desc.format);
        file.Write(line.data(), static_cast<int>(line.size() * sizeof(SPRgb)));
    }
    target.UnlockRect();
    return HR_OK;
}

Platform::GfxDevice* RendererDevice() { return CPRender::Instance ? CPRender::Instance->GetDevice() : nullptr; }
}  // namespace

HResult WriteFrameShot(const std::string& path)
{
    Platform::GfxDevice* device = RendererDevice();
    std::shared_ptr<Platform::GfxSurface> target;
    if (!device || Failed(device->GetRenderTarget(0, &target)) || !target)
        return HR_FAIL;
    CPFileWriter file(path, false);
    if (Failed(AppendPicture(*target, file)))
        return HR_FAIL;
    return file.Save();
}

void KeepPictureForFrameShot()
{
    if (Platform::GfxDevice* device = RendererDevice())
        device->KeepNextPresentedPicture();
}
