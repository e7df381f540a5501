/*
 * Proves that GL works by creating a context, then answers caps and display mode queries and
 * builds devices. Create stores the caps and keeps its context as a spare; the first CreateDevice
 * to get past its argument checks takes that spare, and later ones create their own. Mode queries
 * go to SDL afresh on each call and use the same filter and sort, so an index below the count fits
 * the enumeration while the display's modes stay the same.
 */
#include "Platform/Gfx/GL/GlSystem.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "Platform/Gfx/GL/GlContext.h"
#include "Platform/Gfx/GL/GlDevice.h"

namespace Platform {
namespace {
// The display modes of the first display in a format's depth, smallest first.
std::vector<GfxDisplayMode> DisplayModes(GfxFormat format)
{
    std::vector<GfxDisplayMode> modes;
    const std::uint32_t wantedBytes = GfxFormatBlockBytes(format);
    if (wantedBytes == 0)
        return modes;
    // SDL returns a negative number on failure; the loop then doesn't run and the list stays
    // empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        // Depths are sorted into two sizes: 15 and 16 bits count as 2 bytes, 24 and 32 bits as 4.
        // A format whose block size is neither 2 nor 4 therefore gets no modes.
        const std::uint32_t bytes = SDL_BITSPERPIXEL(mode.format) > 16 ? 4 : 2;
        if (bytes != wantedBytes)
            continue;
        modes.push_back({static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                         static_cast<std::uint32_t>(mode.refresh_rate), format});
    }
    std::sort(modes.begin(), modes.end(), [](const GfxDisplayMode& a, const GfxDisplayMode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.refreshRate < b.refreshRate;
    });
    return modes;
}
}  // namespace

std::unique_ptr<GfxSystem> GlBackend::CreateSystem() { return GlSystem::Create(); }

std::unique_ptr<GlSystem> GlSystem::Create()
{
    std::shared_ptr<GlContext> context;
    if (Failed(GlContext::Create(&context)))
        return nullptr;
    // The constructor is private, so std::make_unique can't reach it.
    std::unique_ptr<GlSystem> system(new GlSystem);
    // Must come before the move on the next line, which leaves context empty.
    system->m_caps = GlDevice::CapsFor(*context);
    system->m_spareContext = std::move(context);
    return system;
}

HResult GlSystem::CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed)
{
    return GfxDisplayFormatPairValid(display, backBuffer, windowed) ? HR_OK : HR_GFX_NOT_AVAILABLE;
}

HResult GlSystem::GetDeviceCaps(GfxCaps* caps)
{
    if (caps == nullptr)
        return HR_GFX_INVALID_CALL;
    *caps = m_caps;
    return HR_OK;
}

std::uint32_t GlSystem::GetAdapterModeCount(GfxFormat format)
{
    return static_cast<std::uint32_t>(DisplayModes(format).size());
}

HResult GlSystem::EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode)
{
    const std::vector<GfxDisplayMode> modes = DisplayModes(format);
    if (mode == nullptr || index >= modes.size())
        return HR_GFX_INVALID_CALL;
    *mode = modes[index];
    return HR_OK;
}

HResult GlSystem::CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                               std::unique_ptr<GfxDevice>* device)
{
    if (device == nullptr || params == nullptr)
        return HR_GFX_INVALID_CALL;
    // Empties the caller's pointer before the remaining checks, so those failures leave it null. A
    // device it already held is destroyed here, before the new one is made.
    device->reset();
    constexpr std::uint32_t processing = GfxBehaviour::HardwareVertexProcessing | GfxBehaviour::SoftwareVertexProcessing;
    // Exactly one of the two processing flags must be set: neither and both are refused alike.
    if ((behaviourFlags & processing) == 0 || (behaviourFlags & processing) == processing)
        return HR_GFX_INVALID_CALL;
    // The move leaves m_spareContext null, so the spare serves once. It is used up even if
    // Initialize fails below, and a further call then creates a new context.
    std::shared_ptr<GlContext> context = std::move(m_spareContext);
    if (!context && Failed(GlContext::Create(&context)))
        return HR_GFX_NOT_AVAILABLE;
    auto made = std::make_unique<GlDevice>(std::move(context), m_caps);
    const HResult hr = made->Initialize(params);
    if (Failed(hr))
        return hr;
    *device = std::move(made);
    return HR_OK;
}

}  // namespace Platform
