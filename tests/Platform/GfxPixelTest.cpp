// The GL device on Mesa's software renderer draws what Direct3D 9 draws for the same calls.
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "GfxTestSupport.h"
#include "Platform/Input.h"
#include "Platform/SdlEvents.h"
#include "Platform/TextureLoader.h"
#include "Platform/Window.h"

namespace {
using namespace GfxTest;

// The tests index Pixels() as y * 32 + x and draw full-target quads to 31.5, so they depend on the
// fixture giving them a target of 32 by 32 pixels, top row first. A change of that size breaks the
// loops and the quads together.
class GfxPixelTest : public GlDeviceFixture {};

// The clear happens outside BeginScene and EndScene, which Direct3D allows. The loop asserts
// rather than expects, so a wrong clear reports one pixel instead of the same failure for the
// whole target.
TEST_F(GfxPixelTest, ClearFillsTheWholeTargetWithTheColour)
{
    ASSERT_EQ(device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF336699, 1.0f, 0), HR_OK);
    for (const GfxColor pixel : Pixels())
        ASSERT_EQ(pixel, 0xFF336699u);
}

TEST_F(GfxPixelTest, PreTransformedQuadWithHalfPixelOffsetsCoversExactlyItsPixels)
{
    // Direct3D's convention: pixel centres on integers, so -0.5 edges cover whole pixels.
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    // Only the colour is cleared in this test, so the depth test is turned off to keep whatever
    // the depth buffer holds from deciding whether the quad shows.
    device->SetRenderState(GfxRenderState::ZEnable, false);
    ASSERT_EQ(device->BeginScene(), HR_OK);
    // The edges lie at 3.5 and 9.5 across and at 1.5 and 6.5 down. The integer centres between
    // them are columns 4 to 9 and rows 2 to 6, six by five pixels. A device that used GL's own
    // centres at .5 without correction would have its edges exactly on centres, where coverage
    // hangs on the tie rule.
    DrawScreenStrip(*device, ScreenQuad(4 - 0.5f, 2 - 0.5f, 10 - 0.5f, 7 - 0.5f, 0.0f, 0xFFFFFFFF));
    ASSERT_EQ(device->EndScene(), HR_OK);
    const std::vector<GfxColor> pixels = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The ranges are half open like the quad's corners: 4 is the first column inside and
            // 10 the first outside. Checking the whole target catches a quad that is shifted as
            // well as one that is a pixel too large.
            const bool inside = x >= 4 && x < 10 && y >= 2 && y < 7;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * 32 + x)], inside ? 0xFFFFFFFFu : 0xFF000000u)
                << "pixel " << x << "," << y;
        }
}

TEST_F(GfxPixelTest, FullScreenQuadCoversEveryPixelOnce)
{
    // The blue background proves that blending took place: the result 0xFF4000FF keeps the blue of
    // the clear and adds the red of the quad. The alpha is 0xFF plus 0xFF, which saturates at
    // 0xFF.
    device->Clear(GfxClear::Target, 0xFF0000FF, 1.0f, 0);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->SetRenderState(GfxRenderState::AlphaBlendEnable, true);
    device->SetRenderState(GfxRenderState::SrcBlend, GfxBlend::One);
    device->SetRenderState(GfxRenderState::DestBlend, GfxBlend::One);
    device->BeginScene();
    // Additive: a pixel covered twice along the diagonal would show twice the red.
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0.0f, 0xFF400000));
    device->EndScene();
    // Red must be exactly 0x40. A pixel on the shared diagonal drawn by both triangles would read
    // 0x80, and one drawn by neither would read 0x00, so exact equality checks the fill rule in
    // both directions.
    for (const GfxColor pixel : Pixels())
        ASSERT_EQ(pixel, 0xFF4000FFu);
}

}  // namespace

