/*
 * Emulates Direct3D-style fixed-function drawing on OpenGL 3.3 with general shaders that branch on
 * uniforms, so a state change means new uniform values and not a new shader. Shader objects are
 * built from joined GLSL fragments, linked into a program, and the uniform locations are then
 * looked up once, in the order of the field tables. When a uniform set is applied, version numbers
 * pick the groups that may have changed, and a byte comparison with the program's copy of the last
 * sent values picks the fields to upload. That copy is only right while nothing else sets these
 * uniforms. Programs are released by an explicit call that also informs the state cache.
 */
#include "Platform/Gfx/GL/GlFixedFunction.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "Platform/Gfx/GL/GlStateCache.h"

namespace Platform {

// Has to be the first string of a vertex shader, because GLSL allows nothing but white space and
// comments before #version. The explicit locations fix which attribute slot feeds which input, so
// vertex array setup has to use the same numbers.
const char* const kGlVertexPrologue = R"GLSL(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 3) in vec4 a_specular;
layout(location = 4) in vec2 a_texCoord0;
layout(location = 5) in vec2 a_texCoord1;
out vec4 v_diffuse;
out vec4 v_specular;
out vec2 v_texCoord0;
out vec2 v_texCoord1;
)GLSL";

// The inputs pair with the vertex prologue's outputs by name and type; changing one side alone
// makes the link fail. This too must come first, for its #version line.
const char* const kGlPixelPrologue = R"GLSL(#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec2 v_texCoord0;
in vec2 v_texCoord1;
out vec4 o_color;
)GLSL";

// Kept apart from the other vertex uniforms, yet the general vertex shader needs it placed before
// the lighting text, which reads these names.
const char* const kGlMaterialValues = R"GLSL(
uniform vec4 u_materialDiffuse;
uniform vec4 u_materialAmbient;
uniform vec4 u_materialSpecular;
uniform vec4 u_materialEmissive;
uniform float u_materialPower;
uniform vec4 u_globalAmbient;
)GLSL";

namespace {

// ---- Vertex stage: transform and Direct3D's per-vertex lighting (camera space) -----------------
const char* const kVertexShader = R"GLSL(
uniform mat4 u_worldView;
uniform mat4 u_projection;
uniform mat3 u_normalMatrix;
uniform vec4 u_screenToNdc;
uniform vec2 u_pixelOffset;
uniform int u_pretransformed;
uniform int u_hasNormal;

uniform int u_lighting;
uniform int u_diffuseSource;
uniform int u_ambientSource;
uniform int u_specularSource;
uniform int u_emissiveSource;
uniform int u_specularEnable;
uniform int u_localViewer;
uniform int u_normalize;
uniform int u_lightCount;
)GLSL";

// A light whose position has w == 0 is directional and its direction is used as the vector towards
// the light; other lights are skipped beyond attenuation.w. With attenuation (1, 0.5, 0) and
// distance 2 the factor is 1 / (1 + 1) = 0.5. Ambient is added before the facing test, so a vertex
// without a normal (N = 0) still gets ambient and emissive light. Pretransformed positions carry
// 1/w: a stored 0.5 gives w = 2, and x and y are multiplied by 2 so that the perspective divide
// restores them while the varyings interpolate with perspective.
const char* const kVertexLighting = R"GLSL(
uniform vec4 u_lightPosition[30];
uniform vec4 u_lightDirection[30];
uniform vec4 u_lightDiffuse[30];
uniform vec4 u_lightSpecular[30];
uniform vec4 u_lightAmbient[30];
uniform vec4 u_lightAttenuation[30];

vec4 ColorSource(int source, vec4 material)
{
    if (source == 1)
        return a_diffuse;
    if (source == 2)
        return a_specular;
    return material;
}

