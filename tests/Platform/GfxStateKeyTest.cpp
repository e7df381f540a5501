// The programs the GL device generates per fixed-function state draw what Direct3D 9's
// fixed-function formulas give: one triangle per state, against a reference evaluation of
// per-vertex lighting and the texture stage cascade written here from those rules. The triangle
// faces the camera on a circle around the view axis and point lights sit on that axis, so every
// vertex is lit alike and the pixel in the middle shows the vertex result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "Platform/Gfx/GL/GlProgramCache.h"

namespace {
using namespace GfxTest;

// ---------------------------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------------------------
struct StageSpec {
    // The initialisers in kCases are positional: the colour operation with its arguments 1, 2 and
    // 0, then the same four for alpha. A trailing 1 picks the second coordinates, and a trailing
    // 0, false keeps the first ones but leaves the stage without a texture. Reordering these
    // fields would silently change the cases.
    GfxTextureOp colorOp;
    std::uint32_t colorArg1, colorArg2, colorArg0;
    GfxTextureOp alphaOp;
    std::uint32_t alphaArg1, alphaArg2, alphaArg0;
    // 1 makes the reference expect kTexel1; other values give kTexel0. That holds because the
    // mesh's two coordinate pairs each sit on one texel.
    std::uint32_t texCoordIndex = 0;
    // False binds a null texture to the stage, while its operations and arguments are still set as
    // listed.
    bool texture = true;
};

// One fixed-function state. The device setup and the reference both read it, so a new field has to
// be honoured on both sides or the comparison loses its meaning.
struct KeyCase {
    const char* name;
    bool lighting;
    int directionalLights;
    int pointLights;
    bool specular;
    bool localViewer;
    GfxMaterialSource diffuseSource, ambientSource, specularSource, emissiveSource;
    std::vector<StageSpec> stages;  // the stages after them are disabled
    GfxCompare alphaFunc;           // Always: no alpha test
    // Compared with the pixel's alpha after that is rounded to 0..255, so it is on the same 8-bit
    // scale.
    std::uint32_t alphaRef;
    // Draws a quad in screen coordinates instead of the lit mesh. The reference then takes the
    // vertex colour as it stands, even where lighting is on.
    bool pretransformed;
};

using Op = GfxTextureOp;
namespace Arg = GfxTextureArg;
constexpr GfxMaterialSource kMat = GfxMaterialSource::Material;
constexpr GfxMaterialSource kColor1 = GfxMaterialSource::Color1;
constexpr GfxMaterialSource kColor2 = GfxMaterialSource::Color2;
const StageSpec kModulate{Op::Modulate, Arg::Texture, Arg::Diffuse, 0, Op::Modulate, Arg::Texture, Arg::Diffuse, 0};
// With the alpha operation disabled the stage passes on the alpha it was given: a material alpha
// of 0.9 stays 0.9 rather than becoming 0.9 * 0.502 = 0.452.
const StageSpec kModulateOpaque{Op::Modulate, Arg::Texture, Arg::Diffuse, 0, Op::Disable, 0, 0, 0};

// The order matters to GfxFailedProgramTest, which picks its case by index 3, so new cases belong
// after that entry. A case with a local viewer should have no directional light: the half vector
// would then differ from vertex to vertex, and the middle pixel would no longer show the result
// for the one vertex the reference computes.
const KeyCase kCases[] = {
    {"unlitModulate", false, 0, 0, false, false, kMat, kMat, kMat, kMat, {kModulate}, GfxCompare::Always, 0, false},
    {"sunModulate", true, 1, 0, false, false, kMat, kMat, kMat, kMat, {kModulateOpaque}, GfxCompare::Always, 0, false},
    {"sunAndSevenLamps", true, 1, 7, false, false, kMat, kMat, kMat, kMat, {kModulateOpaque}, GfxCompare::Always, 0,
     false},
    {"specularAtInfinity", true, 1, 1, true, false, kMat, kMat, kMat, kMat, {kModulate}, GfxCompare::Always, 0, false},
    {"specularLocalViewer", true, 0, 2, true, true, kMat, kMat, kMat, kMat, {kModulate}, GfxCompare::Always, 0, false},
    {"vertexColourSources", true, 1, 1, true, false, kColor1, kColor2, kColor2, kColor1, {kModulate},
     GfxCompare::Always, 0, false},
    {"noStages", true, 2, 0, false, false, kMat, kMat, kMat, kMat, {}, GfxCompare::Always, 0, false},
    {"secondStageOnSecondCoordinates", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::SelectArg1, Arg::Texture, 0, 0, Op::SelectArg1, Arg::Diffuse, 0, 0},
      {Op::Modulate2x, Arg::Current, Arg::Texture, 0, Op::Modulate, Arg::Current, Arg::Texture, 0, 1}},
     GfxCompare::Always, 0, false},
    {"modifiersAndFactor", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::AddSigned, Arg::Texture | Arg::Complement, Arg::TFactor, 0, Op::Subtract, Arg::TFactor,
       Arg::Diffuse | Arg::Complement, 0},
      {Op::AddSmooth, Arg::Current, Arg::Specular | Arg::AlphaReplicate, 0, Op::Add, Arg::Current, Arg::Specular, 0}},
     GfxCompare::Always, 0, false},
    {"alphaBlends", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::BlendTextureAlpha, Arg::Texture, Arg::Diffuse, 0, Op::BlendDiffuseAlpha, Arg::Texture, Arg::TFactor, 0},
      {Op::BlendCurrentAlpha, Arg::TFactor, Arg::Current, 0, Op::BlendFactorAlpha, Arg::Diffuse, Arg::Current, 0},
      {Op::BlendTextureAlphaPM, Arg::Current, Arg::Texture, 0, Op::SelectArg2, 0, Arg::Current, 0, 1}},
     GfxCompare::Always, 0, false},
    {"modulateAndAdd", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::ModulateAlphaAddColor, Arg::Texture, Arg::Diffuse, 0, Op::SelectArg1, Arg::Texture, 0, 0},
      {Op::ModulateInvColorAddAlpha, Arg::Current, Arg::TFactor, 0, Op::SelectArg1, Arg::Current, 0, 0},
      {Op::ModulateColorAddAlpha, Arg::Diffuse, Arg::Current, 0, Op::Disable, 0, 0, 0},
      {Op::ModulateInvAlphaAddColor, Arg::TFactor, Arg::Current, 0, Op::SelectArg1, Arg::Current, 0, 0}},
     GfxCompare::Always, 0, false},
    {"dotProductGivesAlphaToo", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::DotProduct3, Arg::Texture, Arg::TFactor, 0, Op::SelectArg1, Arg::Diffuse, 0, 0}}, GfxCompare::Always, 0,
     false},
    {"threeArgumentOperations", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::MultiplyAdd, Arg::Texture, Arg::Diffuse, Arg::TFactor, Op::Lerp, Arg::Texture, Arg::Diffuse, Arg::TFactor},
      {Op::Lerp, Arg::TFactor, Arg::Current, Arg::Texture, Op::MultiplyAdd, Arg::Current, Arg::Current, Arg::Texture}},
     GfxCompare::Always, 0, false},
    // A stage whose first colour argument is a missing texture ends the cascade there.
    {"missingTextureEndsTheCascade", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::Modulate2x, Arg::Diffuse, Arg::TFactor, 0, Op::SelectArg1, Arg::Diffuse, 0, 0},
      {Op::Modulate, Arg::Texture, Arg::Current, 0, Op::Modulate, Arg::Texture, Arg::Current, 0, 0, false}},
     GfxCompare::Always, 0, false},
    // Elsewhere a missing texture reads opaque white.
    {"missingTextureReadsWhite", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::Subtract, Arg::Diffuse, Arg::Texture, 0, Op::Modulate, Arg::Texture, Arg::Diffuse, 0, 0, false}},
     GfxCompare::Always, 0, false},
    {"alphaTestPasses", false, 0, 0, false, false, kMat, kMat, kMat, kMat, {kModulate}, GfxCompare::Greater, 0x50,
     false},
    {"alphaTestFails", false, 0, 0, false, false, kMat, kMat, kMat, kMat, {kModulate}, GfxCompare::Less, 0x50, false},
    {"alphaTestEqual", false, 0, 0, false, false, kMat, kMat, kMat, kMat,
     {{Op::SelectArg1, Arg::Texture, 0, 0, Op::SelectArg1, Arg::Texture, 0, 0}}, GfxCompare::Equal, 0x80, false},
    {"preTransformedIgnoresLighting", true, 1, 1, true, false, kMat, kMat, kMat, kMat, {kModulate},
     GfxCompare::Always, 0, true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. A failure then names the case instead of dumping the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// ---------------------------------------------------------------------------------------------
// The scene's values
// ---------------------------------------------------------------------------------------------
struct Rgba {
    // The zero defaults let the light sums in ReferenceVertex start from nothing.
    float r = 0, g = 0, b = 0, a = 0;
};
// The operators work on all four channels and do not clamp, so values may leave 0..1 within a
// formula. The callers clamp where a colour is handed on, at the end of the vertex stage and after
// each texture stage.
Rgba operator+(Rgba x, Rgba y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
Rgba operator-(Rgba x, Rgba y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
Rgba operator*(Rgba x, Rgba y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
Rgba operator*(float s, Rgba x) { return {s * x.r, s * x.g, s * x.b, s * x.a}; }
Rgba Splat(float v) { return {v, v, v, v}; }
Rgba Clamped(Rgba x)
{
    const auto c = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {c(x.r), c(x.g), c(x.b), c(x.a)};
}
// Splits a packed colour with alpha in the top byte, then red, green and blue. 0xC0A06040 gives r
// = 160/255 = 0.627, g = 0.376, b = 0.251 and a = 0.753.
Rgba FromColor(GfxColor c)
{
    return {Channel(c, 16) / 255.0f, Channel(c, 8) / 255.0f, Channel(c, 0) / 255.0f, Channel(c, 24) / 255.0f};
}
Rgba FromValue(const GfxColorValue& v) { return {v.r, v.g, v.b, v.a}; }

constexpr GfxColor kVertexDiffuse = 0xC0A06040;
constexpr GfxColor kVertexSpecular = 0x80204060;
constexpr GfxColor kTexel0 = 0x80C08040;  // read through the first coordinates
constexpr GfxColor kTexel1 = 0xFF4080C0;  // read through the second
constexpr GfxColor kFactor = 0x8040C080;
constexpr GfxColor kGlobalAmbient = 0xFF202020;
// Also the expected result where the alpha test rejects the pixel, since nothing then covers the
// cleared target.
constexpr GfxColor kClear = 0xFF000000;
// Distance of each mesh vertex from the view axis. The corners written out in Draw depend on it:
// (0.6928, -0.4) has length sqrt(0.48 + 0.16) = 0.8. Changing the radius alone would break the
// equal lighting of the three vertices.
constexpr float kRadius = 0.8f;

// Used both for SetMaterial and by the reference, so the two cannot drift apart. The diffuse alpha
// of 0.9 differs from the vertex colour's 0.753, which lets the alpha show which source was taken.
GfxMaterial Material()
{
    GfxMaterial m;
    m.diffuse = {0.8f, 0.6f, 1.0f, 0.9f};
    m.ambient = {0.5f, 0.4f, 0.3f, 1.0f};
    m.specular = {0.6f, 0.7f, 0.8f, 1.0f};
    m.emissive = {0.05f, 0.1f, 0.0f, 0.0f};
    m.power = 8;
    return m;
}

GfxLight Sun(int i)
{
    GfxLight light;
    light.type = GfxLightType::Directional;
    // The positive z makes the light travel away from the camera and so strike the face whose
    // normal is (0, 0, -1). The reference uses the direction without normalising it, so it must
    // have unit length here. The index tilts it, which keeps two suns distinct.
    light.direction = Vec3Normalize({0.3f * static_cast<float>(i + 1), -0.2f, 1.0f});
    light.diffuse = {0.3f, 0.2f + 0.1f * static_cast<float>(i), 0.1f, 1};
    light.specular = {0.5f, 0.4f, 0.3f, 1};
    light.ambient = {0.05f, 0.02f, 0.04f, 0};
    return light;
}

// Point lights on the view axis, in front of the triangle.
GfxLight Lamp(int i)
{
    GfxLight light;
    light.type = GfxLightType::Point;
    // Lamp 0 is at z = -0.5 and lamp 6 at z = -2.3. From a vertex at radius 0.8 and z = 1 that is
    // a distance of 1.7 to about 3.4, well within the range of 10.
    light.position = {0, 0, -0.5f - 0.3f * static_cast<float>(i)};
    light.diffuse = {0.2f, 0.15f, 0.1f + 0.02f * static_cast<float>(i), 1};
    light.specular = {0.3f, 0.3f, 0.5f, 1};
    light.ambient = {0.02f, 0.0f, 0.01f, 0};
    light.range = 10;
    light.attenuation0 = 0.5f;
    light.attenuation1 = 0.2f;
    light.attenuation2 = 0.05f;
    return light;
}

// Suns come first, then lamps. SetLighting uses the position in this list as the device's light
// index, and the reference walks the same list. One sun and seven lamps fill indices 0 to 7.
std::vector<GfxLight> Lights(const KeyCase& c)
{
    std::vector<GfxLight> lights;
    for (int i = 0; i < c.directionalLights; ++i)
        lights.push_back(Sun(i));
    for (int i = 0; i < c.pointLights; ++i)
        lights.push_back(Lamp(i));
    return lights;
}

// ---------------------------------------------------------------------------------------------
// The reference: Direct3D 9's per-vertex lighting in camera space (the view is the identity)
// ---------------------------------------------------------------------------------------------
float Dot(SPVector3 a, SPVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Returns the alpha along with the colour, which matters for diffuse and specular: their source
// also decides the vertex alpha.
Rgba Source(GfxMaterialSource source, const GfxColorValue& material)
{
    if (source == kColor1)
        return FromColor(kVertexDiffuse);
    if (source == kColor2)
        return FromColor(kVertexSpecular);
    return FromValue(material);
}

// The diffuse and specular colours the vertex stage gives the triangle's vertex (0, r, 1).
void ReferenceVertex(const KeyCase& c, Rgba* diffuse, Rgba* specular)
{
    // Without lighting the vertex colours pass through untouched. The specular one can still be
    // read by a stage through Arg::Specular. The pretransformed quad is given just a diffuse
    // colour, so its specular is taken as zero and the final specular addition changes nothing.
    if (!c.lighting || c.pretransformed) {
        *diffuse = FromColor(kVertexDiffuse);
        *specular = c.pretransformed ? Rgba{} : FromColor(kVertexSpecular);
        return;
    }
    const GfxMaterial m = Material();
    // The top vertex stands for all three. The other two are the same point turned about the view
    // axis, and with this normal the turn does not alter any of the dot products for lights on the
    // axis.
    const SPVector3 p{0, kRadius, 1}, n{0, 0, -1};
    // A local viewer looks from the camera at the origin, so the vector depends on the vertex.
    // Otherwise the viewer counts as infinitely far away and the vector is the same everywhere.
    const SPVector3 toViewer = c.localViewer ? Vec3Normalize({-p.x, -p.y, -p.z}) : SPVector3{0, 0, -1};
    Rgba ambient, lit, shine;
    for (const GfxLight& light : Lights(c)) {
        SPVector3 l;
        float atten = 1;
        if (light.type == GfxLightType::Directional) {
            // The light's direction is the way it travels, while the formulas need the vector from
            // the surface towards the light.
            l = {-light.direction.x, -light.direction.y, -light.direction.z};
        } else {
            const SPVector3 to{light.position.x - p.x, light.position.y - p.y, light.position.z - p.z};
            const float d = std::sqrt(Dot(to, to));
            // A point light beyond its range adds nothing, not even ambient, so this check comes
            // before the ambient sum.
            if (d > light.range)
                continue;
            l = {to.x / d, to.y / d, to.z / d};
            // For lamp 0, d = sqrt(0.64 + 2.25) = 1.7, which gives 1 / (0.5 + 0.34 + 0.1445) =
            // 1.016. The factor is not capped at 1.
            atten = 1 / (light.attenuation0 + light.attenuation1 * d + light.attenuation2 * d * d);
        }
        // Added before the facing test, because a light behind the surface still gives its ambient
        // part.
        ambient = ambient + atten * FromValue(light.ambient);
        // Sun 0 gives 1 / sqrt(1.13) = 0.941 and lamp 0 gives 1.5 / 1.7 = 0.882. At zero or below,
        // the light adds neither diffuse nor specular.
        const float nDotL = Dot(n, l);
        if (nDotL <= 0)
            continue;
        lit = lit + atten * nDotL * FromValue(light.diffuse);
        // The highlight uses the half vector between light and viewer, raised to the material's
        // power, and not a reflected ray. Both inputs have unit length, so the sum lies midway
        // between them.
        const SPVector3 h = Vec3Normalize({l.x + toViewer.x, l.y + toViewer.y, l.z + toViewer.z});
        if (Dot(n, h) > 0)
            shine = shine + atten * std::pow(Dot(n, h), m.power) * FromValue(light.specular);
    }
    const Rgba cd = Source(c.diffuseSource, m.diffuse);
    const Rgba ca = Source(c.ambientSource, m.ambient);
    const Rgba ce = Source(c.emissiveSource, m.emissive);
    *diffuse = Clamped(ce + ca * (FromColor(kGlobalAmbient) + ambient) + cd * lit);
    // Lighting does not touch alpha. It comes from the diffuse source alone and replaces whatever
    // the sum above left there: 0.9 from the material, or 0.753 from the vertex colour.
    diffuse->a = cd.a;
    const Rgba cs = Source(c.specularSource, m.specular);
    *specular = c.specular ? Clamped(cs * shine) : Rgba{};
    // Set after the clamp for the same reason as the diffuse alpha. With specular off the whole
    // colour is zero.
    specular->a = c.specular ? cs.a : 0;
}

// ---------------------------------------------------------------------------------------------
// The reference: the texture stage cascade
// ---------------------------------------------------------------------------------------------
struct StageInputs {
    // Diffuse, specular and factor stay fixed through the cascade. The texture is set anew for
    // each stage, and current carries the result from one stage to the next.
    Rgba diffuse, specular, current, texture, factor;
};

// The low four bits select the source and the higher flags modify it. Selectors without a case
// read current. With the complement flag, texel 0's red of 192/255 becomes 63/255 = 0.247; alpha
// replication then copies the alpha into every channel.
Rgba ArgValue(std::uint32_t arg, const StageInputs& in)
{
    Rgba value = in.current;
    switch (arg & 0xF) {
    case Arg::Diffuse: value = in.diffuse; break;
    case Arg::Texture: value = in.texture; break;
    case Arg::TFactor: value = in.factor; break;
    case Arg::Specular: value = in.specular; break;
    default: break;
    }
    if (arg & Arg::Complement)
        value = Splat(1) - value;
    if (arg & Arg::AlphaReplicate)
        value = Splat(value.a);
    return value;
}

// The alpha weighs the first argument: 1 gives x1 and 0 gives x2.
Rgba Blend(Rgba x1, Rgba x2, float alpha) { return alpha * x1 + (1 - alpha) * x2; }

// Computes all four channels whichever half of the stage is asked for, and the caller keeps the
// colour or the alpha. The three arguments are evaluated even where the operation ignores them, so
// the zeros used as fillers in kCases have no effect. Results are not clamped here.
Rgba Operation(Op op, std::uint32_t arg1, std::uint32_t arg2, std::uint32_t arg0, const StageInputs& in)
{
    const Rgba x1 = ArgValue(arg1, in), x2 = ArgValue(arg2, in), x0 = ArgValue(arg0, in);
    switch (op) {
    case Op::SelectArg1: return x1;
    case Op::SelectArg2: return x2;
    case Op::Modulate: return x1 * x2;
    // On the second coordinates' case, red is 2 * (192/255) * (64/255) = 0.378.
    case Op::Modulate2x: return 2 * (x1 * x2);
    case Op::Modulate4x: return 4 * (x1 * x2);
    case Op::Add: return x1 + x2;
    case Op::AddSigned: return x1 + x2 - Splat(0.5f);
    case Op::AddSigned2x: return 2 * (x1 + x2 - Splat(0.5f));
    // May go negative. Where a missing texture reads as white, diffuse minus 1 is below zero in
    // every colour channel, and the stage's clamp turns it into black.
    case Op::Subtract: return x1 - x2;
    case Op::AddSmooth: return x1 + x2 - x1 * x2;
    case Op::BlendDiffuseAlpha: return Blend(x1, x2, in.diffuse.a);
    case Op::BlendTextureAlpha: return Blend(x1, x2, in.texture.a);
    case Op::BlendFactorAlpha: return Blend(x1, x2, in.factor.a);
    // The first argument is taken as already multiplied by its alpha, so only the second one is
    // scaled.
    case Op::BlendTextureAlphaPM: return x1 + (1 - in.texture.a) * x2;
    case Op::BlendCurrentAlpha: return Blend(x1, x2, in.current.a);
    // In this and the next three operations the first argument's alpha or colour serves as both
    // factor and addend, so swapping the arguments changes the result. The alpha returned is not
    // used when they run as colour operations.
    case Op::ModulateAlphaAddColor: return {x1.r + x1.a * x2.r, x1.g + x1.a * x2.g, x1.b + x1.a * x2.b, x1.a};
    case Op::ModulateColorAddAlpha: return {x1.r * x2.r + x1.a, x1.g * x2.g + x1.a, x1.b * x2.b + x1.a, x1.a};
    case Op::ModulateInvAlphaAddColor:
        return {(1 - x1.a) * x2.r + x1.r, (1 - x1.a) * x2.g + x1.g, (1 - x1.a) * x2.b + x1.b, x1.a};
    case Op::ModulateInvColorAddAlpha:
        return {(1 - x1.r) * x2.r + x1.a, (1 - x1.g) * x2.g + x1.a, (1 - x1.b) * x2.b + x1.a, x1.a};
    case Op::DotProduct3:
        // Each channel is shifted to be signed around 0.5, and the factor 4 scales both shifted
        // values to -1..1. Texel 0 with kFactor gives about 4 * (-0.063) = -0.252, which clamps to
        // 0 in all channels, alpha included.
        return Splat(4 * ((x1.r - 0.5f) * (x2.r - 0.5f) + (x1.g - 0.5f) * (x2.g - 0.5f) + (x1.b - 0.5f) * (x2.b - 0.5f)));
    case Op::MultiplyAdd: return x0 + x1 * x2;
    // Argument 0 is the weight of argument 1, channel by channel.
    case Op::Lerp: return x0 * x1 + (Splat(1) - x0) * x2;
    default: return in.current;
    }
}

// The colour the pixel gets, or the clear colour where the alpha test rejects it.
GfxColor ReferencePixel(const KeyCase& c)
{
    StageInputs in;
    ReferenceVertex(c, &in.diffuse, &in.specular);
    // The first stage finds the diffuse colour in current. With no stages at all, that colour is
    // the pixel.
    in.current = in.diffuse;
    in.factor = FromColor(kFactor);
    for (const StageSpec& stage : c.stages) {
        const bool missing = !stage.texture;
        // SelectArg2 is exempt because it never reads the first argument. Leaving the loop also
        // skips the stage's alpha operation, so the result of the stage before it stands as a
        // whole.
        if (missing && (stage.colorArg1 & 0xF) == Arg::Texture && stage.colorOp != Op::SelectArg2)
            break;
        in.texture = missing ? Splat(1) : FromColor(stage.texCoordIndex == 1 ? kTexel1 : kTexel0);
        const Rgba color = Operation(stage.colorOp, stage.colorArg1, stage.colorArg2, stage.colorArg0, in);
        // Both halves of the stage read the same inputs, so current must not be updated until the
        // alpha is known too. A disabled alpha operation keeps the incoming alpha, while
        // DotProduct3 overrides the alpha operation with its own result.
        float alpha = in.current.a;
        if (stage.colorOp == Op::DotProduct3)
            alpha = color.a;
        else if (stage.alphaOp != Op::Disable)
            alpha = Operation(stage.alphaOp, stage.alphaArg1, stage.alphaArg2, stage.alphaArg0, in).a;
        // Clamping after each stage matters, since the next one must start from a value in 0..1
        // and not from an overflow or a negative difference.
        in.current = Clamped({color.r, color.g, color.b, alpha});
    }
    // Specular is added after the last stage and before the alpha test. Its alpha is left out, so
    // the test sees the cascade's alpha.
    if (c.specular)
        in.current = Clamped(in.current + Rgba{in.specular.r, in.specular.g, in.specular.b, 0});
    // Rounded to 8 bits before comparing, so that Equal can match: a texture alpha of 128/255
    // gives 128, which is 0x80. For the modulated cases 192 * 128 / 255 = 96.4 becomes 96, which
    // passes Greater 0x50 (80) and fails Less.
    const auto a = static_cast<std::uint32_t>(in.current.a * 255 + 0.5f);
    const std::uint32_t ref = c.alphaRef;
    bool passes = true;
    switch (c.alphaFunc) {
    case GfxCompare::Never: passes = false; break;
    case GfxCompare::Less: passes = a < ref; break;
    case GfxCompare::Equal: passes = a == ref; break;
    case GfxCompare::LessEqual: passes = a <= ref; break;
    case GfxCompare::Greater: passes = a > ref; break;
    case GfxCompare::NotEqual: passes = a != ref; break;
    case GfxCompare::GreaterEqual: passes = a >= ref; break;
    default: break;
    }
    return passes ? ToColor(in.current.r, in.current.g, in.current.b, in.current.a) : kClear;
}

// ---------------------------------------------------------------------------------------------
// The device's drawing
// ---------------------------------------------------------------------------------------------
class KeyDrawingFixture : public GlDeviceFixture {
protected:
    // Two texels side by side, read with point sampling.
    void BindTextures(const KeyCase& c)
    {
        ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &texture), HR_OK);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), HR_OK);
        // The left texel is centred at u = 0.25 and the right one at u = 0.75, the values the mesh
        // uses for its first and second coordinates.
        static_cast<GfxColor*>(locked.bits)[0] = kTexel0;
        static_cast<GfxColor*>(locked.bits)[1] = kTexel1;
        texture->UnlockRect(0);
        // Covers every stage, so stages past the case's list get a null texture. Point sampling
        // without mip levels returns the exact texel; blending the two would give a colour the
        // reference does not know.
        for (std::uint32_t s = 0; s < kGfxMaxTextureStages; ++s) {
            const bool used = s < c.stages.size();
            device->SetTexture(s, used && c.stages[s].texture ? texture.get() : nullptr);
            device->SetSamplerState(s, GfxSamplerState::MinFilter, GfxTextureFilter::Point);
            device->SetSamplerState(s, GfxSamplerState::MagFilter, GfxTextureFilter::Point);
            device->SetSamplerState(s, GfxSamplerState::MipFilter, GfxTextureFilter::None);
        }
    }

    void SetStages(const KeyCase& c)
    {
        for (std::uint32_t s = 0; s < kGfxMaxTextureStages; ++s) {
            if (s >= c.stages.size()) {
                // Set explicitly for each remaining stage. For a case without stages this includes
                // stage 0, which leaves the vertex colour as the pixel.
                device->SetTextureStageState(s, GfxStageState::ColorOp, Op::Disable);
                continue;
            }
            const StageSpec& stage = c.stages[s];
            device->SetTextureStageState(s, GfxStageState::ColorOp, stage.colorOp);
            device->SetTextureStageState(s, GfxStageState::ColorArg1, stage.colorArg1);
            device->SetTextureStageState(s, GfxStageState::ColorArg2, stage.colorArg2);
            device->SetTextureStageState(s, GfxStageState::ColorArg0, stage.colorArg0);
            device->SetTextureStageState(s, GfxStageState::AlphaOp, stage.alphaOp);
            device->SetTextureStageState(s, GfxStageState::AlphaArg1, stage.alphaArg1);
            device->SetTextureStageState(s, GfxStageState::AlphaArg2, stage.alphaArg2);
            device->SetTextureStageState(s, GfxStageState::AlphaArg0, stage.alphaArg0);
            device->SetTextureStageState(s, GfxStageState::TexCoordIndex, stage.texCoordIndex);
        }
    }

    void SetLighting(const KeyCase& c)
    {
        // The box spans -1..1 in x and y, with z = 1 between its near and far planes. The
        // projection has no perspective and does not enter the lighting, which is computed in
        // camera space.
        device->SetTransform(GfxTransform::Projection, MatrixOrthoLH(2, 2, 0.1f, 10));
        device->SetMaterial(Material());
        device->SetRenderState(GfxRenderState::Lighting, c.lighting);
        device->SetRenderState(GfxRenderState::Ambient, kGlobalAmbient);
        device->SetRenderState(GfxRenderState::SpecularEnable, c.specular);
        device->SetRenderState(GfxRenderState::LocalViewer, c.localViewer);
        device->SetRenderState(GfxRenderState::DiffuseMaterialSource, c.diffuseSource);
        device->SetRenderState(GfxRenderState::AmbientMaterialSource, c.ambientSource);
        device->SetRenderState(GfxRenderState::SpecularMaterialSource, c.specularSource);
        device->SetRenderState(GfxRenderState::EmissiveMaterialSource, c.emissiveSource);
        // Material and lights are set even when the case has lighting off, so the unlit cases also
        // show that they are then ignored.
        const std::vector<GfxLight> lights = Lights(c);
        for (std::uint32_t i = 0; i < lights.size(); ++i) {
            device->SetLight(i, lights[i]);
            device->LightEnable(i, true);
        }
    }

    void Draw(const KeyCase& c)
    {
        // Draw runs twice per test and clears just the colour target, so the depth test is off to
        // keep the second triangle independent of the first.
        device->SetRenderState(GfxRenderState::ZEnable, false);
        device->SetRenderState(GfxRenderState::CullMode, GfxCull::None);
        device->SetRenderState(GfxRenderState::TextureFactor, kFactor);
        device->SetRenderState(GfxRenderState::AlphaTestEnable, c.alphaFunc != GfxCompare::Always);
        device->SetRenderState(GfxRenderState::AlphaFunc, c.alphaFunc);
        device->SetRenderState(GfxRenderState::AlphaRef, c.alphaRef);
        device->Clear(GfxClear::Target, kClear, 1.0f, 0);
        ASSERT_EQ(device->BeginScene(), HR_OK);
        if (c.pretransformed) {
            // In Direct3D 9 pixel centres lie at whole coordinates, so edges at -0.5 and 31.5
            // cover pixels 0 to 31 exactly.
            DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0.5f, kVertexDiffuse));
        } else {
            const auto vertex = [](float x, float y) {
                // The vertices differ in position alone. With equal normals, colours and
                // coordinates, interpolation gives the same inputs across the triangle.
                return MeshVertex{x, y, 1, 0, 0, -1, kVertexDiffuse, kVertexSpecular, 0.25f, 0.5f, 0.75f, 0.5f};
            };
            DrawMesh({vertex(0, kRadius), vertex(0.6928f, -0.4f), vertex(-0.6928f, -0.4f)}, {0, 1, 2});
        }
        ASSERT_EQ(device->EndScene(), HR_OK);
    }

    void SetState(const KeyCase& c)
    {
        SetLighting(c);
        BindTextures(c);
        SetStages(c);
    }

    // The pixel the reference is held against. The quad's first coordinates reach the first
    // texel left of the middle.
    GfxColor Probe(const KeyCase& c) { return c.pretransformed ? Pixel(8, 14) : Pixel(16, 14); }

    // Held by the fixture because the device is handed a raw pointer, and the texture has to
    // outlive BindTextures for the draws that follow.
    std::shared_ptr<GfxTexture> texture;
};

