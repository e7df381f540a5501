/*
 * Gives a state block the values a Direct3D 9 device starts with. SetDefaults passes the raw state
 * arrays to helpers that zero them and then write the defaults, and goes on to reset the
 * transforms, lights, material, vertex format and shader constants. The arrays are indexed by
 * state number and hold plain 32-bit words, so float states are stored as bit patterns. The
 * viewport is the one member that SetDefaults leaves as it was.
 */
#include "Platform/Gfx/GfxStateBlock.h"

#include <bit>

namespace Platform {
namespace {
// Keeps the bits of the float, not its numeric value: 1.0f is stored as 0x3F800000, where a plain
// cast would store 1. Whoever reads a float state has to turn the bits back in the same way.
std::uint32_t FloatBits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The numbers are Direct3D's own render state numbers. autoDepthStencil decides state 7 alone:
// without a depth buffer the depth test starts off, while ZWRITEENABLE is 1 either way.
void SetRenderDefaults(std::array<std::uint32_t, kGfxRenderStateCount>& states, bool autoDepthStencil)
{
    // Must come before the writes. It clears what an earlier use of the block left behind, so a
    // state with no line below, such as alpha blending (27) or fog (28), starts at 0, which is
    // off.
    states.fill(0);
    // The index isn't checked, so each number used here must be below kGfxRenderStateCount; the
    // highest is 209.
    const auto set = [&states](std::uint32_t state, std::uint32_t value) { states[state] = value; };
    set(7, autoDepthStencil ? 1 : 0);                           // ZENABLE
    set(8, 3);                                                  // FILLMODE solid
    set(9, 2);                                                  // SHADEMODE gouraud
    set(14, 1);                                                 // ZWRITEENABLE
    set(16, 1);                                                 // LASTPIXEL
    set(19, static_cast<std::uint32_t>(GfxBlend::One));         // SRCBLEND
    set(20, static_cast<std::uint32_t>(GfxBlend::Zero));        // DESTBLEND
    set(22, static_cast<std::uint32_t>(GfxCull::CCW));          // CULLMODE
    set(23, static_cast<std::uint32_t>(GfxCompare::LessEqual)); // ZFUNC
    set(25, static_cast<std::uint32_t>(GfxCompare::Always));    // ALPHAFUNC
    set(36, FloatBits(0.0f));                                   // FOGSTART
    set(37, FloatBits(1.0f));                                   // FOGEND
    set(38, FloatBits(1.0f));                                   // FOGDENSITY
    set(53, 1);                                                 // STENCILFAIL keep
    set(54, 1);                                                 // STENCILZFAIL keep
    set(55, 1);                                                 // STENCILPASS keep
    set(56, static_cast<std::uint32_t>(GfxCompare::Always));    // STENCILFUNC
    set(58, 0xFFFFFFFFu);                                       // STENCILMASK
    set(59, 0xFFFFFFFFu);                                       // STENCILWRITEMASK
    set(60, 0xFFFFFFFFu);                                       // TEXTUREFACTOR
    set(136, 1);                                                // CLIPPING
    set(137, 1);                                                // LIGHTING
    set(141, 1);                                                // COLORVERTEX
    set(142, 1);                                                // LOCALVIEWER
    set(145, static_cast<std::uint32_t>(GfxMaterialSource::Color1));  // DIFFUSEMATERIALSOURCE
    set(146, static_cast<std::uint32_t>(GfxMaterialSource::Color2));  // SPECULARMATERIALSOURCE
    set(154, FloatBits(1.0f));                                  // POINTSIZE
    set(155, FloatBits(1.0f));                                  // POINTSIZE_MIN
    set(158, FloatBits(1.0f));                                  // POINTSCALE_A
    set(161, 1);                                                // MULTISAMPLEANTIALIAS
    set(162, 0xFFFFFFFFu);                                      // MULTISAMPLEMASK
    set(166, FloatBits(64.0f));                                 // POINTSIZE_MAX
    set(168, 0xF);                                              // COLORWRITEENABLE
    set(171, static_cast<std::uint32_t>(GfxBlendOp::Add));      // BLENDOP
    set(186, 1);                                                // CCW_STENCILFAIL keep
    set(187, 1);                                                // CCW_STENCILZFAIL keep
    set(188, 1);                                                // CCW_STENCILPASS keep
    set(189, static_cast<std::uint32_t>(GfxCompare::Always));   // CCW_STENCILFUNC
    set(190, 0xF);                                              // COLORWRITEENABLE1
    set(191, 0xF);                                              // COLORWRITEENABLE2
    set(192, 0xF);                                              // COLORWRITEENABLE3
    set(193, 0xFFFFFFFFu);                                      // BLENDFACTOR
    set(207, static_cast<std::uint32_t>(GfxBlend::One));        // SRCBLENDALPHA
    set(208, static_cast<std::uint32_t>(GfxBlend::Zero));       // DESTBLENDALPHA
    set(209, static_cast<std::uint32_t>(GfxBlendOp::Add));      // BLENDOPALPHA
}

// Stage 0 alone starts active. Its colour is the texture times Current, which in the first stage
// means the diffuse colour, and its alpha is the texture's. Later stages start at Disable, which
// ends the chain of stages there. TexCoordIndex is the stage's own number, so stage 2 reads
// coordinate set 2.
void SetStageDefaults(std::array<std::uint32_t, kGfxStageStateCount>& states, std::uint32_t stage)
{
    // Stage states that aren't named below stay at 0.
    states.fill(0);
    const auto set = [&states](GfxStageState state, std::uint32_t value) {
        states[static_cast<std::uint32_t>(state)] = value;
    };
    // Affects the two operations only; the arguments are the same for all stages, so a stage that
    // is switched on later already has them.
    const bool first = stage == 0;
    set(GfxStageState::ColorOp, static_cast<std::uint32_t>(first ? GfxTextureOp::Modulate : GfxTextureOp::Disable));
    set(GfxStageState::AlphaOp, static_cast<std::uint32_t>(first ? GfxTextureOp::SelectArg1 : GfxTextureOp::Disable));
    set(GfxStageState::ColorArg1, GfxTextureArg::Texture);
    set(GfxStageState::ColorArg2, GfxTextureArg::Current);
    set(GfxStageState::AlphaArg1, GfxTextureArg::Texture);
    set(GfxStageState::AlphaArg2, GfxTextureArg::Current);
    set(GfxStageState::TexCoordIndex, stage);
    set(GfxStageState::ColorArg0, GfxTextureArg::Current);
    set(GfxStageState::AlphaArg0, GfxTextureArg::Current);
    set(GfxStageState::ResultArg, GfxTextureArg::Current);
}

// Takes no index, because all samplers start alike: wrapped coordinates, point sampling and no
// mipmapping.
void SetSamplerDefaults(std::array<std::uint32_t, kGfxSamplerStateCount>& states)
{
    // Not enough by itself: Direct3D counts its address modes from 1, so a sampler left all zero
    // would have no valid one.
    states.fill(0);
    const auto set = [&states](GfxSamplerState state, std::uint32_t value) {
        states[static_cast<std::uint32_t>(state)] = value;
    };
    set(GfxSamplerState::AddressU, static_cast<std::uint32_t>(GfxTextureAddress::Wrap));
    set(GfxSamplerState::AddressV, static_cast<std::uint32_t>(GfxTextureAddress::Wrap));
    set(GfxSamplerState::AddressW, static_cast<std::uint32_t>(GfxTextureAddress::Wrap));
    set(GfxSamplerState::MagFilter, static_cast<std::uint32_t>(GfxTextureFilter::Point));
    set(GfxSamplerState::MinFilter, static_cast<std::uint32_t>(GfxTextureFilter::Point));
    set(GfxSamplerState::MipFilter, static_cast<std::uint32_t>(GfxTextureFilter::None));
    set(GfxSamplerState::MaxAnisotropy, 1);
}
}  // namespace

// Shared by SetDefaults, which copies it into every slot, and by other code through the header.
GfxLight GfxDefaultLight()
{
    // Members that aren't assigned below keep what GfxLight itself starts them with.
    GfxLight light;
    light.type = GfxLightType::Directional;
    // The fourth component, alpha, is 0 and not 1, as in Direct3D's own default light.
    light.diffuse = {1, 1, 1, 0};
    light.direction = {0, 0, 1};
    return light;
}

// Works in place and can be called again on a used block; apart from the viewport, nothing of the
// earlier state survives.
void GfxStateBlock::SetDefaults(bool autoDepthStencil)
{
    SetRenderDefaults(renderStates, autoDepthStencil);
    // Stages and samplers are both counted by kGfxMaxTextureStages, so one loop serves both
    // arrays.
    for (std::uint32_t stage = 0; stage < kGfxMaxTextureStages; ++stage) {
        SetStageDefaults(stageStates[stage], stage);
        SetSamplerDefaults(samplerStates[stage]);
    }
    // With three identity matrices, positions pass through the transforms unchanged.
    world = MatrixIdentity();
    view = MatrixIdentity();
    projection = MatrixIdentity();
    // Each slot gets a complete light but is switched off on the next line, so a slot that is
    // enabled before its light is set still has usable values.
    lights.fill(GfxDefaultLight());
    lightEnabled.fill(false);
    material = {};
    fvf = 0;
    // The array is flat, four floats to a constant, so constant 2 starts at element 8.
    pixelShaderConstants.fill(0.0f);
}

}  // namespace Platform
