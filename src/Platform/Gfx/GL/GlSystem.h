// GlBackend, the real graphics backend, and GlSystem, its system object: format checks, the
// display modes of the first display, caps and device creation on OpenGL 3.3 core. The system
// keeps the context it tried GL with for its first device.
#pragma once

#include <memory>

#include "Platform/Gfx.h"

namespace Platform {

class GlContext;

class GlBackend final : public GfxBackend {
public:
    // Null without OpenGL 3.3.
    std::unique_ptr<GfxSystem> CreateSystem() override;
};

class GlSystem final : public GfxSystem {
public:
    // Null without OpenGL 3.3.
    static std::unique_ptr<GlSystem> Create();

    HResult CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed) override;
    HResult GetDeviceCaps(GfxCaps* caps) override;
    std::uint32_t GetAdapterModeCount(GfxFormat format) override;
    HResult EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode) override;
    HResult CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                         std::unique_ptr<GfxDevice>* device) override;

private:
    GlSystem() = default;

    std::shared_ptr<GlContext> m_spareContext;
    GfxCaps m_caps;
};

}  // namespace Platform
