/*
 * Writes the GLSL of a vertex or pixel stage as text from a key, so the shader holds the code its
 * state needs and no branches on state. The vertex source joins fixed pieces for position with one
 * block per light and a final material sum. The pixel source runs the texture stages as blocks
 * that pass a running colour named current along, then adds specular and tests alpha. The pieces
 * refer to each other's GLSL variables by name, so their order and spelling must match.
 */
#include "Platform/Gfx/GL/GlShaderWriter.h"

namespace Platform {
namespace {

// ---- Vertex stage --------------------------------------------------------------------------
const char* const kVertexValues = R"GLSL(
uniform mat4 u_worldView;
uniform mat4 u_projection;
uniform vec4 u_screenToNdc;
uniform vec2 u_pixelOffset;
)GLSL";

const char* const kNormalMatrix = R"GLSL(
uniform mat3 u_normalMatrix;
)GLSL";

// The position's w holds the reciprocal of the clip w. Multiplying by w cancels the later
// perspective divide while keeping interpolation perspective-correct: with 0.5 stored, w is 2, an
// ndc x of 0.25 becomes 0.5, and the divide gives 0.25 again. A stored 0 counts as w = 1.
const char* const kPretransformed = R"GLSL(
    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
    vec2 ndc = a_position.xy * u_screenToNdc.xy + u_screenToNdc.zw;
    gl_Position = vec4(ndc * w, a_position.z * w, w);
    v_diffuse = a_diffuse;
    v_specular = a_specular;
)GLSL";

// The offset is scaled by clip.w so that after the perspective divide it is the same shift at
// every depth. P, the view-space position, is used again by the lighting code that follows.
const char* const kTransform = R"GLSL(
    vec4 P = u_worldView * vec4(a_position.xyz, 1.0);
    vec4 clip = u_projection * P;
    clip.xy += u_pixelOffset * clip.w;
    gl_Position = clip;
)GLSL";

// Light("Diffuse[2]") gives u_lightDiffuse[2].
std::string Light(const std::string& at) { return "u_light" + at; }

// The specular term of one light, for lights that pass NdotL and the half vector's test.
std::string SpecularTerm(const std::string& i, const char* attenuation)
{
    // Relies on N, V, L, NdotL and specular being declared by the surrounding code. The
    // attenuation text is either empty or a factor with its trailing multiplication sign.
    return "        vec3 H = normalize(V + L);\n"
           "        float NdotH = dot(N, H);\n"
           "        specular += NdotL > 0.0 && NdotH > 0.0 ? (" +
           std::string(attenuation) + "pow(NdotH, u_materialPower)) * " + Light("Specular[" + i + "]") +
           ".rgb : vec3(0.0);\n";
}

std::string DirectionalLight(const std::string& i, bool specular)
{
    // The braces give each light its own scope, so L, NdotL and H can be declared again for the
    // next one. L is used as sent, without normalizing, so the uniform must hold a unit vector.
    std::string code = "    {\n"
                       "        vec3 L = " + Light("Direction[" + i + "]") + ".xyz;\n"
                       "        float NdotL = dot(N, L);\n"
                       "        ambient += " + Light("Ambient[" + i + "]") + ".rgb;\n"
                       "        diffuse += max(NdotL, 0.0) * " + Light("Diffuse[" + i + "]") + ".rgb;\n";
    if (specular)
        code += SpecularTerm(i, "");
    return code + "    }\n";
}

// A point light out of range adds nothing, not even its ambient part.
std::string PointLight(const std::string& i, bool specular)
{
    // With attenuation 0, 0.5, 0 at distance 4 the factor is 1 / 2 = 0.5. The 1e-6 floor keeps
    // three zero factors from dividing by zero. A vertex exactly at the light gets a zero L, so it
    // receives the ambient part but no diffuse or specular.
    std::string code = "    {\n"
                       "        vec3 toLight = " + Light("Position[" + i + "]") + ".xyz - P.xyz;\n"
                       "        float d = length(toLight);\n"
                       "        vec4 att = " + Light("Attenuation[" + i + "]") + ";\n"
                       "        float atten = d > att.w ? 0.0 : 1.0 / max(att.x + att.y * d + att.z * d * d, 1e-6);\n"
                       "        vec3 L = d > 0.0 ? toLight / d : vec3(0.0);\n"
                       "        float NdotL = dot(N, L);\n"
                       "        ambient += atten * " + Light("Ambient[" + i + "]") + ".rgb;\n"
                       "        diffuse += (atten * max(NdotL, 0.0)) * " + Light("Diffuse[" + i + "]") + ".rgb;\n";
    if (specular)
        code += SpecularTerm(i, "atten * ");
    return code + "    }\n";
}