namespace {
using namespace GfxTest;

// ---------------------------------------------------------------------------------------------
// Lighting: Direct3D's per-vertex formula, for a triangle lit the same at its three vertices.
// ---------------------------------------------------------------------------------------------
struct LightingCase {
    // The name becomes the suffix of the test's name through the lambda at the instantiation.
    // GoogleTest therefore needs it to be unique within the suite and made of letters, digits or
    // underscores, with no spaces.
    const char* name;
    // Selects where the diffuse reflectance comes from. The test computes its expected colour from
    // the same choice, so a further source value needs a branch there too: whatever is not
    // Material is treated as the vertex colour.
    GfxMaterialSource diffuseSource;
    // Set in the material case as well, to pure green. If the device took the vertex colour by
    // mistake, the picture would differ clearly from the material's result.
    GfxColor vertexDiffuse;
};

class GfxLightingTest : public GlDeviceFixture, public ::testing::WithParamInterface<LightingCase> {};

// Sets up one scene, draws it through the device, then repeats the lighting sum on the CPU and
// compares. Since the three vertices get the same light, interpolation across the triangle changes
// nothing, and a single pixel shows the per-vertex result.
TEST_P(GfxLightingTest, TriangleLitByDirectionalAndPointLightMatchesTheFixedFunctionFormula)
{
    const LightingCase& c = GetParam();
    // An equilateral triangle in the plane z = 1 facing the camera; a point light on its axis
    // reaches all three vertices at the same distance and angle.
    const float r = 0.8f;
    // The corners lie on a circle of radius 0.8 about the z axis: 0.8 * cos 30 degrees is 0.6928
    // and 0.8 * sin 30 degrees is 0.4. Moving one corner alone would give the vertices different
    // distances to the lamp, and the one expected colour would no longer hold. The order is
    // clockwise on screen.
    const std::vector<MeshVertex> vertices{Vertex(0, r, 1, {0, 0, -1}, c.vertexDiffuse),
                                           Vertex(0.6928f, -0.4f, 1, {0, 0, -1}, c.vertexDiffuse),
                                           Vertex(-0.6928f, -0.4f, 1, {0, 0, -1}, c.vertexDiffuse)};
    GfxMaterial material;
    // The channels differ on purpose, here and in the lights, so that swapped colour channels
    // change the result. The values are also low enough for the sums to stay under 1, where
    // clamping would hide an error.
    material.diffuse = {0.8f, 0.6f, 1.0f, 1.0f};
    material.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    material.emissive = {0.05f, 0.0f, 0.0f, 0.0f};
    GfxLight sun;
    sun.type = GfxLightType::Directional;
    sun.direction = {0, 0, 1};
    sun.diffuse = {0.3f, 0.2f, 0.1f, 1.0f};
    sun.ambient = {0.05f, 0.05f, 0.05f, 0.0f};
    GfxLight lamp;
    lamp.type = GfxLightType::Point;
    // The lamp sits two units in front of the triangle's plane, at z = -1 against z = 1. That 2 is
    // the one in the expected distance and angle below, so the two must change together.
    lamp.position = {0, 0, -1};
    lamp.diffuse = {0.5f, 0.4f, 0.6f, 1.0f};
    lamp.ambient = {0.1f, 0.0f, 0.0f, 0.0f};
    // Direct3D gives no light from a point light beyond its range. The vertices are about 2.15
    // away, well within 10, so the expected sum needs no range term.
    lamp.range = 10;
    lamp.attenuation0 = 0.5f;
    lamp.attenuation1 = 0.25f;
    lamp.attenuation2 = 0.1f;
    const GfxColor globalAmbient = 0xFF202020;

    // A view volume two units wide and high maps x and y from -1 to 1 onto the target, and z = 1
    // lies between the near plane at 0.1 and the far plane at 10.
    device->SetTransform(GfxTransform::Projection, MatrixOrthoLH(2, 2, 0.1f, 10));
    device->SetMaterial(material);
    device->SetRenderState(GfxRenderState::Ambient, globalAmbient);
    // Only the diffuse source changes between the cases. The expected sum takes ambient and
    // emissive from the material in both of them.
    device->SetRenderState(GfxRenderState::DiffuseMaterialSource, c.diffuseSource);
    device->SetLight(0, sun);
    device->SetLight(1, lamp);
    device->LightEnable(0, true);
    device->LightEnable(1, true);
    device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    DrawMesh(vertices, {0, 1, 2});
    device->EndScene();

    // The distance from the lamp to a vertex, by Pythagoras: 0.64 + 4 = 4.64, so d is about 2.154.
    // The attenuation is then 1 / (0.5 + 0.5385 + 0.464), about 0.6655.
    const float d = std::sqrt(r * r + 4.0f);
    const float atten = 1.0f / (lamp.attenuation0 + lamp.attenuation1 * d + lamp.attenuation2 * d * d);
    // The cosine between the normal and the direction to the lamp: the normal runs along z, so it
    // is the z distance over the whole distance, 2 / 2.154 or about 0.9285. The sun shines
    // straight along the normal, so its cosine is 1 and does not appear.
    const float lampAngle = 2.0f / d;
    const float ga = 0x20 / 255.0f;
    // A vertex colour is unpacked into the 0 to 1 range the material uses: in 0xFF40C020 red is
    // 0x40 / 255, about 0.251. Its alpha is written as 1, which holds as long as the cases' vertex
    // colours are opaque.
    const GfxColorValue cd = c.diffuseSource == GfxMaterialSource::Material
                                 ? material.diffuse
                                 : GfxColorValue{Channel(c.vertexDiffuse, 16) / 255.0f, Channel(c.vertexDiffuse, 8) / 255.0f,
                                                 Channel(c.vertexDiffuse, 0) / 255.0f, 1.0f};
    // One channel of the formula. Attenuation applies to the lamp's ambient and diffuse parts but
    // not to the sun or the global ambient. Red with the material source: 0.05 + 0.5 * (0.1255 +
    // 0.05 + 0.0666) + 0.8 * (0.3 + 0.309), about 0.658.
    const auto lit = [&](float ce, float ca, float cdc, float sa, float la, float sd, float ld) {
        return ce + ca * (ga + sa + atten * la) + cdc * (sd + atten * lampAngle * ld);
    };
    const GfxColor expected = ToColor(lit(material.emissive.r, material.ambient.r, cd.r, sun.ambient.r, lamp.ambient.r,
                                          sun.diffuse.r, lamp.diffuse.r),
                                      lit(material.emissive.g, material.ambient.g, cd.g, sun.ambient.g, lamp.ambient.g,
                                          sun.diffuse.g, lamp.diffuse.g),
                                      lit(material.emissive.b, material.ambient.b, cd.b, sun.ambient.b, lamp.ambient.b,
                                          sun.diffuse.b, lamp.diffuse.b),
                                      cd.a);
    // A tolerance is needed because the device and this test round the same sum separately. The
    // second pixel lies outside the triangle and must still hold the clear colour exactly, which
    // shows that the triangle has not filled the target.
    EXPECT_TRUE(ColorNear(Pixel(16, 16), expected));
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Sources, GfxLightingTest,
                         ::testing::Values(LightingCase{"material", GfxMaterialSource::Material, 0xFF00FF00},
                                           LightingCase{"vertexColour", GfxMaterialSource::Color1, 0xFF40C020}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxPixelTest, LightingOffShowsTheVertexColour)
{
    // Neither a material nor a light is set here. With lighting off the vertex colour must come
    // through unchanged, so the comparison below is exact.
    device->SetRenderState(GfxRenderState::Lighting, false);
    device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    DrawMesh({Vertex(0, 1, 0.5f, {0, 0, -1}, 0xFF123456), Vertex(1, -1, 0.5f, {0, 0, -1}, 0xFF123456),
              Vertex(-1, -1, 0.5f, {0, 0, -1}, 0xFF123456)},
             {0, 1, 2});
    device->EndScene();
    // Row 20 is at clip y = 1 - 2 * 20 / 32 = -0.25, where the triangle reaches 0.625 to either
    // side of the middle, so the pixel lies well inside it.
    EXPECT_EQ(Pixel(16, 20), 0xFF123456u);
}

// The normals follow the inverse of the whole world-view matrix: a world matrix that is not
// affine (w' = 1 + z, with z moved by 2) turns the normal of a triangle at z = 0 away from the light.
struct ProjectiveCase {
    const char* name;
    // Written to row 2, column 3 of the world matrix. With row vectors that makes w' = 1 + wFromZ
    // * z, so 0 keeps the matrix affine and 1 makes it projective.
    float wFromZ;
    GfxColor expected;
};

class GfxProjectiveNormalTest : public GlDeviceFixture, public ::testing::WithParamInterface<ProjectiveCase> {};

// Both cases put the triangle in the same place: at z = 0 the matrix gives w' = 1 whatever wFromZ
// is. Only the transformed normal can differ, so a difference in colour comes from the normals
// alone.
TEST_P(GfxProjectiveNormalTest, NormalsFollowTheInverseOfTheWholeWorldViewMatrix)
{
    SPMatrix world = MatrixTranslation(0, 0, 2);
    // The z and w part of the matrix is then {1, f; 2, 1} with f as wFromZ, and its determinant is
    // 1 - 2f. For f = 0 the inverse keeps the z direction. For f = 1 the determinant is -1, the
    // inverse's z entry becomes -1, and a normal pointing to -z comes out pointing to +z.
    // Inverting just the upper 3 by 3 part would miss this.
    world.m[2][3] = GetParam().wFromZ;
    GfxMaterial material;
    material.diffuse = {1, 1, 1, 1};
    GfxLight sun;
    sun.type = GfxLightType::Directional;
    sun.direction = {0, 0, 1};
    sun.diffuse = {1, 1, 1, 1};
    device->SetTransform(GfxTransform::World, world);
    device->SetTransform(GfxTransform::Projection, MatrixOrthoLH(2, 2, 0.1f, 10));
    device->SetMaterial(material);
    // Without ambient light a face turned from the sun is exactly black, and one facing it is
    // exactly white.
    device->SetRenderState(GfxRenderState::Ambient, 0);
    device->SetLight(0, sun);
    device->LightEnable(0, true);
    // The clear is blue, so the black expected in the projective case means a triangle that was
    // drawn unlit. A triangle that was culled or clipped away would leave blue and fail.
    device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF0000FF, 1.0f, 0);
    device->BeginScene();
    DrawMesh({Vertex(0, 0.8f, 0), Vertex(0.6928f, -0.4f, 0), Vertex(-0.6928f, -0.4f, 0)}, {0, 1, 2});
    device->EndScene();
    EXPECT_TRUE(ColorNear(Pixel(16, 16), GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(WorldMatrices, GfxProjectiveNormalTest,
                         ::testing::Values(ProjectiveCase{"affine", 0.0f, 0xFFFFFFFF},
                                           ProjectiveCase{"projective", 1.0f, 0xFF000000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Texture stages
// ---------------------------------------------------------------------------------------------
struct StageCase {
    const char* name;
    // The operations of stage 0. Their first argument is the texture and their second the diffuse
    // colour in all cases, so SelectArg1 shows the texture and SelectArg2 the diffuse.
    GfxTextureOp colorOp;
    GfxTextureOp alphaOp;
    // False sets a null texture on stage 0, while the texture itself is still made and filled.
    bool bindTexture;
    GfxTextureOp stage1ColorOp;  // Disable: one stage only
    GfxColor expected;
};

class GfxTextureStageTest : public GlDeviceFixture, public ::testing::WithParamInterface<StageCase> {};

// Texture and quad are both of a single colour, so texture coordinates and filtering have no
// influence and one pixel shows the result of the stage arithmetic.
TEST_P(GfxTextureStageTest, StageCombinesTextureAndDiffuse)
{
    const StageCase& c = GetParam();
    // Four different channel values make a swapped channel visible. Modulating with the diffuse
    // gives 0xC0 * 0x80 / 0xFF = 96 or 0x60, then 0x40 and 0x20, and the alpha 0x80 * 0xFF / 0xFF
    // stays 0x80: together 0x80604020.
    const GfxColor texel = 0x80C08040;
    const GfxColor diffuse = 0xFF808080;
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &texture), HR_OK);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), HR_OK);
    // Rows are found through the pitch in bytes, since a locked row may be longer than four
    // texels. The byte pointer moves by whole pitches and is turned into a colour pointer
    // afterwards.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<GfxColor*>(static_cast<void*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch))[x] = texel;
    texture->UnlockRect(0);

    device->SetTexture(0, c.bindTexture ? texture.get() : nullptr);
    device->SetTextureStageState(0, GfxStageState::ColorOp, c.colorOp);
    device->SetTextureStageState(0, GfxStageState::ColorArg1, GfxTextureArg::Texture);
    device->SetTextureStageState(0, GfxStageState::ColorArg2, GfxTextureArg::Diffuse);
    device->SetTextureStageState(0, GfxStageState::AlphaOp, c.alphaOp);
    device->SetTextureStageState(0, GfxStageState::AlphaArg1, GfxTextureArg::Texture);
    device->SetTextureStageState(0, GfxStageState::AlphaArg2, GfxTextureArg::Diffuse);
    // Stage 1 works on what stage 0 passes on (Current) and the texture factor set below. In the
    // secondStageModulatesFactor case the texel's 0xC0 times 0x80 / 0xFF gives 0x60. The alpha
    // operation of stage 1 is left as it is, and the expected alpha is still the texel's 0x80.
    device->SetTextureStageState(1, GfxStageState::ColorOp, c.stage1ColorOp);
    device->SetTextureStageState(1, GfxStageState::ColorArg1, GfxTextureArg::Current);
    device->SetTextureStageState(1, GfxStageState::ColorArg2, GfxTextureArg::TFactor);
    // Set in all cases, but it can reach the picture only where stage 1 is enabled.
    device->SetRenderState(GfxRenderState::TextureFactor, 0xFF808080u);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0.0f, diffuse));
    device->EndScene();
    EXPECT_TRUE(ColorNear(Pixel(10, 20), c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, GfxTextureStageTest,
    ::testing::Values(
        StageCase{"modulate", GfxTextureOp::Modulate, GfxTextureOp::Modulate, true, GfxTextureOp::Disable, 0x80604020},
        StageCase{"selectTexture", GfxTextureOp::SelectArg1, GfxTextureOp::SelectArg1, true, GfxTextureOp::Disable,
                  0x80C08040},
        StageCase{"selectDiffuse", GfxTextureOp::SelectArg2, GfxTextureOp::SelectArg2, true, GfxTextureOp::Disable,
                  0xFF808080},
        // An empty stage's texture reads white, so modulate shows the diffuse colour.
        StageCase{"modulateWithoutTexture", GfxTextureOp::Modulate, GfxTextureOp::Modulate, false,
                  GfxTextureOp::Disable, 0xFF808080},
        // A disabled alpha operation passes the diffuse alpha on.
        StageCase{"alphaDisabled", GfxTextureOp::SelectArg1, GfxTextureOp::Disable, true, GfxTextureOp::Disable,
                  0xFFC08040},
        StageCase{"secondStageModulatesFactor", GfxTextureOp::SelectArg1, GfxTextureOp::SelectArg1, true,
                  GfxTextureOp::Modulate, 0x80604020}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Blending, depth and culling
// ---------------------------------------------------------------------------------------------
TEST_F(GfxPixelTest, AlphaBlendingMixesSourceAndDestinationByAlpha)
{
    // The quad covers the target with a half-transparent red over opaque blue, so source and
    // destination contribute to different channels and can be told apart.
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->SetRenderState(GfxRenderState::AlphaBlendEnable, true);
    device->SetRenderState(GfxRenderState::SrcBlend, GfxBlend::SrcAlpha);
    device->SetRenderState(GfxRenderState::DestBlend, GfxBlend::InvSrcAlpha);
    device->Clear(GfxClear::Target, 0xFF0000FF, 1.0f, 0);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0.0f, 0x80FF0000));
    device->EndScene();
    // The 0x80 of the source alpha is 128 / 255, about 0.502, not exactly a half. Red becomes a
    // and blue 1 - a, about 0.498. The same factors apply to the alpha channel: a * a from the
    // source plus 1 * (1 - a) from the destination, about 0.75.
    const float a = 128.0f / 255.0f;
    EXPECT_TRUE(ColorNear(Pixel(5, 5), ToColor(a, 0.0f, 1.0f - a, a * a + (1.0f - a))));
}

struct DepthCase {
    const char* name;
    // The function is in force for both quads of the test. It has to let depth 0.5 pass against
    // the cleared 1.0, or the red quad would not be drawn and a case expecting red would fail.
    // Greater, for instance, could not be added without changing the test.
    GfxCompare func;
    // The depth of the second quad. The first quad always lies at 0.5, so equal, smaller and
    // larger values cover the three outcomes of a comparison.
    float z;
    bool passes;
};

class GfxDepthTest : public GlDeviceFixture, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(GfxDepthTest, SecondQuadPassesTheDepthTestByItsFunction)
{
    const DepthCase& c = GetParam();
    device->SetRenderState(GfxRenderState::ZFunc, c.func);
    // The depth buffer starts at 1.0, the far end, so the first quad passes and leaves 0.5 for the
    // second to be compared with.
    device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0.5f, 0xFFFF0000));
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, c.z, 0xFF00FF00));
    device->EndScene();
    // The clear colour is black and neither quad is, so a result of black would mean that the
    // first quad was rejected too.
    EXPECT_EQ(Pixel(16, 16), c.passes ? 0xFF00FF00u : 0xFFFF0000u);
}

INSTANTIATE_TEST_SUITE_P(Functions, GfxDepthTest,
                         ::testing::Values(DepthCase{"lessEqualEqual", GfxCompare::LessEqual, 0.5f, true},
                                           DepthCase{"lessEqualNearer", GfxCompare::LessEqual, 0.3f, true},
                                           DepthCase{"lessEqualFarther", GfxCompare::LessEqual, 0.7f, false},
                                           DepthCase{"lessRejectsEqual", GfxCompare::Less, 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The red quad lies at 0.2 but must leave the cleared 1.0 in place, so the green one at 0.6 is
// drawn over it. Had the red quad written its depth, 0.6 would be farther than 0.2 and the pixel
// would stay red.
TEST_F(GfxPixelTest, DepthWritesOffLeaveTheDepthBufferAlone)
{
    device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // The write state changes between two draws of the same scene, so it has to take effect per
    // draw and not once per scene.
    device->SetRenderState(GfxRenderState::ZWriteEnable, false);
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0.2f, 0xFFFF0000));
    device->SetRenderState(GfxRenderState::ZWriteEnable, true);
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0.6f, 0xFF00FF00));
    device->EndScene();
    EXPECT_EQ(Pixel(16, 16), 0xFF00FF00u);
}

// Z off: pre-transformed vertices beyond the depth range still draw (interface quads rely on it).
class GfxDepthOffTest : public GlDeviceFixture, public ::testing::WithParamInterface<float> {};

// Direct3D does not clip these vertices by depth while Z is off. GL clips primitives to its depth
// range unless told otherwise, and then the quad would vanish and the pixel keep the black of the
// clear.
TEST_P(GfxDepthOffTest, PreTransformedQuadOutsideTheDepthRangeDrawsWhileZIsOff)
{
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, GetParam(), 0xFF00FF00));
    device->EndScene();
    EXPECT_EQ(Pixel(16, 16), 0xFF00FF00u);
}