void Light(vec3 P, vec3 N)
{
    vec4 Cd = ColorSource(u_diffuseSource, u_materialDiffuse);
    vec4 Ca = ColorSource(u_ambientSource, u_materialAmbient);
    vec4 Cs = ColorSource(u_specularSource, u_materialSpecular);
    vec4 Ce = ColorSource(u_emissiveSource, u_materialEmissive);
    vec3 ambient = vec3(0.0);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < u_lightCount; ++i) {
        vec3 L;
        float atten = 1.0;
        if (u_lightPosition[i].w == 0.0) {
            L = u_lightDirection[i].xyz;
        } else {
            vec3 toLight = u_lightPosition[i].xyz - P;
            float d = length(toLight);
            vec4 att = u_lightAttenuation[i];
            if (d > att.w)
                continue;
            L = d > 0.0 ? toLight / d : vec3(0.0);
            atten = 1.0 / max(att.x + att.y * d + att.z * d * d, 1e-6);
        }
        ambient += atten * u_lightAmbient[i].rgb;
        float NdotL = dot(N, L);
        if (NdotL <= 0.0)
            continue;
        diffuse += atten * NdotL * u_lightDiffuse[i].rgb;
        if (u_specularEnable != 0) {
            // Camera space looks along +z: a viewer at infinity lies towards -z.
            vec3 H = u_localViewer != 0 ? normalize(normalize(-P) + L) : normalize(vec3(0.0, 0.0, -1.0) + L);
            float NdotH = dot(N, H);
            if (NdotH > 0.0)
                specular += atten * pow(NdotH, u_materialPower) * u_lightSpecular[i].rgb;
        }
    }
    v_diffuse = vec4(clamp(Ce.rgb + Ca.rgb * (u_globalAmbient.rgb + ambient) + Cd.rgb * diffuse, 0.0, 1.0), Cd.a);
    v_specular = u_specularEnable != 0 ? vec4(clamp(Cs.rgb * specular, 0.0, 1.0), Cs.a) : vec4(0.0);
}

void main()
{
    v_texCoord0 = a_texCoord0;
    v_texCoord1 = a_texCoord1;
    if (u_pretransformed != 0) {
        float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
        vec2 ndc = a_position.xy * u_screenToNdc.xy + u_screenToNdc.zw;
        gl_Position = vec4(ndc * w, a_position.z * w, w);
        v_diffuse = a_diffuse;
        v_specular = a_specular;
        return;
    }
    vec4 P = u_worldView * vec4(a_position.xyz, 1.0);
    vec4 clip = u_projection * P;
    clip.xy += u_pixelOffset * clip.w;
    gl_Position = clip;
    if (u_lighting == 0) {
        v_diffuse = a_diffuse;
        v_specular = a_specular;
        return;
    }
    vec3 N = u_hasNormal != 0 ? u_normalMatrix * a_normal : vec3(0.0);
    if (u_normalize != 0 && dot(N, N) > 0.0)
        N = normalize(N);
    Light(P.xyz, N);
}
)GLSL";

// ---- Pixel stage: what both pixel programs share -------------------------------------------
const char* const kPixelCommon = R"GLSL(
uniform sampler2D Sampler0;
uniform sampler2D Sampler1;
uniform sampler2D Sampler2;
uniform sampler2D Sampler3;
uniform int u_texCoordIndex[4];
uniform int u_alphaTest;
uniform int u_alphaFunc;
uniform float u_alphaRef;

vec2 StageCoord(int stage)
{
    return u_texCoordIndex[stage] == 1 ? v_texCoord1 : v_texCoord0;
}

bool AlphaPasses(float alpha)
{
    float a = floor(alpha * 255.0 + 0.5);
    switch (u_alphaFunc) {
    case 1: return false;
    case 2: return a < u_alphaRef;
    case 3: return a == u_alphaRef;
    case 4: return a <= u_alphaRef;
    case 5: return a > u_alphaRef;
    case 6: return a != u_alphaRef;
    case 7: return a >= u_alphaRef;
    }
    return true;
}

void Output(vec4 color)
{
    if (u_alphaTest != 0 && !AlphaPasses(color.a))
        discard;
    o_color = color;
}
)GLSL";

