/*
 * Checks how the effect cache turns a file name into an effect object and what it hands out when
 * that fails. SetUp writes a working error.fx and starts the renderer; each test then adds its own
 * files and asks for them by name. A missing file leads to _default.fx, and one that cannot be
 * compiled or drawn with leads to error.fx. If that is broken as well, the caller still gets an
 * object, but one without a compiled effect. The last tests take a loaded effect through texture
 * binding and a device reset.
 */
#include <gtest/gtest.h>

#include "Render/PEffect.h"
#include "Render/PTexture.h"
#include "RenderFixture.h"

using namespace Platform;

namespace {

// Declares tex0, tex1 and tex3. The names are looked up in sequence and tex2 is missing, so the
// effect has two texture parameters although three are declared.
const char* const kThreeOfFour =
    "texture tex0; texture tex1; texture tex3;\n"
    "technique Main { pass P0 { Texture[0] = <tex0>; Texture[1] = <tex1>; } }\n";
const char* const kError = "technique Main { pass P0 { Lighting = false; } }\n";
// The word "sometimes" is no boolean, so compiling fails with a message that one test looks for in
// the log.
const char* const kBroken = "technique Main { pass P0 { Lighting = sometimes; } }\n";

class EffectCacheTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        PutEffect("error.fx", kError);
        StartedRenderer();
    }
    CPEffectCache& Cache() { return *CPEffectCache::Instance; }
};

TEST_F(EffectCacheTest, TextureParametersStopAtTheFirstMissingName)
{
    PutEffect("three.fx", kThreeOfFour);
    const CPPtr<CPEffect> effect = Cache().GetEffect("three.fx");
    ASSERT_NE(effect->Compiled(), nullptr);
    EXPECT_EQ(effect->TextureParameters().size(), 2u);
    EXPECT_EQ(effect->ClassName(), "CPEffect - three.fx");
    // Loading has already selected the first technique, so a caller can begin the effect without
    // choosing one.
    EXPECT_EQ(effect->Compiled()->GetCurrentTechnique(), effect->Compiled()->GetTechnique(0));
}

TEST_F(EffectCacheTest, OneObjectPerNameAsAsked)
{
    // The file is stored as "Glow.fx" but asked for in two other spellings. Finding the file
    // ignores case while the cache key does not, so each spelling gets an object of its own.
    PutEffect("Glow.fx", kPlainEffect);
    const CPPtr<CPEffect> first = Cache().GetEffect("glow.fx");
    EXPECT_EQ(Cache().GetEffect("glow.fx"), first);
    const CPPtr<CPEffect> other = Cache().GetEffect("GLOW.FX");
    EXPECT_FALSE(other == first);
    EXPECT_NE(other->Compiled(), nullptr);  // the same file, loaded again
}

TEST_F(EffectCacheTest, MissingFileFallsBackToTheDefault)
{
    PutEffect("_default.fx", kThreeOfFour);
    const CPPtr<CPEffect> effect = Cache().GetEffect("absent.fx");
    ASSERT_NE(effect->Compiled(), nullptr);
    // A missing file keeps the name that was asked for, unlike a broken one, whose object goes by
    // "error.fx".
    EXPECT_EQ(effect->ClassName(), "CPEffect - absent.fx");
    EXPECT_EQ(effect->TextureParameters().size(), 2u);  // the default's parameters
    EXPECT_EQ(Cache().GetEffect("absent.fx"), effect);
    // A missing file is not reported as a device error; the fallback is silent in that respect.
    EXPECT_FALSE(Logged("DXError"));
}

TEST_F(EffectCacheTest, BrokenFileFallsBackToErrorUnderItsOwnName)
{
    PutEffect("broken.fx", kBroken);
    const CPPtr<CPEffect> errorEntry = Cache().GetEffect("error.fx");
    CPPtr<CPEffect> effect = Cache().GetEffect("broken.fx");
    ASSERT_NE(effect->Compiled(), nullptr);
    EXPECT_EQ(effect->Name(), "error.fx");
    // The object is called "error.fx" but is a separate one, cached under "broken.fx", so the next
    // request for the broken file finds it.
    EXPECT_FALSE(effect == errorEntry);
    EXPECT_TRUE(Logged("DXError if PEffect on line 53\n"));
    EXPECT_EQ(Cache().GetEffect("broken.fx"), effect);

    // When it dies its entry goes; the other effect's "error.fx" entry stays.
    effect = nullptr;
    // The cache does not keep its effects alive: with the last pointer gone, the collection
    // destroys the object and its entry goes with it.
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(Cache().Effects().count("broken.fx"), 0u);
    // Both effects answer "error.fx" to Name(), so removing the entry by that name would drop the
    // wrong one.
    ASSERT_EQ(Cache().Effects().count("error.fx"), 1u);
    EXPECT_EQ(Cache().Effects().at("error.fx"), errorEntry.Get());
}