// One depth in front of the range, one a little beyond it and one far beyond it, so a device that
// merely widened the range by a small amount would still fail.
INSTANTIATE_TEST_SUITE_P(Depths, GfxDepthOffTest, ::testing::Values(-0.5f, 1.5f, 40.0f));

struct CullCase {
    const char* name;
    // The mode names the winding that is removed, not the one that counts as the front: CCW culls
    // triangles that run counter-clockwise on the screen.
    GfxCull mode;
    bool clockwiseOnScreen;
    bool drawn;
};

class GfxCullTest : public GlDeviceFixture, public ::testing::WithParamInterface<CullCase> {};

// The same three corners are used in both orders, so the covered pixels are identical and only the
// winding decides whether the triangle appears. GL counts rows from the bottom, so a device that
// flips the picture has to swap its winding as well.
TEST_P(GfxCullTest, TriangleIsCulledByItsScreenWinding)
{
    const CullCase& c = GetParam();
    device->SetRenderState(GfxRenderState::Lighting, false);
    device->SetRenderState(GfxRenderState::CullMode, c.mode);
    // World y is up, the screen's y down: top, bottom right, bottom left is clockwise on screen.
    const MeshVertex top = Vertex(0, 1, 0.5f), right = Vertex(1, -1, 0.5f), left = Vertex(-1, -1, 0.5f);
    device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // Exchanging the last two corners reverses the winding. The indices stay 0, 1, 2 in both
    // orders.
    DrawMesh(c.clockwiseOnScreen ? std::vector<MeshVertex>{top, right, left} : std::vector<MeshVertex>{top, left, right},
             {0, 1, 2});
    device->EndScene();
    EXPECT_EQ(Pixel(16, 20), c.drawn ? 0xFFFFFFFFu : 0xFF000000u);
}

// Each of the two culling modes is tried with both windings. None is tried with the
// counter-clockwise one, which the CCW mode removes.
INSTANTIATE_TEST_SUITE_P(Modes, GfxCullTest,
                         ::testing::Values(CullCase{"ccwCullsCounterClockwise", GfxCull::CCW, false, false},
                                           CullCase{"ccwKeepsClockwise", GfxCull::CCW, true, true},
                                           CullCase{"cwCullsClockwise", GfxCull::CW, true, false},
                                           CullCase{"cwKeepsCounterClockwise", GfxCull::CW, false, true},
                                           CullCase{"noneKeepsBoth", GfxCull::None, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxPixelTest, ScreenCameraWithHalfPixelOffsetsCoversExactlyItsPixels)
{
    // The 2D camera: an off-centre orthographic view of the screen in pixels, y downward.
    device->SetTransform(GfxTransform::View, MatrixOrthoOffCenterLH(0, 32, 32, 0, 0, 1));
    // The matrix above maps x from 0..32 to -1..1. An edge at 2.5 lands at -0.84375, halfway
    // between the centres of pixels 2 and 3, so this transformed path has to cover pixels by the
    // same convention as pre-transformed vertices do.
    device->SetRenderState(GfxRenderState::Lighting, false);
    device->SetRenderState(GfxRenderState::CullMode, GfxCull::None);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // Columns 3 to 8 and rows 5 to 7 have their centres inside the edges. The two triangles share
    // the edge between vertices 1 and 2, and a gap along it would show as a black pixel.
    DrawMesh({Vertex(3 - 0.5f, 5 - 0.5f, 0), Vertex(9 - 0.5f, 5 - 0.5f, 0), Vertex(3 - 0.5f, 8 - 0.5f, 0),
              Vertex(9 - 0.5f, 8 - 0.5f, 0)},
             {0, 1, 2, 2, 1, 3});
    device->EndScene();
    const std::vector<GfxColor> pixels = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 3 && x < 9 && y >= 5 && y < 8;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * 32 + x)], inside ? 0xFFFFFFFFu : 0xFF000000u)
                << "pixel " << x << "," << y;
        }
}

TEST_F(GfxPixelTest, ClearTouchesOnlyTheViewport)
{
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    // The viewport is given as x, y, width and height, so it covers columns 4 to 11 and rows 6 and
    // 7. GL's clear ignores its viewport and heeds the scissor box, so the device has to restrict
    // the clear itself.
    ASSERT_EQ(device->SetViewport({4, 6, 8, 2, 0.0f, 1.0f}), HR_OK);
    device->Clear(GfxClear::Target, 0xFFFFFFFF, 1.0f, 0);
    // A viewport two rows high near the top also shows a wrong vertical flip: counted from the
    // bottom it would land on rows 24 and 25.
    const std::vector<GfxColor> pixels = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 6 && y < 8;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * 32 + x)], inside ? 0xFFFFFFFFu : 0xFF000000u);
        }
}

TEST_F(GfxPixelTest, ViewportLargerThanTheTargetMapsByItselfAndIsCutAtTheTarget)
{
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    // Twice the target's size, with a MaxZ above 1: the target shows the viewport's top-left quarter.
    ASSERT_EQ(device->SetViewport({0, 0, 64, 64, 0.0f, 2.0f}), HR_OK);
    device->SetRenderState(GfxRenderState::Lighting, false);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->SetRenderState(GfxRenderState::CullMode, GfxCull::None);
    device->BeginScene();
    // Clip space x -1..0 and y 0..1 is the viewport's top-left quarter, all of the target; the
    // quad reaches a little past it, off the pixel centres on its edges.
    const float left = -1.1f, right = 0.05f, top = 1.1f, bottom = -0.05f;
    // In a viewport 64 wide, x = -1.1 falls at pixel -3.2 and 0.05 at 33.6, and the heights work
    // out the same way, so the target's 32 by 32 pixels are covered. If the viewport were shrunk
    // to the target before mapping, the right edge would fall at 16.8 and half of the target would
    // stay black.
    DrawMesh({Vertex(left, top, 0.5f, {0, 0, -1}, 0xFF00FF00), Vertex(right, top, 0.5f, {0, 0, -1}, 0xFF00FF00),
              Vertex(left, bottom, 0.5f, {0, 0, -1}, 0xFF00FF00), Vertex(right, bottom, 0.5f, {0, 0, -1}, 0xFF00FF00)},
             {0, 1, 2, 2, 1, 3});
    device->EndScene();
    for (const GfxColor pixel : Pixels())
        ASSERT_EQ(pixel, 0xFF00FF00u);
    // A clear of a viewport reaching past the target clears what of it lies on the target.
    ASSERT_EQ(device->SetViewport({16, 8, 64, 64, 0.0f, 1.0f}), HR_OK);
    // Columns 16 to 31 and rows 8 to 31 turn white, and the rest must keep the green of the draw
    // before.
    device->Clear(GfxClear::Target, 0xFFFFFFFF, 1.0f, 0);
    const std::vector<GfxColor> pixels = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * 32 + x)], x >= 16 && y >= 8 ? 0xFFFFFFFFu : 0xFF00FF00u)
                << "pixel " << x << "," << y;
}

}  // namespace

namespace {
using namespace GfxTest;

// ---------------------------------------------------------------------------------------------
// Render targets and copies
// ---------------------------------------------------------------------------------------------
class GfxTargetTest : public GlDeviceFixture {
protected:
    // The target is not square, so exchanged width and height show up. Its 4:3 shape also matches
    // the 256 by 192 texture, which is exactly four times as large in both directions.
    void SetUp() override { MakeDevice(64, 48); }

    // Top half red, bottom left green, bottom right blue.
    void DrawPattern()
    {
        // The three fields differ between top and bottom and, in the lower half, between left and
        // right. A picture that is upside down or mirrored therefore fails ExpectPattern.
        device->SetRenderState(GfxRenderState::ZEnable, false);
        device->BeginScene();
        DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 63.5f, 23.5f, 0, 0xFFFF0000));
        DrawScreenStrip(*device, ScreenQuad(-0.5f, 23.5f, 31.5f, 47.5f, 0, 0xFF00FF00));
        DrawScreenStrip(*device, ScreenQuad(31.5f, 23.5f, 63.5f, 47.5f, 0, 0xFF0000FF));
        device->EndScene();
    }
    // Checks four points placed by fractions of the size, so the same function serves the 64 by 48
    // and the 256 by 192 picture. At 64 by 48 they are (16,6), (48,6), (8,42) and (56,42), far
    // enough from the borders for linear filtering not to touch them.
    static void ExpectPattern(const std::vector<GfxColor>& pixels, int width, int height)
    {
        const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
        EXPECT_EQ(at(width / 4, height / 8), 0xFFFF0000u);
        EXPECT_EQ(at(width * 3 / 4, height / 8), 0xFFFF0000u);
        EXPECT_EQ(at(width / 8, height * 7 / 8), 0xFF00FF00u);
        EXPECT_EQ(at(width * 7 / 8, height * 7 / 8), 0xFF0000FFu);
    }
};

TEST_F(GfxTargetTest, StretchRectIntoA256By192TargetAndBackKeepsThePicture)
{
    DrawPattern();
    std::shared_ptr<GfxTexture> target;
    ASSERT_EQ(device->CreateTexture(256, 192, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default, &target),
              HR_OK);
    std::shared_ptr<GfxSurface> small, back;
    ASSERT_EQ(target->GetSurfaceLevel(0, &small), HR_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &back), HR_OK);

    // Null rectangles mean the whole of both surfaces. The enlarged picture is checked at once,
    // before the way back, so that a failure tells which of the two copies went wrong.
    ASSERT_EQ(device->StretchRect(back.get(), nullptr, small.get(), nullptr, GfxTextureFilter::Linear), HR_OK);
    ExpectPattern(SurfacePixels(*small), 256, 192);

    // The back buffer still holds the drawn pattern. Without this clear the last check would pass
    // even if the second copy did nothing.
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->StretchRect(small.get(), nullptr, back.get(), nullptr, GfxTextureFilter::Linear), HR_OK);
    ExpectPattern(Pixels(), 64, 48);
}

TEST_F(GfxTargetTest, DrawingIntoATextureTargetAndSamplingItShowsTheDrawing)
{
    std::shared_ptr<GfxTexture> target;
    ASSERT_EQ(device->CreateTexture(64, 48, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default, &target),
              HR_OK);
    std::shared_ptr<GfxSurface> surface, back;
    target->GetSurfaceLevel(0, &surface);
    device->GetRenderTarget(0, &back);
    // The target has the back buffer's size, so DrawPattern works on it unchanged. A device that
    // stores textures and its back buffer with opposite row orders would show the pattern upside
    // down at the end.
    ASSERT_EQ(device->SetRenderTarget(0, surface.get()), HR_OK);
    DrawPattern();
    // The texture has to stop being the render target before it is sampled, because reading a
    // texture while drawing into it is undefined in GL.
    ASSERT_EQ(device->SetRenderTarget(0, back.get()), HR_OK);
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, target.get());
    device->SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::SelectArg1);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 63.5f, 47.5f, 0, 0xFFFFFFFF));
    device->EndScene();
    device->SetTexture(0, nullptr);
    ExpectPattern(Pixels(), 64, 48);
}

