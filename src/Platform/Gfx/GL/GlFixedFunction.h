// Platform-internal: the general shader program that reproduces Direct3D 9's fixed-function
// pipeline for any state, chosen by uniforms (transform, per-vertex lighting with up to 30 point
// and directional lights and the material, four texture stages, specular add, alpha test), the
// pixel stage around a pixel shader, and the linked programs with their uniforms. Draws use the
// programs generated per state (GlShaderWriter.h); the general one is their fall-back. The device
// fills the three uniform groups; a program sends a group only when its version changed since the
// program last had it, and within a group only the uniforms whose values changed (a uniform a
// program does not have is skipped).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "Platform/GfxTypes.h"

namespace Platform {

class GlStateCache;

// Vertex attribute locations of the programs.
namespace GlAttribute {
enum : GLuint { Position, Normal, Diffuse, Specular, Tex0, Tex1 };
}  // namespace GlAttribute

// Transform and vertex-format uniforms (per draw).
struct GlVertexUniforms {
    float worldView[16] = {};
    float projection[16] = {};
    float normalMatrix[9] = {};
    float screenToNdc[4] = {};  // pre-transformed vertices: ndc = xy * scale + offset
    float pixelOffset[2] = {};  // half a pixel in ndc, so that pixel centres fall as in Direct3D
    std::int32_t pretransformed = 0;
    std::int32_t hasNormal = 0;
};

// Lighting uniforms: the material, its colour sources and the enabled lights in view space.
struct GlLightUniforms {
    std::int32_t lighting = 0;
    std::int32_t diffuseSource = 0;  // 0 material, 1 vertex diffuse, 2 vertex specular
    std::int32_t ambientSource = 0;
    std::int32_t specularSource = 0;
    std::int32_t emissiveSource = 0;
    std::int32_t specularEnable = 0;
    std::int32_t localViewer = 0;
    std::int32_t normalizeNormals = 0;
    std::int32_t lightCount = 0;
    float materialDiffuse[4] = {};
    float materialAmbient[4] = {};
    float materialSpecular[4] = {};
    float materialEmissive[4] = {};
    float materialPower = 0;
    float globalAmbient[4] = {};
    float lightPosition[kGfxMaxLights][4] = {};  // w: 1 point light, 0 directional
    float lightDirection[kGfxMaxLights][4] = {};  // towards a directional light
    float lightDiffuse[kGfxMaxLights][4] = {};
    float lightSpecular[kGfxMaxLights][4] = {};
    float lightAmbient[kGfxMaxLights][4] = {};
    float lightAttenuation[kGfxMaxLights][4] = {};  // attenuation 0, 1, 2 and range
};

// Pixel uniforms: the texture stages, specular add, alpha test and pixel shader constants.
struct GlPixelUniforms {
    std::int32_t colorOp[kGfxMaxTextureStages] = {};
    std::int32_t colorArg0[kGfxMaxTextureStages] = {};
    std::int32_t colorArg1[kGfxMaxTextureStages] = {};
    std::int32_t colorArg2[kGfxMaxTextureStages] = {};
    std::int32_t alphaOp[kGfxMaxTextureStages] = {};
    std::int32_t alphaArg0[kGfxMaxTextureStages] = {};
    std::int32_t alphaArg1[kGfxMaxTextureStages] = {};
    std::int32_t alphaArg2[kGfxMaxTextureStages] = {};
    std::int32_t texCoordIndex[kGfxMaxTextureStages] = {};
    std::int32_t hasTexture[kGfxMaxTextureStages] = {};
    float textureFactor[4] = {};
    std::int32_t specularAdd = 0;
    std::int32_t alphaTest = 0;
    std::int32_t alphaFunc = 0;
    float alphaRef = 0;
    float psConstants[kGfxMaxPixelShaderConstants][4] = {};
};

// The device's current uniform values and the version of each group.
struct GlUniformSet {
    GlVertexUniforms vertex;
    GlLightUniforms light;
    GlPixelUniforms pixel;
    std::uint64_t vertexVersion = 1;
    std::uint64_t lightVersion = 1;
    std::uint64_t pixelVersion = 1;
};

// What every vertex and pixel stage starts with: the version, the inputs and the outputs.
extern const char* const kGlVertexPrologue;
extern const char* const kGlPixelPrologue;
// The material's and the global ambient's uniforms of a lighting vertex stage.
extern const char* const kGlMaterialValues;

// A compiled shader of the sources; 0 on failure, with the log in `errors`.
GLuint GlCompileShader(GLenum stage, std::initializer_list<const char*> sources, std::string* errors);
// The general program's two stages, and a pixel shader's code in the pixel stage around it.
GLuint GlGeneralVertexShader(std::string* errors);
GLuint GlGeneralPixelShader(std::string* errors);
GLuint GlEffectPixelShader(const std::string& code, std::string* errors);

class GlProgram {
public:
    // The program of two compiled stages, which stay their owners'. Null on a link failure,
    // with the log in `errors`.
    static std::unique_ptr<GlProgram> Link(GLuint vertexShader, GLuint pixelShader, std::string* errors);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint Name() const { return m_program; }
    // Sends what changed of the set since this program last had it (the program is in use).
    void Apply(const GlUniformSet& set, GlStateCache& cache);
    // The GL object goes; called with the context current.
    void Delete(GlStateCache& cache);

private:
    GlProgram() = default;
    void LocateUniforms();

    GLuint m_program = 0;
    GlUniformSet m_sent;
    bool m_sentAny = false;
    struct Locations;
    std::unique_ptr<Locations> m_locations;
};

}  // namespace Platform
