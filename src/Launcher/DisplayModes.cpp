/*
 * Lists the screen sizes by settling on one full-screen format, then asking the graphics layer for
 * each mode in it and keeping those that are large enough. The graphics system exists only during
 * the call.
 */
#include "Launcher/DisplayModes.h"

#include <memory>

#include "Platform/Gfx.h"

using Platform::GfxFormat;

namespace {
constexpr std::uint32_t kMinimumWidth = 1024;
constexpr std::uint32_t kMinimumHeight = 768;
constexpr int kBitsPerPixel = 32;

// The first 32-bit format the display takes full screen; A8R8G8B8 when neither passes.
GfxFormat FullScreenFormat(Platform::GfxSystem& system)
{
    for (GfxFormat format : {GfxFormat::A8R8G8B8, GfxFormat::X8R8G8B8}) {
        if (Succeeded(system.CheckDeviceType(format, format, false)))
            return format;
    }
    // The caller can still enumerate with this format; a count of 0 then simply leaves the list
    // empty.
    return GfxFormat::A8R8G8B8;
}
}  // namespace

void FillDisplayModes(std::vector<SPDisplayMode>& modes)
{
    modes.clear();
    const std::unique_ptr<Platform::GfxSystem> system = Platform::GfxCreateSystem();
    if (!system)
        return;
    const GfxFormat format = FullScreenFormat(*system);
    const std::uint32_t count = system->GetAdapterModeCount(format);
    for (std::uint32_t index = 0; index < count; ++index) {
        Platform::GfxDisplayMode found;
        if (Failed(system->EnumAdapterModes(format, index, &found)) || found.width < kMinimumWidth ||
            found.height < kMinimumHeight)
            continue;
        const SPDisplayMode mode{static_cast<int>(found.height), static_cast<int>(found.width), kBitsPerPixel};
        // Only the last kept mode is compared, which relies on equal sizes being listed together:
        // 1024 x 768 at 60 and then 75 Hz gives one entry.
        if (modes.empty() || modes.back() != mode)
            modes.push_back(mode);
    }
}
