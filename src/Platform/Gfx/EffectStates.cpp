/*
 * Maps the words of an effect file to device numbers through two constant tables. FindEffectState
 * gives the row of a state, whose kind tells which group of device states it belongs to and whose
 * type tells how its value is written. For types whose values are words, that type then goes to
 * FindEffectValueName together with the word, so the state has to be looked up first. Both
 * functions search from the top, ignore letter case and change no shared state.
 */
#include "Platform/Gfx/EffectStates.h"

#include "Platform/GfxTypes.h"

namespace Platform {

namespace {

// Folds only A to Z, so the result does not depend on the locale, and bytes outside ASCII must
// match exactly. Lengths are compared first, so a prefix does not match: "Src" is not "SrcBlend".
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Scoped enumerators do not convert to integers by themselves; this makes them fit the
// std::uint32_t fields of the tables, at compile time.
template <class E>
constexpr std::uint32_t N(E value) { return static_cast<std::uint32_t>(value); }

using K = EffectStateKind;
using V = EffectValueType;
using RS = GfxRenderState;
using SS = GfxStageState;
using SM = GfxSamplerState;

// One row per state that an effect may set; a name without a row is an "unknown state" error in
// the parser. The kind also decides whether the parser accepts an index in brackets: Render and
// PixelShader rows take none. The type must suit what the device expects: Number stores the
// integer as written, while Fraction, used by MipMapLodBias, stores the bits of a float. Texture
// and PixelShader have state number 0 because their kind alone identifies them.
constexpr EffectStateInfo kStates[] = {
    {"ZEnable", K::Render, N(RS::ZEnable), V::Bool},
    {"FillMode", K::Render, N(RS::FillMode), V::FillMode},
    {"ShadeMode", K::Render, N(RS::ShadeMode), V::ShadeMode},
    {"ZWriteEnable", K::Render, N(RS::ZWriteEnable), V::Bool},
    {"AlphaTestEnable", K::Render, N(RS::AlphaTestEnable), V::Bool},
    {"SrcBlend", K::Render, N(RS::SrcBlend), V::Blend},
    {"DestBlend", K::Render, N(RS::DestBlend), V::Blend},
    {"CullMode", K::Render, N(RS::CullMode), V::Cull},
    {"ZFunc", K::Render, N(RS::ZFunc), V::Compare},
    {"AlphaRef", K::Render, N(RS::AlphaRef), V::Number},
    {"AlphaFunc", K::Render, N(RS::AlphaFunc), V::Compare},
    {"DitherEnable", K::Render, N(RS::DitherEnable), V::Bool},
    {"AlphaBlendEnable", K::Render, N(RS::AlphaBlendEnable), V::Bool},
    {"FogEnable", K::Render, N(RS::FogEnable), V::Bool},
    {"SpecularEnable", K::Render, N(RS::SpecularEnable), V::Bool},
    {"TextureFactor", K::Render, N(RS::TextureFactor), V::Number},
    {"Clipping", K::Render, N(RS::Clipping), V::Bool},
    {"Lighting", K::Render, N(RS::Lighting), V::Bool},
    {"Ambient", K::Render, N(RS::Ambient), V::Number},
    {"ColorVertex", K::Render, N(RS::ColorVertex), V::Bool},
    {"NormalizeNormals", K::Render, N(RS::NormalizeNormals), V::Bool},
    {"DiffuseMaterialSource", K::Render, N(RS::DiffuseMaterialSource), V::MaterialSource},
    {"SpecularMaterialSource", K::Render, N(RS::SpecularMaterialSource), V::MaterialSource},
    {"AmbientMaterialSource", K::Render, N(RS::AmbientMaterialSource), V::MaterialSource},
    {"EmissiveMaterialSource", K::Render, N(RS::EmissiveMaterialSource), V::MaterialSource},
    {"ColorWriteEnable", K::Render, N(RS::ColorWriteEnable), V::Number},
    {"BlendOp", K::Render, N(RS::BlendOp), V::BlendOp},

    {"ColorOp", K::Stage, N(SS::ColorOp), V::TextureOp},
    {"ColorArg0", K::Stage, N(SS::ColorArg0), V::TextureArg},
    {"ColorArg1", K::Stage, N(SS::ColorArg1), V::TextureArg},
    {"ColorArg2", K::Stage, N(SS::ColorArg2), V::TextureArg},
    {"AlphaOp", K::Stage, N(SS::AlphaOp), V::TextureOp},
    {"AlphaArg0", K::Stage, N(SS::AlphaArg0), V::TextureArg},
    {"AlphaArg1", K::Stage, N(SS::AlphaArg1), V::TextureArg},
    {"AlphaArg2", K::Stage, N(SS::AlphaArg2), V::TextureArg},
    {"ResultArg", K::Stage, N(SS::ResultArg), V::TextureArg},
    {"TexCoordIndex", K::Stage, N(SS::TexCoordIndex), V::Number},

    {"AddressU", K::Sampler, N(SM::AddressU), V::Address},
    {"AddressV", K::Sampler, N(SM::AddressV), V::Address},
    {"AddressW", K::Sampler, N(SM::AddressW), V::Address},
    {"BorderColor", K::Sampler, N(SM::BorderColor), V::Number},
    {"MagFilter", K::Sampler, N(SM::MagFilter), V::Filter},
    {"MinFilter", K::Sampler, N(SM::MinFilter), V::Filter},
    {"MipFilter", K::Sampler, N(SM::MipFilter), V::Filter},
    {"MipMapLodBias", K::Sampler, N(SM::MipMapLodBias), V::Fraction},
    {"MaxMipLevel", K::Sampler, N(SM::MaxMipLevel), V::Number},
    {"MaxAnisotropy", K::Sampler, N(SM::MaxAnisotropy), V::Number},

    {"Texture", K::Texture, 0, V::TextureRef},
    {"PixelShader", K::PixelShader, 0, V::ShaderRef},
};

// The type is part of the key, not only the name, because the same word can stand for different
// numbers under different states.
struct ValueName {
    V type;
    const char* name;
    std::uint32_t value;
};

// Words repeat across types: Add is both a BlendOp and a TextureOp, None a Cull and a Filter,
// Point a Filter and a FillMode. Within one type a name must be unique, since a second row with it
// would never be reached. Bool, Number, Fraction and the two reference types have no rows, as the
// parser reads those values itself. TextureArg is the one type whose words the parser can join
// with a bar, so Complement and AlphaReplicate are listed beside the arguments they modify.
constexpr ValueName kValueNames[] = {
    {V::Blend, "Zero", N(GfxBlend::Zero)},
    {V::Blend, "One", N(GfxBlend::One)},
    {V::Blend, "SrcColor", N(GfxBlend::SrcColor)},
    {V::Blend, "InvSrcColor", N(GfxBlend::InvSrcColor)},
    {V::Blend, "SrcAlpha", N(GfxBlend::SrcAlpha)},
    {V::Blend, "InvSrcAlpha", N(GfxBlend::InvSrcAlpha)},
    {V::Blend, "DestAlpha", N(GfxBlend::DestAlpha)},
    {V::Blend, "InvDestAlpha", N(GfxBlend::InvDestAlpha)},
    {V::Blend, "DestColor", N(GfxBlend::DestColor)},
    {V::Blend, "InvDestColor", N(GfxBlend::InvDestColor)},
    {V::Blend, "SrcAlphaSat", N(GfxBlend::SrcAlphaSat)},

    {V::BlendOp, "Add", N(GfxBlendOp::Add)},
    {V::BlendOp, "Subtract", N(GfxBlendOp::Subtract)},
    {V::BlendOp, "RevSubtract", N(GfxBlendOp::RevSubtract)},
    {V::BlendOp, "Min", N(GfxBlendOp::Min)},
    {V::BlendOp, "Max", N(GfxBlendOp::Max)},

    {V::Cull, "None", N(GfxCull::None)},
    {V::Cull, "CW", N(GfxCull::CW)},
    {V::Cull, "CCW", N(GfxCull::CCW)},

    {V::Compare, "Never", N(GfxCompare::Never)},
    {V::Compare, "Less", N(GfxCompare::Less)},
    {V::Compare, "Equal", N(GfxCompare::Equal)},
    {V::Compare, "LessEqual", N(GfxCompare::LessEqual)},
    {V::Compare, "Greater", N(GfxCompare::Greater)},
    {V::Compare, "NotEqual", N(GfxCompare::NotEqual)},
    {V::Compare, "GreaterEqual", N(GfxCompare::GreaterEqual)},
    {V::Compare, "Always", N(GfxCompare::Always)},

    {V::TextureOp, "Disable", N(GfxTextureOp::Disable)},
    {V::TextureOp, "SelectArg1", N(GfxTextureOp::SelectArg1)},
    {V::TextureOp, "SelectArg2", N(GfxTextureOp::SelectArg2)},
    {V::TextureOp, "Modulate", N(GfxTextureOp::Modulate)},
    {V::TextureOp, "Modulate2x", N(GfxTextureOp::Modulate2x)},
    {V::TextureOp, "Modulate4x", N(GfxTextureOp::Modulate4x)},
    {V::TextureOp, "Add", N(GfxTextureOp::Add)},
    {V::TextureOp, "AddSigned", N(GfxTextureOp::AddSigned)},
    {V::TextureOp, "AddSigned2x", N(GfxTextureOp::AddSigned2x)},
    {V::TextureOp, "Subtract", N(GfxTextureOp::Subtract)},
    {V::TextureOp, "AddSmooth", N(GfxTextureOp::AddSmooth)},
    {V::TextureOp, "BlendDiffuseAlpha", N(GfxTextureOp::BlendDiffuseAlpha)},
    {V::TextureOp, "BlendTextureAlpha", N(GfxTextureOp::BlendTextureAlpha)},
    {V::TextureOp, "BlendFactorAlpha", N(GfxTextureOp::BlendFactorAlpha)},
    {V::TextureOp, "BlendTextureAlphaPM", N(GfxTextureOp::BlendTextureAlphaPM)},
    {V::TextureOp, "BlendCurrentAlpha", N(GfxTextureOp::BlendCurrentAlpha)},
    {V::TextureOp, "ModulateAlpha_AddColor", N(GfxTextureOp::ModulateAlphaAddColor)},
    {V::TextureOp, "ModulateColor_AddAlpha", N(GfxTextureOp::ModulateColorAddAlpha)},
    {V::TextureOp, "ModulateInvAlpha_AddColor", N(GfxTextureOp::ModulateInvAlphaAddColor)},
    {V::TextureOp, "ModulateInvColor_AddAlpha", N(GfxTextureOp::ModulateInvColorAddAlpha)},
    {V::TextureOp, "DotProduct3", N(GfxTextureOp::DotProduct3)},
    {V::TextureOp, "MultiplyAdd", N(GfxTextureOp::MultiplyAdd)},
    {V::TextureOp, "Lerp", N(GfxTextureOp::Lerp)},

    {V::TextureArg, "Diffuse", GfxTextureArg::Diffuse},
    {V::TextureArg, "Current", GfxTextureArg::Current},
    {V::TextureArg, "Texture", GfxTextureArg::Texture},
    {V::TextureArg, "TFactor", GfxTextureArg::TFactor},
    {V::TextureArg, "Specular", GfxTextureArg::Specular},
    {V::TextureArg, "Complement", GfxTextureArg::Complement},
    {V::TextureArg, "AlphaReplicate", GfxTextureArg::AlphaReplicate},

    {V::Filter, "None", N(GfxTextureFilter::None)},
    {V::Filter, "Point", N(GfxTextureFilter::Point)},
    {V::Filter, "Linear", N(GfxTextureFilter::Linear)},
    {V::Filter, "Anisotropic", N(GfxTextureFilter::Anisotropic)},

    {V::Address, "Wrap", N(GfxTextureAddress::Wrap)},
    {V::Address, "Mirror", N(GfxTextureAddress::Mirror)},
    {V::Address, "Clamp", N(GfxTextureAddress::Clamp)},
    {V::Address, "Border", N(GfxTextureAddress::Border)},

    {V::MaterialSource, "Material", N(GfxMaterialSource::Material)},
    {V::MaterialSource, "Color1", N(GfxMaterialSource::Color1)},
    {V::MaterialSource, "Color2", N(GfxMaterialSource::Color2)},

    {V::FillMode, "Point", 1},
    {V::FillMode, "Wireframe", 2},
    {V::FillMode, "Solid", 3},

    {V::ShadeMode, "Flat", 1},
    {V::ShadeMode, "Gouraud", 2},
};

}  // namespace

// Returns a pointer into the constant table, so it stays valid for the whole run and must not be
// freed. An unknown name gives null, which the caller has to test before it reads the kind or
// type.
const EffectStateInfo* FindEffectState(std::string_view name)
{
    for (const EffectStateInfo& info : kStates) {
        if (SameName(info.name, name))
            return &info;
    }
    return nullptr;
}

// Looks only at rows of the given type: "Solid" is found for FillMode but not for ShadeMode. On
// failure the value is left as it was, so the result must be checked before it is used. A type
// without rows fails for every name.
bool FindEffectValueName(EffectValueType type, std::string_view name, std::uint32_t& value)
{
    for (const ValueName& entry : kValueNames) {
        if (entry.type == type && SameName(entry.name, name)) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

}  // namespace Platform