// Any source other than 1 or 2 falls back to the material's uniform.
const char* ColorSource(std::uint8_t source, const char* material)
{
    if (source == 1)
        return "a_diffuse";
    if (source == 2)
        return "a_specular";
    return material;
}

// The arrays are exactly as long as the key's light count. GLSL forbids arrays of length zero, so
// the caller leaves them out when there are no lights.
std::string LightArrays(int count)
{
    std::string code;
    for (const char* name : {"Position", "Direction", "Diffuse", "Specular", "Ambient", "Attenuation"})
        code += "uniform vec4 " + Light(name) + "[" + std::to_string(count) + "];\n";
    return code;
}

std::string Lighting(const GlVertexKey& key)
{
    // A zero normal makes every NdotL zero, so vertices without normals get emissive and ambient
    // light only.
    std::string code = key.hasNormal ? "    vec3 N = u_normalMatrix * a_normal;\n" : "    vec3 N = vec3(0.0);\n";
    // Normalizing a zero vector is undefined in GLSL, so it is left as it is.
    if (key.normalizeNormals)
        code += "    if (dot(N, N) > 0.0)\n        N = normalize(N);\n";
    code += "    vec3 ambient = vec3(0.0);\n    vec3 diffuse = vec3(0.0);\n";
    if (key.specular) {
        code += "    vec3 specular = vec3(0.0);\n";
        // Camera space looks along +z: a viewer at infinity lies towards -z.
        code += key.localViewer ? "    vec3 V = normalize(-P.xyz);\n" : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
    }
    // The sums and V must already be declared here, as each light block adds to them.
    for (int i = 0; i < key.lightCount; ++i) {
        const bool directional = (key.directionalLights >> i) & 1u;
        code += directional ? DirectionalLight(std::to_string(i), key.specular) : PointLight(std::to_string(i), key.specular);
    }
    code += std::string("    vec4 Cd = ") + ColorSource(key.diffuseSource, "u_materialDiffuse") + ";\n";
    code += std::string("    vec4 Ca = ") + ColorSource(key.ambientSource, "u_materialAmbient") + ";\n";
    code += std::string("    vec4 Ce = ") + ColorSource(key.emissiveSource, "u_materialEmissive") + ";\n";
    // Light sums may pass 1 and are clamped once, at the end: 0.1 emissive + 0.5 * (0.2 + 0.2)
    // ambient + 0.8 * 1.0 diffuse is 1.1, stored as 1. Alpha comes from the diffuse source alone;
    // lights do not change it.
    code += "    v_diffuse = vec4(clamp(Ce.rgb + Ca.rgb * (u_globalAmbient.rgb + ambient) + Cd.rgb * diffuse, 0.0, 1.0), Cd.a);\n";
    if (key.specular) {
        code += std::string("    vec4 Cs = ") + ColorSource(key.specularSource, "u_materialSpecular") + ";\n";
        code += "    v_specular = vec4(clamp(Cs.rgb * specular, 0.0, 1.0), Cs.a);\n";
    } else {
        // The output is written even without specular, since a texture stage or the specular add
        // may still read it.
        code += "    v_specular = vec4(0.0);\n";
    }
    return code;
}

// ---- Pixel stage ---------------------------------------------------------------------------
std::string Arg(std::uint8_t arg)
{
    std::string value;
    switch (arg & 0x0F) {
    case GfxTextureArg::Diffuse:
        value = "v_diffuse";
        break;
    case GfxTextureArg::Texture:
        value = "tex";
        break;
    case GfxTextureArg::TFactor:
        value = "u_textureFactor";
        break;
    case GfxTextureArg::Specular:
        value = "v_specular";
        break;
    default:  // the current colour, and what the layer does not have
        value = "current";
        break;
    }
    // With both modifiers the complement is nested inside the replication, giving one minus the
    // alpha in all four channels.
    if (arg & GfxTextureArg::Complement)
        value = "(vec4(1.0) - " + value + ")";
    if (arg & GfxTextureArg::AlphaReplicate)
        value = "vec4(" + value + ".a)";
    return value;
}