// ---- Pixel stage: the texture stage cascade ------------------------------------------------
const char* const kTextureStages = R"GLSL(
uniform int u_colorOp[4];
uniform int u_colorArg0[4];
uniform int u_colorArg1[4];
uniform int u_colorArg2[4];
uniform int u_alphaOp[4];
uniform int u_alphaArg0[4];
uniform int u_alphaArg1[4];
uniform int u_alphaArg2[4];
uniform int u_hasTexture[4];
uniform vec4 u_textureFactor;
uniform int u_specularAdd;

vec4 Sample(int stage)
{
    // A missing texture that the stage still reads (the device ends the cascade at stages whose
    // first argument it is) reads opaque white.
    if (u_hasTexture[stage] == 0)
        return vec4(1.0);
    vec2 uv = StageCoord(stage);
    if (stage == 0)
        return texture(Sampler0, uv);
    if (stage == 1)
        return texture(Sampler1, uv);
    if (stage == 2)
        return texture(Sampler2, uv);
    return texture(Sampler3, uv);
}

vec4 Arg(int arg, vec4 current, vec4 tex)
{
    int which = arg & 15;
    vec4 value = current;
    if (which == 0)
        value = v_diffuse;
    else if (which == 2)
        value = tex;
    else if (which == 3)
        value = u_textureFactor;
    else if (which == 4)
        value = v_specular;
    if ((arg & 16) != 0)
        value = vec4(1.0) - value;
    if ((arg & 32) != 0)
        value = vec4(value.a);
    return value;
}

vec4 Combine(int op, vec4 a1, vec4 a2, vec4 a0, vec4 current, vec4 tex)
{
    switch (op) {
    case 2: return a1;
    case 3: return a2;
    case 4: return a1 * a2;
    case 5: return 2.0 * a1 * a2;
    case 6: return 4.0 * a1 * a2;
    case 7: return a1 + a2;
    case 8: return a1 + a2 - vec4(0.5);
    case 9: return 2.0 * (a1 + a2 - vec4(0.5));
    case 10: return a1 - a2;
    case 11: return a1 + a2 - a1 * a2;
    case 12: return mix(a2, a1, v_diffuse.a);
    case 13: return mix(a2, a1, tex.a);
    case 14: return mix(a2, a1, u_textureFactor.a);
    case 15: return a1 + a2 * (1.0 - tex.a);
    case 16: return mix(a2, a1, current.a);
    case 18: return vec4(a1.rgb + a1.a * a2.rgb, a1.a);
    case 19: return vec4(a1.rgb * a2.rgb + vec3(a1.a), a1.a);
    case 20: return vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a);
    case 21: return vec4((vec3(1.0) - a1.rgb) * a2.rgb + vec3(a1.a), a1.a);
    case 24: return vec4(4.0 * dot(a1.rgb - vec3(0.5), a2.rgb - vec3(0.5)));
    case 25: return a0 + a1 * a2;
    case 26: return mix(a2, a1, a0);
    }
    return current;
}

void main()
{
    vec4 current = v_diffuse;
    for (int s = 0; s < 4; ++s) {
        int colorOp = u_colorOp[s];
        if (colorOp == 1)
            break;
        vec4 tex = Sample(s);
        vec4 color = Combine(colorOp, Arg(u_colorArg1[s], current, tex), Arg(u_colorArg2[s], current, tex),
                             Arg(u_colorArg0[s], current, tex), current, tex);
        // A disabled alpha operation passes the current alpha on.
        float alpha = current.a;
        if (colorOp == 24)
            alpha = color.a;
        else if (u_alphaOp[s] != 1)
            alpha = Combine(u_alphaOp[s], Arg(u_alphaArg1[s], current, tex), Arg(u_alphaArg2[s], current, tex),
                            Arg(u_alphaArg0[s], current, tex), current, tex).a;
        current = clamp(vec4(color.rgb, alpha), 0.0, 1.0);
    }
    if (u_specularAdd != 0)
        current.rgb = min(current.rgb + v_specular.rgb, vec3(1.0));
    Output(current);
}
)GLSL";

// ---- Pixel stage: the frame around a pixel shader ------------------------------------------
const char* const kPixelShaderPrelude = R"GLSL(
uniform vec4 PsConst[32];
vec4 Diffuse;
vec4 Specular;
vec2 TexCoord[4];
vec4 PixelMain();