TEST_F(GfxTargetTest, EveryLevelOfAMipmappedTargetIsATarget)
{
    std::shared_ptr<GfxTexture> target;
    // A level count of 0 asks for the full chain down to one texel: 16x8, 8x4, 4x2, 2x1 and 1x1,
    // five levels.
    ASSERT_EQ(device->CreateTexture(16, 8, 0, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default, &target),
              HR_OK);
    ASSERT_EQ(target->LevelCount(), 5u);
    const GfxColor colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    device->SetRenderState(GfxRenderState::ZEnable, false);
    for (std::uint32_t level = 0; level < 5; ++level) {
        std::shared_ptr<GfxSurface> surface;
        ASSERT_EQ(target->GetSurfaceLevel(level, &surface), HR_OK);
        // No viewport is set in this loop. As in Direct3D 9, a new render target brings a viewport
        // of its own full size, so the clear and the quad fit the level in question.
        ASSERT_EQ(device->SetRenderTarget(0, surface.get()), HR_OK);
        device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
        const float width = static_cast<float>(16 >> level);
        // The height reaches 1 at level 3 already, and 8 >> 4 would be 0 at level 4. The width
        // needs no such limit, since 16 >> 4 is still 1.
        const float height = static_cast<float>(std::max(8 >> level, 1));
        device->BeginScene();
        DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, width - 0.5f, height - 0.5f, 0, colors[level]));
        device->EndScene();
    }
    // Reading back waits until the five levels are drawn. That way a draw that went to the wrong
    // level and overwrote an earlier one is noticed.
    for (std::uint32_t level = 0; level < 5; ++level) {
        std::shared_ptr<GfxSurface> surface;
        target->GetSurfaceLevel(level, &surface);
        for (const GfxColor pixel : SurfacePixels(*surface))
            ASSERT_EQ(pixel, colors[level]) << "level " << level;
    }
}

TEST_F(GfxTargetTest, SixteenBitFullScreenBackBufferStoresR5G6B5)
{
    GfxPresentParameters params = WindowedParameters(16, 16, GfxFormat::R5G6B5);
    params.windowed = false;
    ASSERT_EQ(system->CheckDeviceType(GfxFormat::R5G6B5, GfxFormat::R5G6B5, false), HR_OK);
    // The fixture's own device is released before another is created in its place, so two devices
    // do not exist side by side.
    device.reset();
    ASSERT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device), HR_OK);
    device->Clear(GfxClear::Target, 0xFFFF0000, 1.0f, 0);
    std::shared_ptr<GfxSurface> back;
    device->GetRenderTarget(0, &back);
    GfxSurfaceDesc desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.format, GfxFormat::R5G6B5);
    GfxLockedRect locked;
    // The raw stored pixels are checked through a lock, because a helper that hands out 32-bit
    // colours could not show that the surface holds 16 bits.
    ASSERT_EQ(back->LockRect(&locked, nullptr, GfxLock::ReadOnly), HR_OK);
    // Sixteen pixels of two bytes make 32 bytes a row. Pure red fills the upper five bits of an
    // R5G6B5 value, 31 << 11 = 0xF800.
    EXPECT_EQ(locked.pitch, 32);
    EXPECT_EQ(*static_cast<const std::uint16_t*>(locked.bits), 0xF800);
    back->UnlockRect();
}

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------
TEST_F(GfxPixelTest, Dxt1TextureDrawsItsBlockColour)
{
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GfxFormat::Dxt1, GfxPool::Managed, &texture), HR_OK);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), HR_OK);
    // One block: colour 0 pure green (R5G6B5 0x07E0), colour 1 black, every texel index 0.
    const std::uint8_t block[8] = {0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0};
    // A 4 by 4 Dxt1 texture is a single block of eight bytes, so this fills the level. The colours
    // are stored low byte first. Colour 0 is the larger number, which selects the opaque
    // four-colour mode, and index 0 names colour 0 itself.
    std::memcpy(locked.bits, block, sizeof(block));
    texture->UnlockRect(0);
    device->SetTexture(0, texture.get());
    device->SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::SelectArg1);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0, 0xFFFFFFFF));
    device->EndScene();
    EXPECT_EQ(Pixel(7, 21), 0xFF00FF00u);
}

TEST_F(GfxPixelTest, LockingPartOfATextureChangesOnlyThatPart)
{
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, GfxFormat::X8R8G8B8, GfxPool::Managed, &texture), HR_OK);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), HR_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            static_cast<GfxColor*>(static_cast<void*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch))[x] = 0xFF0000FF;
    texture->UnlockRect(0);
    // Left, top, right and bottom, with the last two exclusive: columns 2 to 4 of row 3, three
    // texels.
    const GfxRect part{2, 3, 5, 4};
    // With a rectangle, the returned pointer is that of the rectangle's first texel, so the loop
    // below counts from 0 and not from column 2.
    ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), HR_OK);
    for (int x = 0; x < 3; ++x)
        static_cast<GfxColor*>(locked.bits)[x] = 0x00FF0000;  // alpha of an X8 texel is not kept
    texture->UnlockRect(0);

    device->SetTexture(0, texture.get());
    device->SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::SelectArg1);
    // The alpha is taken from the texture as well, so the changed texels, written with alpha 0,
    // show that an X8 texture reads as opaque: the expected value is 0xFFFF0000.
    device->SetTextureStageState(0, GfxStageState::AlphaOp, GfxTextureOp::SelectArg1);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->BeginScene();
    // Eight pixels for eight texels, with the half-pixel offset, put each pixel centre on a texel
    // centre. Neighbouring texels do not mix, and the exact comparison per texel is possible.
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0, 0xFFFFFFFF));
    device->EndScene();
    const std::vector<GfxColor> pixels = Pixels();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The texels around the rectangle must still be blue. An unlock that uploaded the
            // rectangle to the wrong place, or the level with undefined contents outside it, would
            // fail here.
            const bool changed = y == 3 && x >= 2 && x < 5;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * 32 + x)], changed ? 0xFFFF0000u : 0xFF0000FFu)
                << x << "," << y;
        }
}

// ---------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------
TEST_F(GfxPixelTest, DiscardingADynamicBufferLeavesDrawsAlreadyMadeAlone)
{
    std::shared_ptr<GfxVertexBuffer> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), GfxUsage::Dynamic | GfxUsage::WriteOnly,
                                         GfxFvf::ScreenQuad, GfxPool::Default, &buffer),
              HR_OK);
    // An ASSERT inside a lambda leaves just the lambda, and it needs a void return. After a failed
    // fill the test therefore runs on and reports the wrong pixels too.
    const auto fill = [&](const std::vector<ScreenVertex>& quad) {
        void* data = nullptr;
        // Offset and size 0 lock the whole buffer. Discard lets the device hand out other memory,
        // so that draws already issued keep the contents they were given.
        ASSERT_EQ(buffer->Lock(0, 0, &data, GfxLock::Discard | GfxLock::NoSysLock), HR_OK);
        std::memcpy(data, quad.data(), quad.size() * sizeof(ScreenVertex));
        ASSERT_EQ(buffer->Unlock(), HR_OK);
    };
    std::shared_ptr<GfxIndexBuffer> indices;
    // Twelve bytes hold six 16-bit indices, two triangles. These indices are written once and
    // serve both draws.
    ASSERT_EQ(device->CreateIndexBuffer(12, GfxUsage::WriteOnly, GfxFormat::Index16, GfxPool::Managed, &indices), HR_OK);
    void* data = nullptr;
    indices->Lock(0, 0, &data, 0);
    const std::uint16_t quadIndices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, quadIndices, sizeof(quadIndices));
    indices->Unlock();

    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->SetFVF(GfxFvf::ScreenQuad);
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetStreamSource(0, buffer.get(), 0, sizeof(ScreenVertex));
    device->SetIndices(indices.get());
    // Both draws are queued before GL has drawn anything: the second fill must not reach the first.
    fill(ScreenQuad(-0.5f, -0.5f, 15.5f, 31.5f, 0, 0xFFFF0000));
    ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 4, 0, 2), HR_OK);
    fill(ScreenQuad(15.5f, -0.5f, 31.5f, 31.5f, 0, 0xFF00FF00));
    ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 4, 0, 2), HR_OK);
    device->EndScene();
    // If the second fill had reached the first draw, both draws would cover the right half and the
    // left would still show the black clear.
    EXPECT_EQ(Pixel(4, 16), 0xFFFF0000u);
    EXPECT_EQ(Pixel(28, 16), 0xFF00FF00u);
}

// A fill that uses a few vertices of a large dynamic pair sends GL those alone: the discarding
// lock's range first, then a no-overwrite lock's appended range beside it.
TEST_F(GfxPixelTest, DynamicBuffersSendOnlyTheRangesTheDrawsRead)
{
    // Far more than the eight vertices and twelve indices used, so that sending a whole buffer
    // would raise the byte count clearly above the expected one.
    constexpr std::uint32_t kCapacity = 1024;
    std::shared_ptr<GfxVertexBuffer> vertices;
    std::shared_ptr<GfxIndexBuffer> indices;
    ASSERT_EQ(device->CreateVertexBuffer(kCapacity * sizeof(ScreenVertex), GfxUsage::Dynamic | GfxUsage::WriteOnly,
                                         GfxFvf::ScreenQuad, GfxPool::Default, &vertices),
              HR_OK);
    ASSERT_EQ(device->CreateIndexBuffer(kCapacity * 2, GfxUsage::Dynamic | GfxUsage::WriteOnly, GfxFormat::Index16,
                                        GfxPool::Default, &indices),
              HR_OK);
    // Quad `n` at vertices 4n..4n+3 and indices 6n..6n+5, locked whole with discard for the first.
    const auto write = [&](std::uint32_t n, const std::vector<ScreenVertex>& quad) {
        // NoOverwrite is a promise not to touch what earlier draws read, so the device need
        // neither wait nor copy. Quad 1 keeps that promise by writing behind the range of quad 0.
        const std::uint32_t flags = n == 0 ? GfxLock::Discard : GfxLock::NoOverwrite;
        void* data = nullptr;
        ASSERT_EQ(vertices->Lock(n == 0 ? 0 : n * 4 * sizeof(ScreenVertex), n == 0 ? 0 : 4 * sizeof(ScreenVertex), &data,
                                 flags),
                  HR_OK);
        std::memcpy(data, quad.data(), 4 * sizeof(ScreenVertex));
        ASSERT_EQ(vertices->Unlock(), HR_OK);
        ASSERT_EQ(indices->Lock(n == 0 ? 0 : n * 12, n == 0 ? 0 : 12, &data, flags), HR_OK);
        // The indices count from the start of the buffer: quad 1 uses vertices 4 to 7. The draws
        // can then leave the base vertex at 0.
        const std::uint16_t base = static_cast<std::uint16_t>(4 * n);
        const std::uint16_t quadIndices[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                              static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1),
                                              static_cast<std::uint16_t>(base + 3)};
        std::memcpy(data, quadIndices, sizeof(quadIndices));
        ASSERT_EQ(indices->Unlock(), HR_OK);
    };
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->SetFVF(GfxFvf::ScreenQuad);
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    // The counter runs over the device's whole life, so the test compares differences and is not
    // disturbed by earlier uploads.
    const std::uint64_t sentBefore = device->Statistics().uploadBytes;
    device->BeginScene();
    device->SetStreamSource(0, vertices.get(), 0, sizeof(ScreenVertex));
    device->SetIndices(indices.get());
    write(0, ScreenQuad(-0.5f, -0.5f, 15.5f, 31.5f, 0, 0xFFFF0000));
    ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 4, 0, 2), HR_OK);
    write(1, ScreenQuad(15.5f, -0.5f, 31.5f, 31.5f, 0, 0xFF00FF00));
    // Lowest vertex index 4, four vertices, first index 6, two triangles. These figures tell the
    // device which range the draw reads, so they have to match what the second write filled.
    ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 4, 4, 6, 2), HR_OK);
    device->EndScene();
    // Two quads, each of four vertices and twelve bytes of indices. For quad 0 the lock covered
    // the buffers whole, so the size of the lock alone cannot be what is sent: the draw's range
    // decides.
    EXPECT_EQ(device->Statistics().uploadBytes - sentBefore, 2 * (4 * sizeof(ScreenVertex) + 12));
    EXPECT_EQ(Pixel(4, 16), 0xFFFF0000u);
    EXPECT_EQ(Pixel(28, 16), 0xFF00FF00u);
}

