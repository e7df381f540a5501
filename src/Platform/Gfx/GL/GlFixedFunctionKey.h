// Platform-internal: the fixed-function state keys. A key holds exactly what changes the code of
// a generated program (which lights of which kind, which colour sources, which texture stage
// operations on which arguments, which alpha test); the values (matrices, colours, positions,
// reference values) stay uniforms. Keys are made from the uniform groups, so they are made again
// only when a group changed, and equal states give equal bytes: what a state does not use is zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Platform/Gfx/GL/GlFixedFunction.h"

namespace Platform {

// ============================================================================================
// GlVertexKey: what shapes the vertex program.
// ============================================================================================
struct GlVertexKey {
    std::uint8_t pretransformed = 0;
    std::uint8_t lighting = 0;
    std::uint8_t hasNormal = 0;
    std::uint8_t lightCount = 0;
    std::uint32_t directionalLights = 0;  // bit i: the i-th enabled light is directional, else a point light
    std::uint8_t diffuseSource = 0;       // 0 material, 1 vertex diffuse, 2 vertex specular
    std::uint8_t ambientSource = 0;
    std::uint8_t specularSource = 0;
    std::uint8_t emissiveSource = 0;
    std::uint8_t specular = 0;
    std::uint8_t localViewer = 0;
    std::uint8_t normalizeNormals = 0;
    std::uint8_t unused = 0;

    static GlVertexKey From(const GlVertexUniforms& vertex, const GlLightUniforms& light);
    bool operator==(const GlVertexKey&) const = default;
};

// ============================================================================================
// GlPixelKey: what shapes the texture stage cascade, the specular add and the alpha test.
// ============================================================================================
struct GlStageKey {
    std::uint8_t colorOp = 0;
    std::uint8_t colorArg0 = 0;  // arguments with their modifiers; 0 where the operation ignores one
    std::uint8_t colorArg1 = 0;
    std::uint8_t colorArg2 = 0;
    std::uint8_t alphaOp = 0;  // 0: the alpha of the colour result (dot product)
    std::uint8_t alphaArg0 = 0;
    std::uint8_t alphaArg1 = 0;
    std::uint8_t alphaArg2 = 0;
    std::uint8_t texCoordIndex = 0;  // 0 or 1, where the stage samples
    std::uint8_t texture = 0;        // 0 reads nothing, 1 samples, 2 reads a missing texture (white)
    bool operator==(const GlStageKey&) const = default;
};

struct GlPixelKey {
    std::array<GlStageKey, kGfxMaxTextureStages> stages{};
    std::uint8_t stageCount = 0;  // the stages before the first disabled one
    std::uint8_t specularAdd = 0;
    std::uint8_t alphaFunc = 0;  // the compare of the alpha test; 0 without a test
    std::uint8_t usesTextureFactor = 0;

    static GlPixelKey From(const GlPixelUniforms& pixel);
    bool operator==(const GlPixelKey&) const = default;
};

// A program of the cache: the two keys, or the vertex key alone beside a pixel shader.
struct GlProgramKey {
    GlVertexKey vertex;
    GlPixelKey pixel;
    bool operator==(const GlProgramKey&) const = default;
};

static_assert(std::has_unique_object_representations_v<GlVertexKey>, "keys are hashed by their bytes");
static_assert(std::has_unique_object_representations_v<GlPixelKey>, "keys are hashed by their bytes");
static_assert(std::has_unique_object_representations_v<GlProgramKey>, "keys are hashed by their bytes");

// FNV-1a over a key's bytes.
struct GlKeyHash {
    template <class Key>
    std::size_t operator()(const Key& key) const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t i = 0; i < sizeof(Key); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return static_cast<std::size_t>(hash);
    }
};

// Whether a stage operation reads argument 0, 1 or 2.
bool GlOpReadsArg(std::uint32_t op, int arg);

}  // namespace Platform
