/*
 * Boils the uniform groups down to the keys that generated programs are cached and written by.
 * Both conversions start from a zeroed key and fill in what the state uses, so states that differ
 * in ignored settings get the same bytes and share a program. The vertex side stops early for
 * pre-transformed or unlit vertices; the pixel side walks the texture stages up to the first
 * disabled one and reduces each through StageKey. GlOpReadsArg tells which arguments an operation
 * reads, and the shader writer asks it too, so key and generated code agree.
 */
#include "Platform/Gfx/GL/GlFixedFunctionKey.h"

namespace Platform {
namespace {
constexpr std::uint32_t kArgMask = 0x3F;  // the argument and its two modifiers
// Drops the modifier bits: 0x12 & 0x0F gives 2.
constexpr std::uint32_t kWhichMask = 0x0F;
constexpr std::uint8_t kNoTexture = 0, kSampled = 1, kMissingTexture = 2;

std::uint32_t Which(std::uint32_t arg) { return arg & kWhichMask; }

// The arguments an operation reads, with their modifiers; zero where it reads none.
void KeepReadArgs(std::uint32_t op, std::int32_t arg0, std::int32_t arg1, std::int32_t arg2, std::uint8_t& out0,
                  std::uint8_t& out1, std::uint8_t& out2)
{
    out0 = GlOpReadsArg(op, 0) ? static_cast<std::uint8_t>(static_cast<std::uint32_t>(arg0) & kArgMask) : 0;
    out1 = GlOpReadsArg(op, 1) ? static_cast<std::uint8_t>(static_cast<std::uint32_t>(arg1) & kArgMask) : 0;
    out2 = GlOpReadsArg(op, 2) ? static_cast<std::uint8_t>(static_cast<std::uint32_t>(arg2) & kArgMask) : 0;
}

// Whether an operation reads an argument of that kind.
bool ReadsKind(std::uint32_t op, const std::uint8_t (&args)[3], std::uint32_t which)
{
    // GlOpReadsArg is asked first because an ignored argument is stored as 0 and could be mistaken
    // for a real argument of kind 0.
    for (int i = 0; i < 3; ++i)
        if (GlOpReadsArg(op, i) && Which(args[i]) == which)
            return true;
    return false;
}

// These operations take the texture's alpha as blend weight without naming the texture in an
// argument, so checking the arguments alone would miss them.
bool BlendsTextureAlpha(std::uint32_t op)
{
    return op == static_cast<std::uint32_t>(GfxTextureOp::BlendTextureAlpha) ||
           op == static_cast<std::uint32_t>(GfxTextureOp::BlendTextureAlphaPM);
}

// usesFactor is set but never cleared, so the caller passes one flag through all stages and learns
// whether any of them needs the factor.
GlStageKey StageKey(const GlPixelUniforms& pixel, std::size_t s, std::uint8_t& usesFactor)
{
    GlStageKey key;
    const auto colorOp = static_cast<std::uint32_t>(pixel.colorOp[s]);
    const auto alphaOp = static_cast<std::uint32_t>(pixel.alphaOp[s]);
    key.colorOp = static_cast<std::uint8_t>(colorOp);
    KeepReadArgs(colorOp, pixel.colorArg0[s], pixel.colorArg1[s], pixel.colorArg2[s], key.colorArg0, key.colorArg1,
                 key.colorArg2);
    const auto dot3 = static_cast<std::uint32_t>(GfxTextureOp::DotProduct3);
    const auto disable = static_cast<std::uint32_t>(GfxTextureOp::Disable);
    if (colorOp == dot3) {
        // The dot product fills all four channels, so the stage's own alpha operation and
        // arguments are left out of the key.
        key.alphaOp = 0;
    } else if (alphaOp == disable) {
        key.alphaOp = static_cast<std::uint8_t>(disable);
    } else {
        key.alphaOp = static_cast<std::uint8_t>(alphaOp);
        KeepReadArgs(alphaOp, pixel.alphaArg0[s], pixel.alphaArg1[s], pixel.alphaArg2[s], key.alphaArg0,
                     key.alphaArg1, key.alphaArg2);
    }
    const std::uint8_t colorArgs[3] = {key.colorArg0, key.colorArg1, key.colorArg2};
    const std::uint8_t alphaArgs[3] = {key.alphaArg0, key.alphaArg1, key.alphaArg2};
    // Neither the dot product's 0 nor Disable reads an argument; both become 0 here, for which
    // GlOpReadsArg answers false.
    const std::uint32_t alphaReads = key.alphaOp > disable ? key.alphaOp : 0;
    const bool readsTexture = ReadsKind(colorOp, colorArgs, GfxTextureArg::Texture) ||
                              ReadsKind(alphaReads, alphaArgs, GfxTextureArg::Texture) ||
                              BlendsTextureAlpha(colorOp) || BlendsTextureAlpha(alphaReads);
    if (readsTexture) {
        key.texture = pixel.hasTexture[s] != 0 ? kSampled : kMissingTexture;
        // A missing texture is never sampled, so its coordinate index must not split the key.
        key.texCoordIndex = key.texture == kSampled ? static_cast<std::uint8_t>(pixel.texCoordIndex[s]) : 0;
    } else {
        key.texture = kNoTexture;
    }
    // This operation uses the factor's alpha as weight even when no argument names the factor.
    const auto factorAlpha = static_cast<std::uint32_t>(GfxTextureOp::BlendFactorAlpha);
    if (ReadsKind(colorOp, colorArgs, GfxTextureArg::TFactor) || ReadsKind(alphaReads, alphaArgs, GfxTextureArg::TFactor) ||
        colorOp == factorAlpha || alphaReads == factorAlpha)
        usesFactor = 1;
    return key;
}
}  // namespace

bool GlOpReadsArg(std::uint32_t op, int arg)
{
    switch (static_cast<GfxTextureOp>(op)) {
    case GfxTextureOp::SelectArg1:
        return arg == 1;
    case GfxTextureOp::SelectArg2:
        return arg == 2;
    case GfxTextureOp::MultiplyAdd:
    case GfxTextureOp::Lerp:
        return true;
    case GfxTextureOp::Modulate:
    case GfxTextureOp::Modulate2x:
    case GfxTextureOp::Modulate4x:
    case GfxTextureOp::Add:
    case GfxTextureOp::AddSigned:
    case GfxTextureOp::AddSigned2x:
    case GfxTextureOp::Subtract:
    case GfxTextureOp::AddSmooth:
    case GfxTextureOp::BlendDiffuseAlpha:
    case GfxTextureOp::BlendTextureAlpha:
    case GfxTextureOp::BlendFactorAlpha:
    case GfxTextureOp::BlendTextureAlphaPM:
    case GfxTextureOp::BlendCurrentAlpha:
    case GfxTextureOp::ModulateAlphaAddColor:
    case GfxTextureOp::ModulateColorAddAlpha:
    case GfxTextureOp::ModulateInvAlphaAddColor:
    case GfxTextureOp::ModulateInvColorAddAlpha:
    case GfxTextureOp::DotProduct3:
        return arg != 0;
    default:  // disabled and unknown operations pass the current colour on
        return false;
    }
}

GlVertexKey GlVertexKey::From(const GlVertexUniforms& vertex, const GlLightUniforms& light)
{
    GlVertexKey key;
    key.pretransformed = vertex.pretransformed != 0;
    // These vertices pass their colours through, so leftover light or normal settings must not
    // make further keys.
    if (key.pretransformed || light.lighting == 0)
        return key;
    key.lighting = 1;
    key.hasNormal = vertex.hasNormal != 0;
    key.lightCount = static_cast<std::uint8_t>(light.lightCount);
    // With lights 0 and 2 directional and light 1 a point light the mask is 1 | 4 = 5. The shift
    // needs indices below 32.
    for (std::int32_t i = 0; i < light.lightCount; ++i)
        if (light.lightPosition[i][3] == 0.0f)
            key.directionalLights |= 1u << i;
    key.diffuseSource = static_cast<std::uint8_t>(light.diffuseSource);
    key.ambientSource = static_cast<std::uint8_t>(light.ambientSource);
    key.emissiveSource = static_cast<std::uint8_t>(light.emissiveSource);
    key.specular = light.specularEnable != 0;
    if (key.specular) {
        key.specularSource = static_cast<std::uint8_t>(light.specularSource);
        key.localViewer = light.localViewer != 0;
    }
    // Without a normal there is nothing to normalize, so the setting is dropped.
    key.normalizeNormals = key.hasNormal && light.normalizeNormals != 0;
    return key;
}

GlPixelKey GlPixelKey::From(const GlPixelUniforms& pixel)
{
    GlPixelKey key;
    const auto disable = static_cast<std::int32_t>(GfxTextureOp::Disable);
    // Modulate, Disable, Add gives a stageCount of 1: the third stage is never reached and its
    // entry stays zero.
    for (std::size_t s = 0; s < kGfxMaxTextureStages && pixel.colorOp[s] != disable; ++s) {
        key.stages[s] = StageKey(pixel, s, key.usesTextureFactor);
        key.stageCount = static_cast<std::uint8_t>(s + 1);
    }
    key.specularAdd = pixel.specularAdd != 0;
    const auto always = static_cast<std::int32_t>(GfxCompare::Always);
    // Always rejects no pixel, so it leaves alphaFunc at 0 and shares the key of a state without a
    // test; so do values outside the enum's range.
    if (pixel.alphaTest != 0 && pixel.alphaFunc >= static_cast<std::int32_t>(GfxCompare::Never) &&
        pixel.alphaFunc < always)
        key.alphaFunc = static_cast<std::uint8_t>(pixel.alphaFunc);
    return key;
}

}  // namespace Platform