// A lock of part of a dynamic buffer, without discard, leaves the rest as it was written, also
// after draws have read it.
TEST_F(GfxPixelTest, APartialLockOfADynamicBufferKeepsTheRest)
{
    std::shared_ptr<GfxVertexBuffer> vertices;
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), GfxUsage::Dynamic | GfxUsage::WriteOnly,
                                         GfxFvf::ScreenQuad, GfxPool::Default, &vertices),
              HR_OK);
    std::shared_ptr<GfxIndexBuffer> indices;
    ASSERT_EQ(device->CreateIndexBuffer(24, GfxUsage::WriteOnly, GfxFormat::Index16, GfxPool::Managed, &indices), HR_OK);
    void* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), HR_OK);
    // The second quad's indices are those of the first plus 4, so one draw of four triangles reads
    // both halves of the vertex buffer.
    const std::uint16_t quadIndices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    std::memcpy(data, quadIndices, sizeof(quadIndices));
    ASSERT_EQ(indices->Unlock(), HR_OK);
    // Taken after the index buffer's lock, so that the difference checked at the end covers the
    // two vertex locks alone.
    const std::uint64_t inPlaceBefore = device->Statistics().locksInPlace;
    const auto write = [&](std::uint32_t firstQuad, std::uint32_t flags, const std::vector<ScreenVertex>& quads) {
        ASSERT_EQ(vertices->Lock(firstQuad * 4 * sizeof(ScreenVertex), quads.size() * sizeof(ScreenVertex), &data, flags),
                  HR_OK);
        std::memcpy(data, quads.data(), quads.size() * sizeof(ScreenVertex));
        ASSERT_EQ(vertices->Unlock(), HR_OK);
    };
    // The clear comes first in each round. Otherwise the left half could still show the red of the
    // previous round although the vertices for it had been lost.
    const auto drawBoth = [&] {
        device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetStreamSource(0, vertices.get(), 0, sizeof(ScreenVertex));
        device->SetIndices(indices.get());
        ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 8, 0, 4), HR_OK);
        device->EndScene();
    };
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->SetFVF(GfxFvf::ScreenQuad);
    std::vector<ScreenVertex> quads = ScreenQuad(-0.5f, -0.5f, 15.5f, 31.5f, 0, 0xFFFF0000);
    const std::vector<ScreenVertex> right = ScreenQuad(15.5f, -0.5f, 31.5f, 31.5f, 0, 0xFF00FF00);
    quads.insert(quads.end(), right.begin(), right.end());
    write(0, GfxLock::Discard, quads);
    drawBoth();
    // Confirms that the first version was really drawn from the buffer before part of it is
    // rewritten. Reading the pixel also makes GL finish that draw.
    ASSERT_EQ(Pixel(28, 16), 0xFF00FF00u);
    // The flags are 0: the lock neither discards the buffer nor promises to leave used data alone.
    // The device has to keep the first quad's four vertices and still let the second quad's be
    // replaced.
    write(1, 0, ScreenQuad(15.5f, -0.5f, 31.5f, 31.5f, 0, 0xFF0000FF));
    drawBoth();
    // Two locks, the discarding one and the partial one, and both must have been counted as in
    // place.
    EXPECT_EQ(device->Statistics().locksInPlace - inPlaceBefore, 2u) << "the locks wrote the system copy";
    EXPECT_EQ(Pixel(4, 16), 0xFFFF0000u);
    EXPECT_EQ(Pixel(28, 16), 0xFF0000FFu);
}

TEST_F(GfxPixelTest, FailedLocksGiveNoMemory)
{
    std::shared_ptr<GfxVertexBuffer> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(480, GfxUsage::Dynamic, GfxFvf::Mesh, GfxPool::Default, &buffer), HR_OK);
    // The pointer starts out as a value that is not null, so the check for null proves that the
    // failing Lock wrote to it.
    void* data = reinterpret_cast<void*>(1);
    // Offset 400 plus 96 bytes ends at 496, past the buffer's 480.
    EXPECT_EQ(buffer->Lock(400, 96, &data, 0), HR_GFX_INVALID_CALL);  // past the end
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(buffer->Lock(0, 0, &data, GfxLock::Discard), HR_OK);
    void* second = reinterpret_cast<void*>(1);
    EXPECT_EQ(buffer->Lock(0, 0, &second, 0), HR_GFX_INVALID_CALL);  // already locked
    EXPECT_EQ(second, nullptr);
    // One Unlock matches the one successful Lock. The refused second lock must not count as a
    // level of nesting, so the next Unlock already fails.
    EXPECT_EQ(buffer->Unlock(), HR_OK);
    EXPECT_EQ(buffer->Unlock(), HR_GFX_INVALID_CALL);
}

// ---------------------------------------------------------------------------------------------
// Pixel shaders
// ---------------------------------------------------------------------------------------------
TEST_F(GfxPixelTest, PixelShaderReplacesTheTextureStages)
{
    std::shared_ptr<GfxPixelShader> shader;
    std::string errors;
    // The source defines just PixelMain and uses names such as PsConst and Diffuse without
    // declaring them, so the device has to supply the declarations around it.
    ASSERT_EQ(device->CreatePixelShader("vec4 PixelMain() { return PsConst[1] * Diffuse; }", &shader, &errors), HR_OK)
        << errors;
    const float constant[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    // Start register 1 and a count of one, measured in vectors of four floats. Using register 1
    // and not 0 shows that the start register is respected.
    ASSERT_EQ(device->SetPixelShaderConstantF(1, constant, 1), HR_OK);
    ASSERT_EQ(device->SetPixelShader(shader.get()), HR_OK);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 15.5f, 31.5f, 0, 0xFFFFFFFF));
    // A null shader puts the texture stages back in charge in the middle of a scene. The second
    // quad must come out white, unaffected by the constant.
    device->SetPixelShader(nullptr);
    DrawScreenStrip(*device, ScreenQuad(15.5f, -0.5f, 31.5f, 31.5f, 0, 0xFFFFFFFF));
    device->EndScene();
    // The quad is white, so the pixel shows the constant: 0.5 is 127.5 out of 255, which may round
    // either way, hence the tolerance. 0.25 gives 0x40.
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xFF80FF40));
    EXPECT_EQ(Pixel(28, 4), 0xFFFFFFFFu);
}

TEST_F(GfxPixelTest, PixelShaderThatDoesNotCompileIsRefusedWithItsLog)
{
    std::shared_ptr<GfxPixelShader> shader;
    std::string errors;
    // The source uses a name declared nowhere, so compiling fails. The caller must get a null
    // shader and a log that contains the offending name, which is what lets a maintainer find the
    // mistake.
    EXPECT_EQ(device->CreatePixelShader("vec4 PixelMain() { return undefinedThing; }", &shader, &errors),
              HR_GFX_DRIVER_INTERNAL_ERROR);
    EXPECT_EQ(shader, nullptr);
    EXPECT_NE(errors.find("undefinedThing"), std::string::npos) << errors;
}

// ---------------------------------------------------------------------------------------------
// State changes
// ---------------------------------------------------------------------------------------------
TEST_F(GfxPixelTest, StateSetToTheValueInForceSendsNothingToGl)
{
    std::shared_ptr<GfxTexture> texture;
    device->CreateTexture(4, 4, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &texture);
    // Sets one state of many kinds: render states, a transform, a texture, a sampler and a stage.
    // The depth function is the single value that varies between calls, so the test can make
    // exactly one thing change.
    const auto setStates = [&](GfxCompare zFunc) {
        device->SetRenderState(GfxRenderState::ZFunc, zFunc);
        device->SetRenderState(GfxRenderState::AlphaBlendEnable, true);
        device->SetRenderState(GfxRenderState::SrcBlend, GfxBlend::SrcAlpha);
        device->SetRenderState(GfxRenderState::DestBlend, GfxBlend::InvSrcAlpha);
        device->SetRenderState(GfxRenderState::Lighting, false);
        device->SetTransform(GfxTransform::World, MatrixTranslation(0.1f, 0, 0));
        device->SetTexture(0, texture.get());
        device->SetSamplerState(0, GfxSamplerState::MinFilter, GfxTextureFilter::Linear);
        device->SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::Modulate);
    };
    // The buffers are made once and reused, so that the later draws differ from the first in
    // nothing but the states set between them.
    const MeshBuffers triangle =
        MakeMeshBuffers({Vertex(0, 1, 0.5f), Vertex(1, -1, 0.5f), Vertex(-1, -1, 0.5f)}, {0, 1, 2});
    device->BeginScene();
    setStates(GfxCompare::LessEqual);
    DrawMeshBuffers(triangle);
    // Read after the first draw, when the states in force have been sent.
    const std::uint64_t before = device->Statistics().stateCommands;
    // The same states again, and a change that is taken back before the draw.
    setStates(GfxCompare::Always);
    // The depth function went to Always and is now back before a draw. For nothing to be sent, the
    // device has to compare with what GL holds when it draws, and not send each change when it is
    // set.
    setStates(GfxCompare::LessEqual);
    DrawMeshBuffers(triangle);
    const std::uint64_t unchanged = device->Statistics().stateCommands;
    setStates(GfxCompare::Always);
    DrawMeshBuffers(triangle);
    device->EndScene();
    EXPECT_EQ(unchanged, before);
    // The last draw had a real change, so the count must rise. Without this check a counter that
    // stood still would pass the comparison above.
    EXPECT_GT(device->Statistics().stateCommands, unchanged);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Files and windows: what goes in and out of the device keeps Direct3D's orientation and order.
// ---------------------------------------------------------------------------------------------
namespace {
using namespace GfxTest;

TEST_F(GfxPixelTest, TgaFileDrawsRightSideUpInItsColours)
{
    // 2 x 2, 24 bits, stored bottom row first: blue, white below red, green.
    std::vector<std::uint8_t> tga{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    // The pixels follow the 18-byte header in the order of the file, bottom row first. The shifts
    // 0, 8 and 16 write blue, green and red, the byte order of a 24-bit TGA, and leave out the
    // alpha.
    for (const GfxColor color : {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u})
        for (const int shift : {0, 8, 16})
            tga.push_back(static_cast<std::uint8_t>(color >> shift));
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(GfxCreateTextureFromFileInMemory(device.get(), tga.data(), static_cast<std::uint32_t>(tga.size()),
                                               GfxPool::Managed, &texture),
              HR_OK);
    device->SetTexture(0, texture.get());
    device->SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::SelectArg1);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->BeginScene();
    // Two pixels for two texels in each direction, so each texel can be checked by itself. The
    // upper row of the picture must show the file's second row.
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 1.5f, 1.5f, 0, 0xFFFFFFFF));
    device->EndScene();
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(0, 1), 0xFF0000FFu);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
}