TEST_F(EffectCacheTest, AnEffectWithNoTechniqueToDrawWithFallsBackToError)
{
    PutEffect("glow.fx", "technique Main { pass P0 { PixelShader = glow; } }\n"
                         "glsl glow { vec4 PixelMain() { return Diffuse; } }\n");
    // The text itself is valid. Just one shader creation fails, which leaves the effect without a
    // technique that can be drawn with.
    m_recorder->Fail(GfxCall::CreatePixelShader, HR_GFX_DRIVER_INTERNAL_ERROR, 1);
    const CPPtr<CPEffect> effect = Cache().GetEffect("glow.fx");
    EXPECT_EQ(effect->Name(), "error.fx");
    ASSERT_NE(effect->Compiled(), nullptr);
    // The fallback uses no shader, so its technique validates even on a device that refused one.
    EXPECT_TRUE(effect->Compiled()->ValidateTechnique(effect->Compiled()->GetCurrentTechnique()) == HR_OK);
    EXPECT_TRUE(Logged("DXError if PEffect on line 53\n"));
}

TEST_F(EffectCacheTest, BrokenDefaultIsLoggedWithTheCompilersMessage)
{
    // Two fallbacks in a row: absent.fx is missing, _default.fx does not compile, and error.fx is
    // what the caller gets.
    PutEffect("_default.fx", kBroken);
    const CPPtr<CPEffect> effect = Cache().GetEffect("absent.fx");
    EXPECT_EQ(effect->Name(), "error.fx");
    EXPECT_NE(effect->Compiled(), nullptr);
    EXPECT_TRUE(Logged("DXError if PEffect on line 73\n"));
    EXPECT_TRUE(Logged("line 1: true or false expected, found 'sometimes'"));
}

TEST_F(EffectCacheTest, WithoutAnyEffectTheMaterialStillGetsAnObject)
{
    // Replaces the working file from SetUp after the renderer has started. The result is an empty
    // effect, so error.fx is read when it is needed and not kept from start-up.
    TempWorkingFolder::PutFile("Data/Effects/error.fx", kBroken);
    const CPPtr<CPEffect> effect = Cache().GetEffect("absent.fx");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->Compiled(), nullptr);
    // The listener slots of an empty effect do nothing; a device restore goes through.
    m_renderer->RestoreDevice();
    // With no compiled effect there are no parameters to set, and the call has to cope with that.
    effect->SetTextures(*CPTextureManager::Instance->GetTextureBlock({"a.tga"}));
}

TEST_F(EffectCacheTest, ABlockBindsOnlyAsManyTexturesAsTheEffectTakes)
{
    PutEffect("one.fx", kPlainEffect);
    PutTexture("a.tga", Tga(1, 2, 3));
    PutTexture("b.tga", Tga(4, 5, 6));
    const CPPtr<CPEffect> effect = Cache().GetEffect("one.fx");
    // The block holds three textures while the effect takes one, so the surplus must be left out.
    const CPPtr<CPTextureBlock> block = CPTextureManager::Instance->GetTextureBlock({"a.tga", "b.tga", "a.tga"});
    effect->SetTextures(*block);

    GfxEffect& compiled = *effect->Compiled();
    GfxDevice& device = *m_renderer->GetDevice();
    std::uint32_t passes = 0;
    ASSERT_EQ(compiled.Begin(&passes, 0), HR_OK);
    ASSERT_EQ(compiled.BeginPass(0), HR_OK);
    // One vertex in the XyzRhw layout, x, y, z and rhw, which makes the stride 16 bytes. The draw
    // is needed because the recorder notes the bound textures per draw.
    const float point[4] = {0, 0, 0, 1};
    device.SetFVF(GfxFvf::XyzRhw);
    device.BeginScene();
    device.DrawPrimitiveUP(GfxPrimitive::PointList, 1, point, sizeof(point));
    device.EndScene();
    compiled.EndPass();
    compiled.End();
    ASSERT_FALSE(m_recorder->Draws().empty());
    EXPECT_EQ(m_recorder->Draws().back().textures[0], block->Texture(0)->Texture().get());
    // The second slot stays empty although the block has a texture for it.
    EXPECT_EQ(m_recorder->Draws().back().textures[1], nullptr);
}

TEST_F(EffectCacheTest, AnEffectFollowsTheDeviceThroughARestore)
{
    PutEffect("glow.fx", "technique Main { pass P0 { PixelShader = glow; } }\n"
                         "glsl glow { vec4 PixelMain() { return Diffuse; } }\n");
    const CPPtr<CPEffect> effect = Cache().GetEffect("glow.fx");
    GfxEffect& compiled = *effect->Compiled();
    std::uint32_t passes = 0;

    // A failed reset leaves the effect lost: the frame cannot begin it.
    m_recorder->Fail(GfxCall::Reset, HR_GFX_DEVICE_LOST, 1);
    m_renderer->RestoreDevice();
    EXPECT_EQ(compiled.Begin(&passes, 0), HR_GFX_INVALID_CALL);

    // The shader is no default-pool resource: the next reset goes through and the effect is back.
    m_renderer->RestoreDevice();
    // The same compiled object works again, so pointers to it taken before the loss stay usable.
    ASSERT_EQ(compiled.Begin(&passes, 0), HR_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(compiled.End(), HR_OK);
}

}  // namespace
