// The effect-file parser: turns the text of an effect file into its texture parameters, its
// techniques with their passes of device-state assignments, and its glsl blocks.
//
//   texture tex0;
//   technique Main {
//       pass P0 {
//           AlphaBlendEnable = true;  SrcBlend = SrcAlpha;  DestBlend = InvSrcAlpha;
//           Texture[0] = <tex0>;      ColorOp[0] = Modulate;
//           PixelShader = glow;       // optional: a glsl block of this file, or null
//       }
//   }
//   glsl glow { ... GLSL fragment code ... }
//
// Comments are // and /* */. Names of states and values ignore letter case; names of textures,
// techniques and glsl blocks do not. Any byte sequence is safe to parse: the parser never reads
// past the given size, does not recurse and stops at the first error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Gfx/EffectStates.h"
#include "Platform/GfxTypes.h"

namespace Platform {

// The value of a PixelShader assignment that removes the shader.
constexpr std::uint32_t kEffectNoShader = 0xFFFFFFFFu;

// One "State[index] = value;" of a pass, resolved to the device's numbers.
struct EffectAssignment {
    EffectStateKind kind = EffectStateKind::Render;
    std::uint32_t state = 0;  // render, stage or sampler state number
    std::uint32_t index = 0;  // the stage or sampler; 0 for render states and the shader
    std::uint32_t value = 0;  // the state value; a texture parameter or glsl block index
};

struct EffectPassSource {
    std::string name;
    std::vector<EffectAssignment> assignments;  // in file order; a later one wins
};

struct EffectTechniqueSource {
    std::string name;
    std::vector<EffectPassSource> passes;
};

struct EffectShaderSource {
    std::string name;
    std::string code;  // the text between the block's braces
};

struct EffectSource {
    std::vector<std::string> textures;  // texture parameters in declaration order
    std::vector<EffectTechniqueSource> techniques;
    std::vector<EffectShaderSource> shaders;
};

// Parses the text. On failure `effect` is left empty and `error` says what and on which line
// ("line 7: unknown state 'ZWrite'"). An effect needs at least one technique; stage and sampler
// indices run below kGfxMaxTextureStages.
bool ParseEffect(const char* data, std::size_t size, EffectSource& effect, std::string& error);

}  // namespace Platform