// Owns a system and a device of its own, without the offscreen fixture, because these tests need a
// device that presents into a real SDL window. The tests create window, system and device in that
// order and take them down in reverse.
class GfxWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The device draws into the window and comes from the system, so it goes first and the
        // windows last. The resets do nothing for a test that has already released them.
        device.reset();
        system.reset();
        Window::DestroyAll();
    }
    // The colour of a pixel of the window's framebuffer, counted from the window's top.
    GfxColor WindowPixel(int x, int yFromTop) { return WindowPixels(x, yFromTop, 1, 1)[0]; }
    // A rectangle of the window's framebuffer, top row first.
    std::vector<GfxColor> WindowPixels(int x, int yFromTop, int width, int height)
    {
        // Framebuffer 0 belongs to the window the context is current on, so the window under test
        // is made current with the same context. A context must already be current when this is
        // called.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext context = SDL_GL_GetCurrentContext();
        SDL_GL_MakeCurrent(native, context);
        GLint readFramebuffer = 0;
        // The binding is saved and put back below, since the device may rely on GL being as it
        // left it.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        int windowWidth = 0, windowHeight = 0;
        SDL_GL_GetDrawableSize(native, &windowWidth, &windowHeight);
        std::vector<GfxColor> bottomUp(static_cast<std::size_t>(width) * height);
        // GL counts rows from the bottom. For a window 24 high, one row at 2 from the top starts
        // at 24 - 2 - 1 = 21. BGRA bytes read as a little-endian 32-bit number give the 0xAARRGGBB
        // layout of GfxColor.
        glReadPixels(x, windowHeight - yFromTop - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        SDL_GL_MakeCurrent(previousWindow, context);
        std::vector<GfxColor> pixels;
        // The rows arrive bottom first and are appended in reverse, so that callers index the
        // result from the top like the device's own pixels.
        for (int row = height - 1; row >= 0; --row)
            pixels.insert(pixels.end(), bottomUp.begin() + row * width, bottomUp.begin() + (row + 1) * width);
        return pixels;
    }

    using Window = Platform::Window;
    // Not owned: the handle comes from the window, which Window::DestroyAll destroys. It is stale
    // after that until the next window is assigned to it.
    SDL_Window* native = nullptr;
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
};

TEST_F(GfxWindowTest, PresentShowsTheBackBufferTheRightWayUpInTheWindow)
{
    HResult result = HR_FAIL;
    Window* window = Window::Create({"Kestrava", 32, 24, true, nullptr}, result);
    ASSERT_NE(window, nullptr);
    native = static_cast<SDL_Window*>(window->NativeHandle());
    GfxBackend::Install(nullptr);
    system = GfxCreateSystem();
    ASSERT_NE(system, nullptr);
    // Size 0 and an unknown format ask the device to fill them in from the window. CreateDevice
    // writes the chosen values back into params, which the checks below read.
    GfxPresentParameters params = WindowedParameters(0, 0, GfxFormat::Unknown);
    params.deviceWindow = native;
    ASSERT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device), HR_OK);
    EXPECT_EQ(params.backBufferWidth, 32u);  // the window's client size
    EXPECT_EQ(params.backBufferHeight, 24u);
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 11.5f, 0, 0xFFFF0000));
    DrawScreenStrip(*device, ScreenQuad(-0.5f, 11.5f, 31.5f, 23.5f, 0, 0xFF00FF00));
    device->EndScene();
    ASSERT_EQ(device->Present(), HR_OK);
    // The alpha is masked out, since a window's framebuffer need not have any. Row 2 lies in the
    // red upper half and row 21 in the green lower half, so a picture presented upside down would
    // exchange the two.
    EXPECT_EQ(WindowPixel(5, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(WindowPixel(5, 21) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_OK);
}

TEST_F(GfxWindowTest, FullScreenDeviceTakesTheWindowFullScreenAndResetGoesBack)
{
    HResult result = HR_FAIL;
    Window* window = Window::Create({"Kestrava", 64, 48, false, nullptr}, result);
    ASSERT_NE(window, nullptr);
    native = static_cast<SDL_Window*>(window->NativeHandle());
    GfxBackend::Install(nullptr);
    system = GfxCreateSystem();
    ASSERT_NE(system, nullptr);
    GfxPresentParameters params = WindowedParameters(64, 48, GfxFormat::X8R8G8B8);
    // The device is asked for full screen and must change the SDL window's state by itself. The
    // flag is then read from SDL, not from the device.
    params.windowed = false;
    params.deviceWindow = native;
    ASSERT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device), HR_OK);
    EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(device->Present(), HR_OK);
    params.windowed = true;
    // The same parameters are used again with windowed as the only change. Reset works on the
    // living device and has to lead the window out of full screen too.
    ASSERT_EQ(device->Reset(&params), HR_OK);
    EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN, 0u);
}

// Drawing straight into the window's framebuffer turns the rows around: every step here touches
// what that changes (viewport, a clear inside it, winding, depth, copies out of and into the back
// buffer, a texture target tested against the auto depth surface and back), and the back buffer
// read back must hold what an offscreen device draws for the same calls.
class GfxWindowHoldTest : public GfxWindowTest {
protected:
    // The back buffer has exactly the window's size in these tests. The later test of a larger
    // window shows that a picture which has to be scaled is copied and not held.
    static constexpr std::uint32_t kWidth = 40;
    static constexpr std::uint32_t kHeight = 30;

    // What one run leaves behind: the pixels to compare and the count that tells which path the
    // device took.
    struct Drawn {
        std::vector<GfxColor> pixels;
        std::uint64_t presentsHeldInWindow = 0;
    };

    // The back buffer's pixels after the steps, on a device of `deviceWindow` (null: offscreen),
    // and whether the window held them when they were presented.
    Drawn DrawnPixels(SDL_Window* deviceWindow)
    {
        GfxBackend::Install(nullptr);
        system = GfxCreateSystem();
        EXPECT_NE(system, nullptr);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded by
        // EXPECT and an empty result returned. The caller then fails on the size comparison.
        if (!system)
            return {};
        GfxPresentParameters params = WindowedParameters(kWidth, kHeight, GfxFormat::X8R8G8B8);
        params.deviceWindow = deviceWindow;
        EXPECT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device), HR_OK);
        if (!device)
            return {};
        DrawSteps(*device);
        std::shared_ptr<GfxSurface> back;
        EXPECT_EQ(device->GetRenderTarget(0, &back), HR_OK);
        // Read before Present, because the swap may leave the window's buffer undefined.
        Drawn drawn{GlDeviceFixture::SurfacePixels(*back)};
        EXPECT_EQ(device->Present(), HR_OK);
        // The statistics belong to the device and have to be copied out before it is released
        // below. The next run starts with a new device and counts from 0.
        drawn.presentsHeldInWindow = device->Statistics().presentsHeldInWindow;
        device.reset();
        system.reset();
        return drawn;
    }

    // Takes the device as an argument and touches no member, so both runs make the same calls. A
    // failing ASSERT ends the steps early, and the pixels read afterwards are then compared as
    // they are.
    static void DrawSteps(GfxDevice& d)
    {
        std::shared_ptr<GfxSurface> back, depth, small;
        std::shared_ptr<GfxTexture> target;
        ASSERT_EQ(d.GetRenderTarget(0, &back), HR_OK);
        ASSERT_EQ(d.GetDepthStencilSurface(&depth), HR_OK);
        ASSERT_EQ(d.CreateTexture(kWidth, kHeight, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default,
                                  &target),
                  HR_OK);
        ASSERT_EQ(target->GetSurfaceLevel(0, &small), HR_OK);
        d.SetRenderState(GfxRenderState::Lighting, false);
        // This clear covers the whole target and sets the depth to 1.0. It is made before the
        // small viewport is set, as a clear touches just the viewport.
        d.Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(d.SetViewport({3, 2, 20, 12, 0.0f, 1.0f}), HR_OK);
        d.Clear(GfxClear::Target, 0xFF000080, 1.0f, 0);
        d.BeginScene();
        // In the viewport, clockwise on screen (kept) beside counter-clockwise (culled).
        DrawTriangle(d, {{-0.9f, 0.9f}, {-0.1f, -0.9f}, {-0.9f, -0.9f}}, 0xFFFFFF00);
        // The corners run top, bottom left, bottom right, which is counter-clockwise on screen, so
        // this one must not appear. If the turned rows were not matched by a turned winding, it
        // would appear and the yellow one would not.
        DrawTriangle(d, {{0.1f, 0.9f}, {0.1f, -0.9f}, {0.9f, -0.9f}}, 0xFFFF00FF);
        ASSERT_EQ(d.SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f}), HR_OK);
        DrawScreenStrip(d, ScreenQuad(9.5f, 5.5f, 29.5f, 19.5f, 0.5f, 0xFFFF0000));
        // At depth 0.7 this band passes over the cleared 1.0 to the left and right of the red quad
        // and fails against its 0.5, so it shows as two pieces.
        DrawScreenStrip(d, ScreenQuad(-0.5f, 9.5f, 39.5f, 13.5f, 0.7f, 0xFF00FF00));  // behind the red quad
        // The texture target, tested against the depth the back buffer left and writing its own.
        ASSERT_EQ(d.SetRenderTarget(0, small.get()), HR_OK);
        // Only the colour is cleared, so the depths left by drawing into the back buffer are still
        // in force: 0.5 at the red quad and 0.7 at the visible parts of the green band.
        d.Clear(GfxClear::Target, 0xFF404040, 1.0f, 0);
        // At 0.6 the blue quad passes over 1.0 and 0.7 but fails where the red quad left 0.5, so
        // the grey stays there. If the rows of the depth surface were turned differently from the
        // colour, the hole would be in the wrong place.
        DrawScreenStrip(d, ScreenQuad(-0.5f, -0.5f, 39.5f, 29.5f, 0.6f, 0xFF0000FF));
        // Covers columns 26 to 37 and rows 16 to 27 and writes depth 0.2, which the white quad
        // meets after the change back to the back buffer.
        DrawScreenStrip(d, ScreenQuad(25.5f, 15.5f, 37.5f, 27.5f, 0.2f, 0xFF00FFFF));
        ASSERT_EQ(d.SetRenderTarget(0, back.get()), HR_OK);
        ASSERT_EQ(d.SetDepthStencilSurface(depth.get()), HR_OK);
        // Columns 20 to 39 and rows 22 to 29 at depth 0.4. It is cut out where the cyan quad wrote
        // 0.2, columns 26 to 37 and rows 22 to 27, although that quad went to another target.
        DrawScreenStrip(d, ScreenQuad(19.5f, 21.5f, 39.5f, 29.5f, 0.4f, 0xFFFFFFFF));  // behind the cyan quad's depth
        d.EndScene();
        // Out of the window into the target and back in, then from the target into the window.
        const GfxRect corner{0, 0, 20, 15}, below{2, 16, 12, 28}, beside{24, 0, 34, 8};
        // A corner of 20 by 15 is squeezed into 10 by 12. Point sampling skips rows unevenly here,
        // so a copy that counts rows from the other end has to choose the same ones to match.
        ASSERT_EQ(d.StretchRect(back.get(), &corner, small.get(), &below, GfxTextureFilter::Point), HR_OK);
        // The texture's corner of 20 by 15 goes into 10 by 8 at the window's top edge, another
        // scale in the other direction.
        ASSERT_EQ(d.StretchRect(small.get(), &corner, back.get(), &beside, GfxTextureFilter::Point), HR_OK);
        // Source and destination rectangles are equal, so this copy is unscaled. It brings back
        // what the first copy placed in the texture.
        ASSERT_EQ(d.StretchRect(small.get(), &below, back.get(), &below, GfxTextureFilter::Point), HR_OK);
    }

    // A triangle of clip-space corners at depth 0.5, lit by nothing but its colour.
    static void DrawTriangle(GfxDevice& d, const float (&corners)[3][2], GfxColor color)
    {
        std::array<MeshVertex, 3> vertices{};
        for (std::size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = Vertex(corners[i][0], corners[i][1], 0.5f, {0, 0, -1}, color);
        ASSERT_EQ(d.SetFVF(GfxFvf::Mesh), HR_OK);
        ASSERT_EQ(d.DrawPrimitiveUP(GfxPrimitive::TriangleList, 1, vertices.data(), sizeof(MeshVertex)), HR_OK);
    }
};