// An operation on the arguments x1, x2 and x0.
const char* Combine(std::uint8_t op)
{
    // The expressions may leave the 0 to 1 range, as 0.2 - 0.5 does under Subtract; Stage clamps
    // the outcome. An expression may name only those x variables that GlOpReadsArg reports for its
    // operation, because Operation declares no others.
    switch (static_cast<GfxTextureOp>(op)) {
    case GfxTextureOp::SelectArg1: return "x1";
    case GfxTextureOp::SelectArg2: return "x2";
    case GfxTextureOp::Modulate: return "x1 * x2";
    case GfxTextureOp::Modulate2x: return "2.0 * x1 * x2";
    case GfxTextureOp::Modulate4x: return "4.0 * x1 * x2";
    case GfxTextureOp::Add: return "x1 + x2";
    case GfxTextureOp::AddSigned: return "x1 + x2 - vec4(0.5)";
    case GfxTextureOp::AddSigned2x: return "2.0 * (x1 + x2 - vec4(0.5))";
    case GfxTextureOp::Subtract: return "x1 - x2";
    case GfxTextureOp::AddSmooth: return "x1 + x2 - x1 * x2";
    case GfxTextureOp::BlendDiffuseAlpha: return "mix(x2, x1, v_diffuse.a)";
    // tex exists here because StageKey counts this operation as reading the texture even when no
    // argument does.
    case GfxTextureOp::BlendTextureAlpha: return "mix(x2, x1, tex.a)";
    case GfxTextureOp::BlendFactorAlpha: return "mix(x2, x1, u_textureFactor.a)";
    case GfxTextureOp::BlendTextureAlphaPM: return "x1 + x2 * (1.0 - tex.a)";
    case GfxTextureOp::BlendCurrentAlpha: return "mix(x2, x1, current.a)";
    case GfxTextureOp::ModulateAlphaAddColor: return "vec4(x1.rgb + x1.a * x2.rgb, x1.a)";
    case GfxTextureOp::ModulateColorAddAlpha: return "vec4(x1.rgb * x2.rgb + vec3(x1.a), x1.a)";
    case GfxTextureOp::ModulateInvAlphaAddColor: return "vec4((1.0 - x1.a) * x2.rgb + x1.rgb, x1.a)";
    case GfxTextureOp::ModulateInvColorAddAlpha: return "vec4((vec3(1.0) - x1.rgb) * x2.rgb + vec3(x1.a), x1.a)";
    // Arguments are unpacked from 0..1 around 0.5: two colours of (0.5, 0.5, 1.0) give 4 * 0.25 =
    // 1 in every channel.
    case GfxTextureOp::DotProduct3: return "vec4(4.0 * dot(x1.rgb - vec3(0.5), x2.rgb - vec3(0.5)))";
    case GfxTextureOp::MultiplyAdd: return "x0 + x1 * x2";
    // x0 is the weight of x1: 1 gives x1, 0 gives x2.
    case GfxTextureOp::Lerp: return "mix(x2, x1, x0)";
    default: return "current";
    }
}

// One operation as a block that leaves its result in `result`.
std::string Operation(const char* result, std::uint8_t op, std::uint8_t arg0, std::uint8_t arg1, std::uint8_t arg2)
{
    // The inner braces let the colour and the alpha operation of a stage both declare x0 to x2.
    std::string code = "        {\n";
    const std::uint8_t args[3] = {arg0, arg1, arg2};
    for (int i = 0; i < 3; ++i)
        if (GlOpReadsArg(op, i))
            code += "            vec4 x" + std::to_string(i) + " = " + Arg(args[i]) + ";\n";
    return code + "            " + result + " = " + Combine(op) + ";\n        }\n";
}