void main()
{
    Diffuse = v_diffuse;
    Specular = v_specular;
    for (int s = 0; s < 4; ++s)
        TexCoord[s] = StageCoord(s);
    Output(PixelMain());
}
#line 1
)GLSL";

// ---- Uniform tables --------------------------------------------------------------------------
enum class Kind { Int, Float, Vec2, Vec4, Mat3, Mat4 };

// One row ties a struct member to a GLSL uniform, so comparing, copying and uploading can be done
// by one loop for all groups.
struct Field {
    // Must match the GLSL spelling exactly; an unknown name yields location -1 and the value is
    // silently not sent.
    const char* name;
    Kind kind;
    // Number of elements, not of floats: an array of four vec4 has count 4 and makes GL read 64
    // bytes.
    GLsizei count;
    // Measured from the start of the group's struct, so the same row addresses both the wanted and
    // the sent copy.
    std::size_t offset;
    // Covers the whole member, arrays included, so a change in one element sends the complete
    // array again.
    std::size_t bytes;
};

// Offset and size come from the struct itself and follow changes to its layout. Kind and count are
// written by hand and have to agree with both the member's type and the GLSL declaration.
#define KESTRAVA_FIELD(Struct, member, glslName, kind, count) \
    Field { glslName, Kind::kind, count, offsetof(Struct, member), sizeof(Struct::member) }

// Row order is free, but the location list built from this table is indexed by the same position,
// so both must come from the same table.
const Field kVertexFields[] = {
    KESTRAVA_FIELD(GlVertexUniforms, worldView, "u_worldView", Mat4, 1),
    KESTRAVA_FIELD(GlVertexUniforms, projection, "u_projection", Mat4, 1),
    KESTRAVA_FIELD(GlVertexUniforms, normalMatrix, "u_normalMatrix", Mat3, 1),
    KESTRAVA_FIELD(GlVertexUniforms, screenToNdc, "u_screenToNdc", Vec4, 1),
    KESTRAVA_FIELD(GlVertexUniforms, pixelOffset, "u_pixelOffset", Vec2, 1),
    KESTRAVA_FIELD(GlVertexUniforms, pretransformed, "u_pretransformed", Int, 1),
    KESTRAVA_FIELD(GlVertexUniforms, hasNormal, "u_hasNormal", Int, 1),
};

// The light arrays are declared with 30 elements in the GLSL text while the count here is
// kGfxMaxLights; the two have to be kept in step. u_lightCount limits how many of them the shader
// loop reads.
const Field kLightFields[] = {
    KESTRAVA_FIELD(GlLightUniforms, lighting, "u_lighting", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, diffuseSource, "u_diffuseSource", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, ambientSource, "u_ambientSource", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, specularSource, "u_specularSource", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, emissiveSource, "u_emissiveSource", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, specularEnable, "u_specularEnable", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, localViewer, "u_localViewer", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, normalizeNormals, "u_normalize", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, lightCount, "u_lightCount", Int, 1),
    KESTRAVA_FIELD(GlLightUniforms, materialDiffuse, "u_materialDiffuse", Vec4, 1),
    KESTRAVA_FIELD(GlLightUniforms, materialAmbient, "u_materialAmbient", Vec4, 1),
    KESTRAVA_FIELD(GlLightUniforms, materialSpecular, "u_materialSpecular", Vec4, 1),
    KESTRAVA_FIELD(GlLightUniforms, materialEmissive, "u_materialEmissive", Vec4, 1),
    KESTRAVA_FIELD(GlLightUniforms, materialPower, "u_materialPower", Float, 1),
    KESTRAVA_FIELD(GlLightUniforms, globalAmbient, "u_globalAmbient", Vec4, 1),
    KESTRAVA_FIELD(GlLightUniforms, lightPosition, "u_lightPosition", Vec4, kGfxMaxLights),
    KESTRAVA_FIELD(GlLightUniforms, lightDirection, "u_lightDirection", Vec4, kGfxMaxLights),
    KESTRAVA_FIELD(GlLightUniforms, lightDiffuse, "u_lightDiffuse", Vec4, kGfxMaxLights),
    KESTRAVA_FIELD(GlLightUniforms, lightSpecular, "u_lightSpecular", Vec4, kGfxMaxLights),
    KESTRAVA_FIELD(GlLightUniforms, lightAmbient, "u_lightAmbient", Vec4, kGfxMaxLights),
    KESTRAVA_FIELD(GlLightUniforms, lightAttenuation, "u_lightAttenuation", Vec4, kGfxMaxLights),
};