class GfxStateKeyTest : public KeyDrawingFixture, public ::testing::WithParamInterface<KeyCase> {};

// The colour alone would not prove that a generated program was used, since the general program
// draws the same formulas. The count of built programs shows it: it must rise on the first draw
// and stay put on the second.
TEST_P(GfxStateKeyTest, GeneratedProgramDrawsTheFixedFunctionFormulas)
{
    const KeyCase& c = GetParam();
    SetState(c);
    // Read after the state is set, so the count covers what the draw itself builds.
    const std::uint64_t built = device->Statistics().programsBuilt;
    Draw(c);
    EXPECT_GT(device->Statistics().programsBuilt, built) << "the draw did not use a generated program";
    EXPECT_TRUE(ColorNear(Probe(c), ReferencePixel(c), 3));
    // The same state again builds nothing.
    const std::uint64_t warm = device->Statistics().programsBuilt;
    Draw(c);
    EXPECT_EQ(device->Statistics().programsBuilt, warm);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// which binds the name field of each case.
INSTANTIATE_TEST_SUITE_P(Keys, GfxStateKeyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A generated stage that does not build: the general program draws, and it is told once
// ---------------------------------------------------------------------------------------------
std::vector<std::string> g_messages;

// Shares the drawing and the reference with the parameterised test, so the general program is held
// to the same formulas as the generated ones.
class GfxFailedProgramTest : public KeyDrawingFixture {
protected:
    void SetUp() override
    {
        // The base creates the device first, and the list is emptied after that, so messages from
        // the setup do not enter the count.
        KeyDrawingFixture::SetUp();
        g_messages.clear();
        // The lambda captures nothing and so collects into the file-level list. The sink it
        // replaces is kept for TearDown.
        previous = GfxSetMessageSink([](const char* message) { g_messages.emplace_back(message); });
        // This is a static switch and not part of the device. It must be turned off again in
        // TearDown, or later tests in the same process would fail to build their programs.
        GlProgramCache::FailGeneratedStagesForTests(true);
    }
    void TearDown() override
    {
        GlProgramCache::FailGeneratedStagesForTests(false);
        GfxSetMessageSink(previous);
    }
    GfxMessageSink previous = nullptr;
};

TEST_F(GfxFailedProgramTest, TheGeneralProgramDrawsAndTheFailureIsToldOnce)
{
    const KeyCase& c = kCases[3];  // specular sun and lamp, modulated
    SetState(c);
    // The second frame repeats the same state, which is what shows that a failed stage is
    // remembered: a retry would raise the message count past two.
    for (int frame = 0; frame < 2; ++frame) {
        Draw(c);
        EXPECT_TRUE(ColorNear(Probe(c), ReferencePixel(c), 3)) << "frame " << frame;
    }
    // Neither the failed attempts nor the general program may count as a built program.
    EXPECT_EQ(device->Statistics().programsBuilt, 0u);
    // The vertex and the pixel stage each failed once, and neither is tried again.
    EXPECT_EQ(g_messages.size(), 2u);
}

}  // namespace