std::string Stage(const GlStageKey& stage, int s)
{
    std::string code = "    {\n";
    // For a stage that reads no texture, tex is not declared at all.
    if (stage.texture == 1)
        code += "        vec4 tex = texture(Sampler" + std::to_string(s) + ", v_texCoord" +
                std::to_string(stage.texCoordIndex) + ");\n";
    else if (stage.texture == 2)  // a missing texture that the stage still reads reads opaque white
        code += "        vec4 tex = vec4(1.0);\n";
    code += "        vec4 color;\n";
    code += Operation("color", stage.colorOp, stage.colorArg0, stage.colorArg1, stage.colorArg2);
    if (stage.alphaOp == 0) {
        code += "        float alpha = color.a;\n";
    } else if (stage.alphaOp == static_cast<std::uint8_t>(GfxTextureOp::Disable)) {
        code += "        float alpha = current.a;\n";  // a disabled alpha operation passes the alpha on
    } else {
        // The alpha operation is computed on whole vectors with its own arguments, and only the
        // alpha of the result is kept.
        code += "        vec4 alphaResult;\n";
        code += Operation("alphaResult", stage.alphaOp, stage.alphaArg0, stage.alphaArg1, stage.alphaArg2);
        code += "        float alpha = alphaResult.a;\n";
    }
    // current is replaced only after both operations have run, so the alpha operation still sees
    // the previous stage's colour. The clamp keeps each stage's input within 0 to 1.
    return code + "        current = clamp(vec4(color.rgb, alpha), 0.0, 1.0);\n    }\n";
}

const char* AlphaCompare(std::uint8_t func)
{
    switch (static_cast<GfxCompare>(func)) {
    case GfxCompare::Less: return "<";
    case GfxCompare::Equal: return "==";
    case GfxCompare::LessEqual: return "<=";
    case GfxCompare::Greater: return ">";
    case GfxCompare::NotEqual: return "!=";
    // GreaterEqual lands here. Never is handled by AlphaTest, and Always is left out of the key.
    default: return ">=";
    }
}

std::string AlphaTest(std::uint8_t func)
{
    if (func == 0)
        return "";
    if (func == static_cast<std::uint8_t>(GfxCompare::Never))
        return "    discard;\n";
    // Alpha is rounded to a whole number from 0 to 255 before the compare, so u_alphaRef must be
    // on that scale: 0.5 becomes floor(128.0) = 128 and passes GreaterEqual against 128. The
    // rounding is also what makes Equal and NotEqual usable.
    return std::string("    if (!(floor(current.a * 255.0 + 0.5) ") + AlphaCompare(func) + " u_alphaRef))\n        discard;\n";
}

}  // namespace

std::string GlVertexSource(const GlVertexKey& key)
{
    // The prologue comes first because GLSL wants the version directive before any other code.
    std::string code = kGlVertexPrologue;
    code += kVertexValues;
    if (key.lighting) {
        code += kNormalMatrix;
        code += kGlMaterialValues;
        if (key.lightCount > 0)
            code += LightArrays(key.lightCount);
    }
    code += "\nvoid main()\n{\n    v_texCoord0 = a_texCoord0;\n    v_texCoord1 = a_texCoord1;\n";
    // Keys made by From never set lighting together with pretransformed, so this branch needs no
    // light code.
    if (key.pretransformed) {
        code += kPretransformed;
    } else {
        code += kTransform;
        code += key.lighting ? Lighting(key) : "    v_diffuse = a_diffuse;\n    v_specular = a_specular;\n";
    }
    return code + "}\n";
}

std::string GlPixelSource(const GlPixelKey& key)
{
    std::string code = kGlPixelPrologue;
    // Samplers are numbered by stage, not by count: if stage 1 alone samples, the source declares
    // Sampler1 and no Sampler0.
    for (int s = 0; s < key.stageCount; ++s)
        if (key.stages[static_cast<std::size_t>(s)].texture == 1)
            code += "uniform sampler2D Sampler" + std::to_string(s) + ";\n";
    if (key.usesTextureFactor)
        code += "uniform vec4 u_textureFactor;\n";
    if (key.alphaFunc != 0)
        code += "uniform float u_alphaRef;\n";
    // The first stage sees the diffuse colour as current, and with no stages it is the output
    // colour.
    code += "\nvoid main()\n{\n    vec4 current = v_diffuse;\n";
    for (int s = 0; s < key.stageCount; ++s)
        code += Stage(key.stages[static_cast<std::size_t>(s)], s);
    // Specular is added after the last stage and leaves alpha alone, so it cannot change the
    // outcome of the alpha test.
    if (key.specularAdd)
        code += "    current.rgb = min(current.rgb + v_specular.rgb, vec3(1.0));\n";
    return code + AlphaTest(key.alphaFunc) + "    o_color = current;\n}\n";
}

}  // namespace Platform