// Serves both pixel programs, each of which uses only part of it. A color operation of 1 ends the
// stage cascade, so later stages have no effect. alphaRef is on a 0 to 255 scale: the shader turns
// an alpha of 0.5 into floor(127.5 + 0.5) = 128 before comparing.
const Field kPixelFields[] = {
    KESTRAVA_FIELD(GlPixelUniforms, colorOp, "u_colorOp", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, colorArg0, "u_colorArg0", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, colorArg1, "u_colorArg1", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, colorArg2, "u_colorArg2", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, alphaOp, "u_alphaOp", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, alphaArg0, "u_alphaArg0", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, alphaArg1, "u_alphaArg1", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, alphaArg2, "u_alphaArg2", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, texCoordIndex, "u_texCoordIndex", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, hasTexture, "u_hasTexture", Int, kGfxMaxTextureStages),
    KESTRAVA_FIELD(GlPixelUniforms, textureFactor, "u_textureFactor", Vec4, 1),
    KESTRAVA_FIELD(GlPixelUniforms, specularAdd, "u_specularAdd", Int, 1),
    KESTRAVA_FIELD(GlPixelUniforms, alphaTest, "u_alphaTest", Int, 1),
    KESTRAVA_FIELD(GlPixelUniforms, alphaFunc, "u_alphaFunc", Int, 1),
    KESTRAVA_FIELD(GlPixelUniforms, alphaRef, "u_alphaRef", Float, 1),
    KESTRAVA_FIELD(GlPixelUniforms, psConstants, "PsConst", Vec4, kGfxMaxPixelShaderConstants),
};

#undef KESTRAVA_FIELD

// glUniform calls write to the program currently in use, so the owner of this location must be
// bound beforehand. The data must hold field.count elements of the field's kind.
void Upload(const Field& field, GLint location, const void* data)
{
    // A shared view for the float kinds only; the Int case casts separately, as its bytes are
    // integers.
    const auto* floats = static_cast<const GLfloat*>(data);
    switch (field.kind) {
    // Int uniforms need the integer call; GL rejects a float upload to them with an error and
    // leaves the value unchanged.
    case Kind::Int:
        glUniform1iv(location, field.count, static_cast<const GLint*>(data));
        break;
    case Kind::Float:
        glUniform1fv(location, field.count, floats);
        break;
    case Kind::Vec2:
        glUniform2fv(location, field.count, floats);
        break;
    case Kind::Vec4:
        glUniform4fv(location, field.count, floats);
        break;
    // With GL_FALSE the floats are taken column by column, and a Mat3 is nine tightly packed
    // floats with no padding per column.
    case Kind::Mat3:
        glUniformMatrix3fv(location, field.count, GL_FALSE, floats);
        break;
    case Kind::Mat4:
        glUniformMatrix4fv(location, field.count, GL_FALSE, floats);
        break;
    }
}

// Brings one group of the bound program up to date. wanted and sent must both point to the struct
// the table describes, and locations must hold N entries in table order, as Locate returns them. N
// is deduced from the table, so a new row needs no change here.
template <std::size_t N>
void ApplyGroup(const Field (&fields)[N], const std::vector<GLint>& locations, const void* wanted, void* sent,
                bool force, GlStateCache& cache)
{
    for (std::size_t i = 0; i < N; ++i) {
        const Field& field = fields[i];
        const auto* source = static_cast<const unsigned char*>(wanted) + field.offset;
        auto* target = static_cast<unsigned char*>(sent) + field.offset;
        // Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 differ, which costs at
        // most a needless upload. With force the old copy is ignored, since it does not yet
        // reflect what the program holds.
        if (!force && std::memcmp(source, target, field.bytes) == 0)
            continue;
        // Copied even when the program lacks the uniform, so the field compares equal next time
        // and sent stays a full mirror of wanted.
        std::memcpy(target, source, field.bytes);
        // The linker drops uniforms that a shader doesn't use. An effect pixel shader, for
        // instance, normally has no u_colorOp, as the stage cascade isn't part of it.
        if (locations[i] < 0)
            continue;
        Upload(field, locations[i], source);
        // Reached only after a real upload, so unchanged and absent fields are not counted.
        cache.Count();
    }
}