TEST_F(GfxWindowHoldTest, BackBufferHeldByTheWindowReadsBackWhatAnOffscreenDeviceDraws)
{
    // The offscreen picture is made first, before there is a window, and serves as the reference.
    const Drawn offscreen = DrawnPixels(nullptr);
    HResult result = HR_FAIL;
    Window* window = Window::Create({"Kestrava", kWidth, kHeight, true, nullptr}, result);
    ASSERT_NE(window, nullptr);
    native = static_cast<SDL_Window*>(window->NativeHandle());
    const Drawn held = DrawnPixels(native);
    EXPECT_EQ(offscreen.presentsHeldInWindow, 0u);
    // Without this check the comparison would also pass on a device that drew offscreen and copied
    // into the window at the present, and would then prove nothing about drawing into it directly.
    EXPECT_EQ(held.presentsHeldInWindow, 1u) << "the window did not hold the back buffer";
    // The sizes are settled before the loops index both pictures with the same offset.
    ASSERT_EQ(held.pixels.size(), offscreen.pixels.size());
    ASSERT_EQ(offscreen.pixels.size(), std::size_t{kWidth} * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(held.pixels[y * kWidth + x], offscreen.pixels[y * kWidth + x]) << "pixel " << x << "," << y;
}

// A window system may leave the window's back buffer undefined after a swap (EGL_BUFFER_DESTROYED,
// or buffers that take turns); Mesa's offscreen surface keeps it, which hides a read after the
// present. While a test sets this, the swap paints the window's buffer over after swapping.
bool g_swapPaintsWindowOver = false;
// Magenta without alpha, to be compared with a masked window pixel. It has to match the clear
// colour in PaintWindowOver, and it must differ from the red and green the test draws.
constexpr GfxColor kPaintedOver = 0xFF00FF;

// Runs inside the device's Present, right after the real swap. It therefore saves each piece of GL
// state it changes and restores it, so the device's knowledge of that state stays right. The
// swapped window must be current, since framebuffer 0 is its buffer.
void PaintWindowOver()
{
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    float clearColor[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A clear obeys the colour mask and the scissor box, so both are opened. Otherwise a state
    // left by the last draw could keep part of the window from being painted.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
}

// A frame's picture kept at its present reads back after the swap, whether the window held the
// back buffer or had it copied in, scaled.
TEST_F(GfxWindowTest, APictureKeptAtItsPresentReadsBackAfterTheSwap)
{
    constexpr std::uint32_t kWidth = 32, kHeight = 24;
    // The window is the back buffer's size times windowScale. At scale 1 the window can hold the
    // back buffer itself, and one held present is expected. At scale 2 the picture has to be
    // copied, and none is.
    const struct {
        const char* way;
        int windowScale;
        std::uint64_t presentsHeldInWindow;
    } cases[] = {
        {"held in the window", 1, 1},
        {"copied into a larger window", 2, 0},
    };
    for (const auto& c : cases) {
        // Adds the case's description to failures, since both cases run through the same
        // assertions.
        SCOPED_TRACE(c.way);
        HResult result = HR_FAIL;
        Window* window = Window::Create(
            {"Kestrava", static_cast<int>(kWidth) * c.windowScale, static_cast<int>(kHeight) * c.windowScale, true, nullptr},
            result);
        ASSERT_NE(window, nullptr);
        native = static_cast<SDL_Window*>(window->NativeHandle());
        GfxBackend::Install(nullptr);
        system = GfxCreateSystem();
        ASSERT_NE(system, nullptr);
        GfxPresentParameters params = WindowedParameters(kWidth, kHeight, GfxFormat::X8R8G8B8);
        params.deviceWindow = native;
        ASSERT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device), HR_OK);
        device->SetRenderState(GfxRenderState::ZEnable, false);
        device->BeginScene();
        DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 11.5f, 0, 0xFFFF0000));
        DrawScreenStrip(*device, ScreenQuad(-0.5f, 11.5f, 31.5f, 23.5f, 0, 0xFF00FF00));
        device->EndScene();
        // The request has to come before the present it is meant for. The picture must be saved
        // before the swap, as the window's buffer is overwritten after it.
        ASSERT_EQ(device->KeepNextPresentedPicture(), HR_OK);
        g_swapPaintsWindowOver = true;
        const HResult presented = device->Present();
        // The flag is lowered before the result is checked, because a failing ASSERT leaves the
        // test at once and the flag would then stay raised for later tests.
        g_swapPaintsWindowOver = false;
        ASSERT_EQ(presented, HR_OK);
        EXPECT_EQ(device->Statistics().presentsHeldInWindow, c.presentsHeldInWindow);
        // Checks the test's own tool: if the painting had not happened, a device that read the
        // window's buffer after the swap could still find the right picture and pass.
        ASSERT_EQ(WindowPixel(5, 2) & 0xFFFFFF, kPaintedOver) << "the swap left the window's buffer as it was";
        std::shared_ptr<GfxSurface> back;
        ASSERT_EQ(device->GetRenderTarget(0, &back), HR_OK);
        const std::vector<GfxColor> pixels = GlDeviceFixture::SurfacePixels(*back);
        // Index 2 * 32 + 5 is column 5 of row 2, in the red half. The row is one of the back
        // buffer's 24, whatever the size of the window.
        EXPECT_EQ(pixels[2 * kWidth + 5] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(pixels[21 * kWidth + 5] & 0xFFFFFF, 0x00FF00u);
        device.reset();
        system.reset();
        Window::DestroyAll();
    }
}

// A back buffer of another shape than the window's shows at its own proportions, as large as fits
// and centred between black bars: full screen (SDL's offscreen display is 4:3, so a 5:4 picture
// there) and in a 5:4 window (a 4:3 picture). Motion over the window reaches the mouse in the back
// buffer's pixels, and the picture kept for a frame shot is the back buffer's, without bars.
class GfxPictureFitTest : public GfxWindowTest {
protected:
    struct Case {
        const char* what;
        bool windowed;
        int windowWidth, windowHeight;
        // The back buffer's size has another proportion than the window's, which is what makes the
        // bars necessary. The rectangle below is in the window's pixels, counted from its top
        // left.
        std::uint32_t backWidth, backHeight;
        int left, top, width, height;  // where the picture must show in the window
    };

    // The case's device, presenting a white back buffer with a blue square in its middle.
    void PresentSquare(const Case& c)
    {
        HResult result = HR_FAIL;
        Window* window = Window::Create({"Kestrava", c.windowWidth, c.windowHeight, c.windowed, nullptr}, result);
        ASSERT_NE(window, nullptr);
        native = static_cast<SDL_Window*>(window->NativeHandle());
        GfxBackend::Install(nullptr);
        system = GfxCreateSystem();
        ASSERT_NE(system, nullptr);
        GfxPresentParameters params = WindowedParameters(c.backWidth, c.backHeight, GfxFormat::X8R8G8B8);
        params.windowed = c.windowed;
        params.deviceWindow = native;
        ASSERT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device), HR_OK);
        int width = 0, height = 0;
        // In full screen the size comes from the display and not from the case. The bars are
        // computed from the case's figures, so a display of another size must stop the test here
        // and not look like a wrong picture.
        SDL_GL_GetDrawableSize(native, &width, &height);
        ASSERT_EQ(width, c.windowWidth);
        ASSERT_EQ(height, c.windowHeight);
        // The square is half as high as the back buffer and centred. For 640 by 512 its side is
        // 256, its left edge (640 - 256) / 2 = 192 and its top 128.
        const float side = static_cast<float>(c.backHeight) / 2;
        const float left = (static_cast<float>(c.backWidth) - side) / 2, top = side / 2;
        device->SetRenderState(GfxRenderState::ZEnable, false);
        device->Clear(GfxClear::Target, 0xFFFFFFFF, 1.0f, 0);
        device->BeginScene();
        DrawScreenStrip(*device, ScreenQuad(left - 0.5f, top - 0.5f, left + side - 0.5f, top + side - 0.5f, 0, 0xFF0000FF));
        device->EndScene();
        // Lets the tests read the back buffer after the present, when the window's own buffer may
        // be undefined.
        ASSERT_EQ(device->KeepNextPresentedPicture(), HR_OK);
        ASSERT_EQ(device->Present(), HR_OK);
    }

    // How many pixels of the run are near the colour.
    static int CountNear(const std::vector<GfxColor>& pixels, GfxColor color)
    {
        // The alpha is forced to opaque so that the window's alpha does not count, and a tolerance
        // of 8 per comparison absorbs the rounding of scaled pixels.
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(),
                                              [&](GfxColor pixel) { return ColorNear(pixel | 0xFF000000u, color, 8); }));
    }

    // The scale is the smaller of the two ratios. Full screen: 1024 / 640 = 1.6 and 768 / 512 =
    // 1.5, so the picture is 960 by 768 with bars of 32 at the sides. In the window: 200 / 160 =
    // 1.25 and 160 / 120 = 1.33, so it is 200 by 150 with bars of 5 above and below.
    static constexpr Case kCases[] = {
        {"full screen", false, 1024, 768, 640, 512, 32, 0, 960, 768},
        {"in a window", true, 200, 160, 160, 120, 0, 5, 200, 150},
    };
};

TEST_F(GfxPictureFitTest, APictureOfAnotherShapeShowsUndistortedBetweenBlackBars)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PresentSquare(c);
        // An ASSERT that fails inside PresentSquare returns from that function alone. Without this
        // check the loop would go on with a device that may be null.
        if (HasFatalFailure())
            return;
        const int right = c.left + c.width, bottom = c.top + c.height;
        const int middleX = c.left + c.width / 2, middleY = c.top + c.height / 2;
        // One row and one column through the middle are enough: they cross the bars, the white
        // border and the blue square, and their pixels can be counted by colour.
        const std::vector<GfxColor> row = WindowPixels(0, middleY, c.windowWidth, 1);
        const std::vector<GfxColor> column = WindowPixels(middleX, 0, 1, c.windowHeight);
        // Black outside the picture, white just inside its edges.
        EXPECT_EQ(CountNear(row, 0xFF000000), c.windowWidth - c.width);
        // The bars fill one direction only. In the full-screen case the row holds 1024 - 960 = 64
        // black pixels and the column none, in the window the row none and the column 10.
        EXPECT_EQ(CountNear(column, 0xFF000000), c.windowHeight - c.height);
        for (const auto& [x, y] : {std::pair{c.left, middleY}, {right - 1, middleY}, {middleX, c.top}, {middleX, bottom - 1}})
            EXPECT_TRUE(ColorNear(WindowPixel(x, y) | 0xFF000000u, 0xFFFFFFFF, 8)) << "inside at " << x << "," << y;
        // The square stays square: as wide as high, at the picture's scale.
        const double scale = static_cast<double>(c.height) / c.backHeight;
        // 256 * 1.5 = 384 pixels in full screen and 60 * 1.25 = 75 in the window. The same figure
        // is expected across and down, so a stretched picture fails in one of them.
        const int side = static_cast<int>(c.backHeight / 2 * scale + 0.5);
        // Filtering blends blue and white at the square's edges, so a pixel on either side may not
        // count as blue. Two pixels of difference are allowed for that.
        EXPECT_NEAR(CountNear(row, 0xFF0000FF), side, 2);
        EXPECT_NEAR(CountNear(column, 0xFF0000FF), side, 2);

        std::shared_ptr<GfxSurface> back;
        ASSERT_EQ(device->GetRenderTarget(0, &back), HR_OK);
        const std::vector<GfxColor> shot = GlDeviceFixture::SurfacePixels(*back);
        ASSERT_EQ(shot.size(), std::size_t{c.backWidth} * c.backHeight);
        // The first and last pixels are the corners of the back buffer and must be white. A
        // picture read from the window would have a black bar in them.
        EXPECT_EQ(shot.front() & 0xFFFFFF, 0xFFFFFFu) << "the kept picture has no bar";
        EXPECT_EQ(shot.back() & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(shot[c.backHeight / 2 * c.backWidth + c.backWidth / 2] & 0xFFFFFF, 0x0000FFu);
        device.reset();
        system.reset();
        Window::DestroyAll();
    }
}

