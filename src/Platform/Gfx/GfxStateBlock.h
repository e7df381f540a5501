// Platform-internal: every state value a device holds, with Direct3D 9's defaults. The device
// core owns one; backends read it when they draw and the recording device copies it per draw.
#pragma once

#include <array>
#include <cstdint>

#include "Platform/GfxTypes.h"
#include "Platform/Math.h"

namespace Platform {

struct GfxStateBlock {
    std::array<std::uint32_t, kGfxRenderStateCount> renderStates{};
    std::array<std::array<std::uint32_t, kGfxStageStateCount>, kGfxMaxTextureStages> stageStates{};
    std::array<std::array<std::uint32_t, kGfxSamplerStateCount>, kGfxMaxTextureStages> samplerStates{};
    SPMatrix world;
    SPMatrix view;
    SPMatrix projection;
    std::array<GfxLight, kGfxMaxLights> lights{};
    std::array<bool, kGfxMaxLights> lightEnabled{};
    GfxMaterial material;
    std::uint32_t fvf = 0;
    GfxViewport viewport;
    std::array<float, kGfxMaxPixelShaderConstants * 4> pixelShaderConstants{};

    // Direct3D 9's state after device creation or Reset; Z is on when there is a depth buffer.
    void SetDefaults(bool autoDepthStencil);

    std::uint32_t Render(GfxRenderState state) const { return renderStates[static_cast<std::uint32_t>(state)]; }
    std::uint32_t Stage(std::uint32_t stage, GfxStageState state) const
    {
        return stageStates[stage][static_cast<std::uint32_t>(state)];
    }
    std::uint32_t Sampler(std::uint32_t sampler, GfxSamplerState state) const
    {
        return samplerStates[sampler][static_cast<std::uint32_t>(state)];
    }
};

// The light a slot holds before SetLight: white, directional, pointing along +z.
GfxLight GfxDefaultLight();

}  // namespace Platform
