// The renderer and its effects on the real OpenGL device (Mesa, offscreen): pixels read back from
// the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Render/PEffect.h"
#include "Render/PTexture.h"
#include "RenderFixture.h"

using namespace Platform;

namespace {

// The fields follow the vertex format selected with GfxFvf::ScreenQuad, and the struct's size is
// passed as the stride. Adding or reordering fields would make the device misread the quad.
struct ScreenVertex {
    float x, y, z, rhw;
    GfxColor color;
    float u, v;
};

// A file of the demo data, as the build copied it beside the programs.
std::string DemoFile(const std::string& path)
{
    // Without the environment variable the relative path bin is used.
    const char* bin = std::getenv("KESTRAVA_BIN");
    return TempWorkingFolder::FileText(std::string(bin ? bin : "bin") + "/Data/" + path);
}

class RenderPixelTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // The base fixture has just installed the recorder. Removing it here, before a test starts
        // the renderer, is what brings in the real device.
        GfxBackend::Install(nullptr);
        // This also replaces the plain shad.fx that the base fixture wrote.
        for (const char* name : {"_default.fx", "error.fx", "shad.fx", "holey.fx", "holey_shadow.fx"})
            PutEffect(name, DemoFile(std::string("Effects/") + name));
        // The shader multiplies by the vertex alpha. The quad is drawn with alpha 1, so pure green
        // is expected.
        PutEffect("tint.fx",
                  "technique Main { pass P0 { Lighting = false; PixelShader = tint; } }\n"
                  "glsl tint { vec4 PixelMain() { return vec4(0.0, 1.0, 0.0, 1.0) * Diffuse.a; } }\n");
        // The first technique names a shader that cannot compile. The second needs none and paints
        // the constant blue of its texture factor.
        PutEffect("bad_glsl.fx",
                  "technique Shader { pass P0 { PixelShader = broken; } }\n"
                  "technique Fallback { pass P0 { Lighting = false; TextureFactor = 0xFF0000FF;\n"
                  "    ColorOp[0] = SelectArg1; ColorArg1[0] = TFactor; } }\n"
                  "glsl broken { this is not glsl }\n");
        PutTexture("error.tga", DemoFile("Textures/error.tga"));
    }

    // The back buffer's pixel at (x, y) as A8R8G8B8.
    GfxColor Pixel(int x, int y)
    {
        std::shared_ptr<GfxSurface> target;
        EXPECT_EQ(m_renderer->GetDevice()->GetRenderTarget(0, &target), HR_OK);
        GfxLockedRect locked;
        EXPECT_EQ(target->LockRect(&locked, nullptr, GfxLock::ReadOnly), HR_OK);
        GfxColor color = 0;
        // Rows are stepped by the pitch, which may be larger than the width times 4. Copying the
        // four bytes avoids reading a colour through a pointer of another type.
        std::memcpy(&color, static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        target->UnlockRect();
        return color;
    }

    // Clears to a colour of its own, then draws a quad over the left half through the effect.
    void DrawLeftHalf(CPEffect& effect, GfxColor clear = 0xFF202020)
    {
        GfxDevice& device = *m_renderer->GetDevice();
        device.BeginScene();
        // The depth buffer is cleared to 1, so the quad at depth 0.5 lies in front of it for
        // effects that leave the depth test on.
        device.Clear(GfxClear::Target | GfxClear::ZBuffer, clear, 1, 0);
        device.SetFVF(GfxFvf::ScreenQuad);
        // The half-pixel shift puts the edges between pixel centres: from -0.5 to 31.5 covers
        // exactly columns 0 to 31 of the 64. The corners are in strip order, right side first.
        const ScreenVertex quad[4] = {{31.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                      {31.5f, 47.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                      {-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {-0.5f, 47.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
        GfxEffect* compiled = effect.Compiled();
        ASSERT_NE(compiled, nullptr);
        std::uint32_t passes = 0;
        ASSERT_EQ(compiled->Begin(&passes, 0), HR_OK);
        // Begin has filled in the number of passes, and the quad is drawn once in each.
        for (std::uint32_t p = 0; p < passes; ++p) {
            ASSERT_EQ(compiled->BeginPass(p), HR_OK);
            EXPECT_EQ(device.DrawPrimitiveUP(GfxPrimitive::TriangleStrip, 2, quad, sizeof(ScreenVertex)), HR_OK);
            compiled->EndPass();
        }
        compiled->End();
        device.EndScene();
    }
};

void ExpectColor(GfxColor actual, GfxColor expected, int tolerance = 3)
{
    // Each channel is compared on its own, as a whole-number difference would let one channel
    // dominate. With the default tolerance 0xFC passes for 0xFF and 0xFB does not.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), tolerance) << std::hex << "actual 0x" << actual << " expected 0x" << expected;
    }
}

TEST_F(RenderPixelTest, TheFrameClearsToBlackAndPresents)
{
    CPRender& renderer = StartedRenderer();
    GfxDevice& device = *renderer.GetDevice();
    device.BeginScene();
    // The buffer is made red first, so the black found after Update must come from the frame's own
    // clear.
    device.Clear(GfxClear::Target, 0xFFFF0000, 1, 0);
    device.EndScene();
    ExpectColor(Pixel(10, 10), 0xFFFF0000);

    const std::uint64_t presents = device.Statistics().presents;
    renderer.SetFade(0.5f);
    renderer.Update();
    EXPECT_EQ(device.Statistics().presents, presents + 1);
    // Two opposite corners of the 64 x 48 screen and a point inside, so a clear of only part of it
    // would show.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 47}, {32, 20}})
        ExpectColor(Pixel(x, y), 0xFF000000);
}

TEST_F(RenderPixelTest, TheDemoEffectsCompileAndErrorShowsMagenta)
{
    StartedRenderer();
    for (const char* name : {"_default.fx", "error.fx", "shad.fx", "holey.fx", "holey_shadow.fx"}) {
        const CPPtr<CPEffect> effect = CPEffectCache::Instance->GetEffect(name);
        // A substitute effect returned under another name would be caught here.
        EXPECT_EQ(effect->Name(), name);
        ASSERT_NE(effect->Compiled(), nullptr) << name;
    }
    DrawLeftHalf(*CPEffectCache::Instance->GetEffect("error.fx"));
    ExpectColor(Pixel(10, 20), 0xFFFF00FF);
    ExpectColor(Pixel(50, 20), 0xFF202020);
}

TEST_F(RenderPixelTest, ATexturedEffectDrawsItsTexture)
{
    StartedRenderer();
    const CPPtr<CPMaterial> material = CPMaterialCache::Instance->GetMaterial(20, "_default.fx", {"missing.tga"});
    // DrawLeftHalf only runs the effect's passes, so the material's textures must be bound before
    // it is called.
    material->Effect()->SetTextures(*material->Textures());
    DrawLeftHalf(*material->Effect());
    // error.tga is a magenta and black checker of 4-pixel squares, stretched over 32 x 48.
    ExpectColor(Pixel(2, 2), 0xFFFF00FF, 8);
    ExpectColor(Pixel(10, 2), 0xFF000000, 8);
    ExpectColor(Pixel(50, 20), 0xFF202020);
}

TEST_F(RenderPixelTest, PixelShadersDrawAndABrokenOneFallsBackToTheNextTechnique)
{
    StartedRenderer();
    DrawLeftHalf(*CPEffectCache::Instance->GetEffect("tint.fx"));
    ExpectColor(Pixel(10, 20), 0xFF00FF00);

    const CPPtr<CPEffect> fallback = CPEffectCache::Instance->GetEffect("bad_glsl.fx");
    ASSERT_NE(fallback->Compiled(), nullptr);
    // Techniques count from 0, so 1 is the one named Fallback.
    EXPECT_EQ(fallback->Compiled()->GetCurrentTechnique(), fallback->Compiled()->GetTechnique(1));
    DrawLeftHalf(*fallback);
    // The quad's vertices are white, so blue can only come from the texture factor.
    ExpectColor(Pixel(10, 20), 0xFF0000FF);
}

}  // namespace