TEST_F(GfxPictureFitTest, MotionOverAScaledPictureIsInTheBackBuffersPixels)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PresentSquare(c);
        if (HasFatalFailure())
            return;
        std::unique_ptr<InputSystem> input;
        std::unique_ptr<InputDevice> mouse;
        ASSERT_EQ(CreateInputSystem(input), HR_OK);
        ASSERT_EQ(input->CreateDevice(InputDeviceKind::Mouse, mouse), HR_OK);
        ASSERT_EQ(mouse->SetCooperativeLevel(nullptr, kCoopExclusive | kCoopForeground), HR_OK);
        ASSERT_EQ(mouse->Acquire(), HR_OK);
        // Sends one relative motion through SDL's event queue and returns what the mouse device
        // then reports. The event carries the window's id, so the motion can be matched with the
        // picture shown in that window.
        const auto move = [&](int x, int y) {
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = SDL_GetWindowID(native);
            event.motion.xrel = x;
            event.motion.yrel = y;
            SDL_PushEvent(&event);
            // The event has just been queued. It must be pumped before the state is read, or the
            // motion would show up in a later reading.
            PumpSdlEvents();
            MouseState state;
            EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), HR_OK);
            return std::pair{state.x, state.y};
        };
        // Across the whole picture is across the whole back buffer.
        const auto across = move(c.width, -c.height);
        // In full screen 960 / 1.5 = 640 and -768 / 1.5 = -512. The negative height checks that
        // upward motion is scaled in the same way.
        EXPECT_EQ(across.first, static_cast<std::int32_t>(c.backWidth));
        EXPECT_EQ(across.second, -static_cast<std::int32_t>(c.backHeight));
        // A pixel of the window is less than one of the back buffer: the rest waits for the next.
        EXPECT_EQ(move(1, 1), (std::pair{0, 0}));
        // At a scale of 1.5 one window pixel is 0.67 of a back buffer pixel: the first motion
        // gives 0 and keeps 0.67, the second reaches 1.33 and gives 1. At 1.25 the sums are 0.8
        // and 1.6. Dropping the rest would make slow motion disappear entirely.
        EXPECT_EQ(move(1, 1), (std::pair{1, 1}));
        // The mouse goes before the input system that created it, and the window goes last, after
        // the device that presents into it.
        mouse.reset();
        input.reset();
        device.reset();
        system.reset();
        Window::DestroyAll();
    }
}

}  // namespace

// Stands in for SDL's swap in this program: SDL's, then the window's buffer painted over while a
// test asks.
void SDL_GL_SwapWindow(SDL_Window* window)
{
    // RTLD_NEXT finds the next definition of the name after this program's own, which is SDL's. A
    // plain call would come back to this function without end. This needs SDL as a shared library,
    // and the function outside the unnamed namespace so that other code's calls reach it. The
    // lookup happens once.
    static const auto swap = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    swap(window);
    // The painting comes after the real swap, when the new back buffer is the one bound as
    // framebuffer 0.
    if (g_swapPaintsWindowOver)
        PaintWindowOver();
}

namespace {
using namespace GfxTest;

// A square facing the camera, lit only by what a test enables.
class GfxLitSquareTest : public GlDeviceFixture {
protected:
    // The caller sets material, lights and specular states first, because this function draws at
    // once. The square fills the view, so pixel (16, 16) lies in its middle.
    void DrawSquare()
    {
        device->SetTransform(GfxTransform::Projection, MatrixOrthoLH(2, 2, 0.1f, 10));
        // Both sources are set to the material. Direct3D would otherwise take diffuse and specular
        // from the vertex colours, and the tests' material values would have no effect.
        device->SetRenderState(GfxRenderState::DiffuseMaterialSource, GfxMaterialSource::Material);
        device->SetRenderState(GfxRenderState::SpecularMaterialSource, GfxMaterialSource::Material);
        device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        DrawMesh({Vertex(-1, 1, 1), Vertex(1, 1, 1), Vertex(-1, -1, 1), Vertex(1, -1, 1)}, {0, 1, 2, 2, 1, 3});
        device->EndScene();
    }
};

TEST_F(GfxLitSquareTest, ThirtyLightsAddUp)
{
    GfxMaterial material;
    material.diffuse = {1, 1, 1, 1};
    device->SetMaterial(material);
    // Uses as many lights as the device allows, and the expected colour below is worked out for 30
    // of them. A change of the limit needs a new expected value.
    for (std::uint32_t i = 0; i < kGfxMaxLights; ++i) {
        GfxLight light;
        light.type = GfxLightType::Directional;
        light.direction = {0, 0, 1};
        // Small shares keep the sum below 1: 30 * 0.02 = 0.6 and 30 * 0.01 = 0.3. With brighter
        // lights the sum would saturate, and a light left out would go unnoticed.
        light.diffuse = {0.02f, 0.01f, 0.0f, 1};
        device->SetLight(i, light);
        device->LightEnable(i, true);
    }
    DrawSquare();
    EXPECT_TRUE(ColorNear(Pixel(16, 16), ToColor(0.6f, 0.3f, 0.0f)));
}

struct SpecularCase {
    const char* name;
    // With the highlight switched off the expected colour is black, although the light and the
    // material both have specular parts.
    bool enabled;
    // Chooses the direction to the viewer: from the vertex to the camera when true, the same fixed
    // direction for all vertices when false.
    bool localViewer;
};

class GfxSpecularTest : public GfxLitSquareTest, public ::testing::WithParamInterface<SpecularCase> {};

TEST_P(GfxSpecularTest, HighlightOfALightFromTheCameraFollowsTheHalfwayVector)
{
    const SpecularCase& c = GetParam();
    GfxMaterial material;
    // Black diffuse leaves the highlight as the only light on the square, so the pixel shows it
    // unmixed.
    material.diffuse = {0, 0, 0, 1};  // the pixel's alpha is the diffuse alpha
    material.specular = {1, 1, 1, 1};
    // A low exponent spreads the highlight, so that the local viewer's result is dimmer but still
    // well above black. A high one would make it hard to tell from no highlight.
    material.power = 10;
    device->SetMaterial(material);
    GfxLight light;
    light.type = GfxLightType::Directional;
    light.direction = {0, 0, 1};
    light.specular = {0.5f, 0.25f, 0.75f, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    device->SetRenderState(GfxRenderState::SpecularEnable, c.enabled);
    device->SetRenderState(GfxRenderState::LocalViewer, c.localViewer);
    DrawSquare();
    // Lit at the corners (+-1, +-1, 1), all alike. With a viewer at infinity the halfway vector
    // is the normal; with the local viewer it leans towards the camera at the origin.
    const SPVector3 normal{0, 0, -1}, toLight{0, 0, -1};
    // The corner (1, 1, 1) serves for all four by symmetry. The highlight is worked out per
    // vertex, so the middle pixel shows the corners' value. A highlight computed per pixel would
    // be at full strength there and fail the local viewer case.
    const SPVector3 toViewer = c.localViewer ? Vec3Normalize(SPVector3{-1, -1, -1}) : SPVector3{0, 0, -1};
    // With the local viewer the halfway vector is (-0.577, -0.577, -1.577) before normalizing, its
    // cosine with the normal is about 0.888, and the tenth power about 0.305. Red is then 0.5 *
    // 0.305, about 0.15. At infinity the cosine is 1 and red the full 0.5.
    const float highlight = c.enabled ? std::pow(Vec3Dot(normal, Vec3Normalize(toViewer + toLight)), material.power) : 0;
    const GfxColor expected = ToColor(light.specular.r * highlight, light.specular.g * highlight,
                                      light.specular.b * highlight);
    EXPECT_TRUE(ColorNear(Pixel(16, 16), expected));
}

INSTANTIATE_TEST_SUITE_P(Viewers, GfxSpecularTest,
                         ::testing::Values(SpecularCase{"off", false, true}, SpecularCase{"localViewer", true, true},
                                           SpecularCase{"viewerAtInfinity", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AlphaTestCase {
    const char* name;
    GfxCompare func;
    // Its alpha is what gets tested. The colour is white in all cases, so a drawn pixel stands out
    // from the black clear.
    GfxColor diffuse;
    bool drawn;
};

class GfxAlphaTestTest : public GlDeviceFixture, public ::testing::WithParamInterface<AlphaTestCase> {};

// The test either keeps or drops a pixel as a whole. Blending is not enabled, so a kept pixel is
// stored with its colour and its alpha unchanged.
TEST_P(GfxAlphaTestTest, PixelsFailingTheAlphaTestAreNotDrawn)
{
    const AlphaTestCase& c = GetParam();
    device->SetRenderState(GfxRenderState::ZEnable, false);
    device->SetRenderState(GfxRenderState::AlphaTestEnable, true);
    device->SetRenderState(GfxRenderState::AlphaFunc, c.func);
    // The reference is an integer from 0 to 255, while a shader works with alpha from 0 to 1. The
    // comparison must not lose exactness on the way, as the cases include an alpha equal to the
    // reference.
    device->SetRenderState(GfxRenderState::AlphaRef, 0x80u);
    device->Clear(GfxClear::Target, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    DrawScreenStrip(*device, ScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0, c.diffuse));
    device->EndScene();
    // For a drawn pixel the whole value is compared, alpha included: 0x81FFFFFF must come back as
    // 0x81FFFFFF.
    EXPECT_EQ(Pixel(16, 16), c.drawn ? c.diffuse : 0xFF000000u);
}

// The alphas 0x7F, 0x80 and 0x81 lie just below, at and just above the reference, so an error of a
// single step shows. Never must reject even full alpha.
INSTANTIATE_TEST_SUITE_P(Functions, GfxAlphaTestTest,
                         ::testing::Values(AlphaTestCase{"greaterBelow", GfxCompare::Greater, 0x7FFFFFFF, false},
                                           AlphaTestCase{"greaterEqualRef", GfxCompare::Greater, 0x80FFFFFF, false},
                                           AlphaTestCase{"greaterAbove", GfxCompare::Greater, 0x81FFFFFF, true},
                                           AlphaTestCase{"greaterEqualAtRef", GfxCompare::GreaterEqual, 0x80FFFFFF, true},
                                           AlphaTestCase{"equal", GfxCompare::Equal, 0x80FFFFFF, true},
                                           AlphaTestCase{"never", GfxCompare::Never, 0xFFFFFFFF, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