// Looks the table's names up in a linked program. Missing names are kept as -1 and not left out,
// which keeps index i of the result on row i of the table. For an array the plain name gives the
// location of its first element.
template <std::size_t N>
std::vector<GLint> Locate(GLuint program, const Field (&fields)[N])
{
    std::vector<GLint> locations;
    for (const Field& field : fields)
        locations.push_back(glGetUniformLocation(program, field.name));
    return locations;
}

// The info log of a shader or a program.
template <void (*GetIv)(GLuint, GLenum, GLint*), void (*GetLog)(GLuint, GLsizei, GLsizei*, GLchar*)>
std::string InfoLog(GLuint object)
{
    // Starts at zero so that a failed query reads as an empty log.
    GLint length = 0;
    GetIv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the terminating null. At least one character is allocated, so the
    // buffer is a valid empty string when there is no log.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    GetLog(object, length, nullptr, log.data());
    // Rebuilding from the C string drops the terminator: a log "error" is reported with length 6
    // and returned with 5 characters.
    return log.c_str();
}

// These four wrappers give InfoLog functions whose addresses are compile-time constants, as
// template arguments must be; an entry point held in a run-time pointer would not qualify.
void ShaderIv(GLuint shader, GLenum name, GLint* value) { glGetShaderiv(shader, name, value); }
void ShaderLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log) { glGetShaderInfoLog(shader, size, length, log); }
void ProgramIv(GLuint program, GLenum name, GLint* value) { glGetProgramiv(program, name, value); }
void ProgramLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log) { glGetProgramInfoLog(program, size, length, log); }
}  // namespace

// Compiles the sources as if they were one text, in the given order, and returns a shader the
// caller owns, or 0 on failure. errors may be null and is written only on failure, so older text
// in it survives a success.
GLuint GlCompileShader(GLenum stage, std::initializer_list<const char*> sources, std::string* errors)
{
    const GLuint shader = glCreateShader(stage);
    // A null length array tells GL that each string is null-terminated. GL copies the text during
    // this call, so the pointers need not outlive it.
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.begin(), nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    // The log belongs to the shader object and has to be read before the deletion below.
    if (errors)
        *errors = InfoLog<ShaderIv, ShaderLog>(shader);
    glDeleteShader(shader);
    return 0;
}

// The order matters: attributes and varyings first, then the uniforms, and last the lighting text
// with main, which uses all of them.
GLuint GlGeneralVertexShader(std::string* errors)
{
    return GlCompileShader(GL_VERTEX_SHADER, {kGlVertexPrologue, kVertexShader, kGlMaterialValues, kVertexLighting},
                           errors);
}

// The common part precedes the cascade because the cascade calls StageCoord and Output, which GLSL
// requires to be declared earlier.
GLuint GlGeneralPixelShader(std::string* errors)
{
    return GlCompileShader(GL_FRAGMENT_SHADER, {kGlPixelPrologue, kPixelCommon, kTextureStages}, errors);
}

GLuint GlEffectPixelShader(const std::string& code, std::string* errors)
{
    return GlCompileShader(GL_FRAGMENT_SHADER, {kGlPixelPrologue, kPixelCommon, kPixelShaderPrelude, code.c_str()},
                           errors);
}

// Each list runs parallel to the field table of the same group, with -1 for uniforms the program
// does not have.
struct GlProgram::Locations {
    std::vector<GLint> vertex;
    std::vector<GLint> light;
    std::vector<GLint> pixel;
};

