// The vocabulary of effect files: the device states a pass may assign and the names of their
// values, as the state syntax of Direct3D 9 effect files spells them. Names compare without
// regard to letter case, like the effect compiler they stand in for.
#pragma once

#include <cstdint>
#include <string_view>

namespace Platform {

// Which of the device's state tables an assignment goes to.
enum class EffectStateKind : std::uint8_t {
    Render,       // SetRenderState
    Stage,        // SetTextureStageState, indexed by stage
    Sampler,      // SetSamplerState, indexed by sampler
    Texture,      // SetTexture of a stage from a texture parameter
    PixelShader,  // the pass's glsl block, or none
};

// How the value of a state is written.
enum class EffectValueType : std::uint8_t {
    Bool,            // true, false, 1, 0
    Number,          // a decimal or 0x hexadecimal 32-bit value (colours, masks, references)
    Fraction,        // a decimal such as -0.25, kept as the bits of its float
    Blend,           // SrcAlpha, InvSrcAlpha, One, ...
    BlendOp,         // Add, Subtract, ...
    Cull,            // None, CW, CCW
    Compare,         // Less, LessEqual, Always, ...
    TextureOp,       // Disable, Modulate, SelectArg1, ...
    TextureArg,      // Texture, Diffuse, Current, ... with "| Complement" and "| AlphaReplicate"
    Filter,          // None, Point, Linear, Anisotropic
    Address,         // Wrap, Mirror, Clamp, Border
    MaterialSource,  // Material, Color1, Color2
    FillMode,        // Point, Wireframe, Solid
    ShadeMode,       // Flat, Gouraud
    TextureRef,      // <parameter>
    ShaderRef,       // a glsl block name, or null
};

struct EffectStateInfo {
    const char* name;
    EffectStateKind kind;
    std::uint32_t state;  // the state's number in its table (unused for Texture and PixelShader)
    EffectValueType type;
};

// The state of that name, or null when effect files know no such state.
const EffectStateInfo* FindEffectState(std::string_view name);

// The value of one name (or "|"-joined part of a TextureArg) of a value type; false when the
// type has no such name. Bool, Number and Fraction values are numbers and are parsed by the caller.
bool FindEffectValueName(EffectValueType type, std::string_view name, std::uint32_t& value);

}  // namespace Platform