// Returns null when linking fails and, if errors is given, puts the link log there. The caller
// keeps ownership of both shaders in either case and can reuse them for other programs.
std::unique_ptr<GlProgram> GlProgram::Link(GLuint vertexShader, GLuint pixelShader, std::string* errors)
{
    std::unique_ptr<GlProgram> program(new GlProgram);
    program->m_program = glCreateProgram();
    glAttachShader(program->m_program, vertexShader);
    glAttachShader(program->m_program, pixelShader);
    glLinkProgram(program->m_program);
    // The shaders stay with their owners; the program no longer needs them attached.
    glDetachShader(program->m_program, vertexShader);
    // Detaching leaves the linked result intact. A shader still attached would outlive its own
    // glDeleteShader until the program let go of it.
    glDetachShader(program->m_program, pixelShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program->m_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // Read before the program is deleted, as the log goes with it.
        if (errors)
            *errors = InfoLog<ProgramIv, ProgramLog>(program->m_program);
        glDeleteProgram(program->m_program);
        program->m_program = 0;
        return nullptr;
    }
    // Locations are assigned by linking, so they can be asked for only after it has succeeded.
    program->LocateUniforms();
    return program;
}

// The results hold for the life of the program, as it is not linked again; this spares Apply a
// lookup by name for each field.
void GlProgram::LocateUniforms()
{
    m_locations = std::make_unique<Locations>();
    m_locations->vertex = Locate(m_program, kVertexFields);
    m_locations->light = Locate(m_program, kLightFields);
    m_locations->pixel = Locate(m_program, kPixelFields);
}

// Frees only the CPU-side data. The GL program has to be released through Delete first, because
// that needs the state cache and a current context.
GlProgram::~GlProgram() = default;

// After this the object must not be applied again. A second call does nothing, because the name is
// zero by then.
void GlProgram::Delete(GlStateCache& cache)
{
    if (m_program == 0)
        return;
    // The cache is told before the name is freed, since GL may give the same number to a program
    // created later.
    cache.ForgetProgram(m_program);
    glDeleteProgram(m_program);
    m_program = 0;
}

// Expects this program to be in use already, as uniform calls go to the bound one. A group is
// looked at only if its version differs from the one last sent, so whoever edits a group must also
// change its version. If the light version goes from 7 to 8 and only materialPower differs, the
// light group costs one upload.
void GlProgram::Apply(const GlUniformSet& set, GlStateCache& cache)
{
    // Sampler bindings are stored in the program and never change here, so setting them on the
    // first call is enough.
    if (!m_sentAny) {
        // Samplers read the units of their stages.
        static const char* const kSamplers[] = {"Sampler0", "Sampler1", "Sampler2", "Sampler3"};
        for (GLint unit = 0; unit < 4; ++unit) {
            const GLint location = glGetUniformLocation(m_program, kSamplers[unit]);
            // A sampler the pixel shader does not read has no location.
            if (location >= 0) {
                glUniform1i(location, unit);
                cache.Count();
            }
        }
    }
    // On the first call m_sent describes nothing the program was given, so a version or value that
    // happens to match must not suppress the upload.
    const bool force = !m_sentAny;
    if (force || m_sent.vertexVersion != set.vertexVersion) {
        ApplyGroup(kVertexFields, m_locations->vertex, &set.vertex, &m_sent.vertex, force, cache);
        // Recorded once the group has been copied, so that version and values in m_sent describe
        // the same state.
        m_sent.vertexVersion = set.vertexVersion;
    }
    if (force || m_sent.lightVersion != set.lightVersion) {
        ApplyGroup(kLightFields, m_locations->light, &set.light, &m_sent.light, force, cache);
        m_sent.lightVersion = set.lightVersion;
    }
    if (force || m_sent.pixelVersion != set.pixelVersion) {
        ApplyGroup(kPixelFields, m_locations->pixel, &set.pixel, &m_sent.pixel, force, cache);
        m_sent.pixelVersion = set.pixelVersion;
    }
    // Set only after all three groups have gone out, since force is derived from it.
    m_sentAny = true;
}

}  // namespace Platform
