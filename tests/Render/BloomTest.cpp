// The bloom pass on the recording device: when it runs at all, which surfaces each of its draws
// reads and writes, where in the frame it runs, and how it lives through a lost device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "Support/TempWorkingFolder.h"

using namespace Platform;

namespace {

// Checks the bloom pass from the calls and draws that the recording device logs, without looking
// at pixels. The fixture starts a renderer with bloom on and the demo's effects in place; tests
// that need other settings or caps replace it through Restart. DrawTwoFrames then supplies a world
// and a screen object, and ScreenQuadDraws picks the pass's own draws out of the log. Tests that
// count calls on the fixture's renderer clear the records first, so that only the two frames are
// counted.
std::string DemoEffect(const std::string& name)
{
    return TempWorkingFolder::FileText(std::string(KESTRAVA_BIN_DIR) + "/Data/Effects/" + name);
}

class BloomTest : public BatchFixture {
protected:
    void Configure() override
    {
        CPConfig::bloom = 1;
        PutEffect("bloom.fx", DemoEffect("bloom.fx"));
        PutEffect("bloom2.fx", DemoEffect("bloom2.fx"));
    }

    // A fresh renderer on the settings and caps given; the fixture's own one goes first.
    void Restart(int bloom, std::uint32_t pixelShaderVersion)
    {
        // The old renderer goes while its recorder is still alive. Caps and setting must be in
        // place before StartedRenderer, since whether bloom is enabled depends on both. Effect
        // files are not written again, so a restart meets them as the test left them.
        TakeDownRenderer(m_renderer);
        new CPMaterialCache;
        m_recorder = std::make_shared<GfxRecorder>();
        GfxCaps caps = m_recorder->Caps();
        caps.pixelShaderVersion = pixelShaderVersion;
        m_recorder->SetCaps(caps);
        GfxBackend::Install(m_recorder.get());
        CPConfig::bloom = bloom;
        StartedRenderer();
        // The block held so far came from the renderer just taken down.
        m_block = m_renderer->GetDynamicBlock();
    }

    // Two frames with a world object on layer 20 and a screen object on layer 200.
    void DrawTwoFrames()
    {
        const CPPtr<CPGameObject> world = Mesh(Material(20), 3);
        const CPPtr<CPGameObject> screen = Mesh(Material(200, "other.fx"), 3);
        // Objects are queued anew for each frame, and a frame draws what the one before it queued;
        // the second is therefore the first to show the meshes.
        for (int frame = 0; frame < 2; ++frame) {
            Block().AddObjectTree(world);
            Block().AddObjectTree(screen);
            Frame();
        }
    }

    std::size_t CreatedRenderTargets() const
    {
        std::size_t count = 0;
        // The third recorded argument of CreateTexture holds the usage flags, tested by bit
        // because others may be set with it.
        for (const GfxCallRecord& call : m_recorder->Calls())
            if (call.call == GfxCall::CreateTexture && (call.args[2] & GfxUsage::RenderTarget) != 0)
                ++count;
        return count;
    }

    // Gives a surface to compare with a draw's renderTarget; the const_cast is there because the
    // records hand out const textures.
    static GfxSurface* LevelZero(const GfxTexture* texture)
    {
        std::shared_ptr<GfxSurface> surface;
        const_cast<GfxTexture*>(texture)->GetSurfaceLevel(0, &surface);
        return surface.get();
    }

    // Copies in call order, which lets a test tell the steps of the pass apart by index.
    std::vector<GfxDrawRecord> ScreenQuadDraws() const
    {
        std::vector<GfxDrawRecord> draws;
        for (const GfxDrawRecord& draw : m_recorder->Draws())
            if (draw.call == GfxCall::DrawPrimitiveUP && draw.state.fvf == GfxFvf::ScreenQuad)
                draws.push_back(draw);
        return draws;
    }
};

TEST_F(BloomTest, NoBloomAndNoCostWithoutTheSettingOrPixelPrograms)
{
    struct Case {
        const char* what;
        int bloom;
        std::uint32_t pixelShaderVersion;
        bool effects;
        bool enabled;
    };
    // The case without effect files must stay last, as the removal is not undone. It is also the
    // one where BloomEnabled and Ready differ: setting and caps allow the pass, but it has nothing
    // to draw with.
    const Case cases[] = {
        {"setting off", 0, GfxPixelShaderVersion(2, 0), true, false},
        {"pixel programs below 2.0", 1, GfxPixelShaderVersion(1, 4), true, false},
        {"no pixel programs", 1, 0, true, false},
        {"effect files missing", 1, GfxPixelShaderVersion(2, 0), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.effects) {
            std::filesystem::remove("Data/Effects/bloom.fx");
            std::filesystem::remove("Data/Effects/bloom2.fx");
        }
        Restart(c.bloom, c.pixelShaderVersion);
        EXPECT_EQ(m_renderer->BloomEnabled(), c.enabled);
        EXPECT_FALSE(m_renderer->Bloom().Ready());
        DrawTwoFrames();
        EXPECT_EQ(m_recorder->Count(GfxCall::StretchRect), 0u);
        EXPECT_EQ(m_recorder->Count(GfxCall::SetRenderTarget), 0u);
        EXPECT_TRUE(ScreenQuadDraws().empty());
        // Restart installed a new recorder, so this count also covers textures created while the
        // renderer started.
        EXPECT_EQ(CreatedRenderTargets(), 0u);
    }
}

TEST_F(BloomTest, EachDrawReadsOneTargetAndWritesAnotherAndTheGlowIsAddedBeforeTheScreenLayers)
{
    ASSERT_TRUE(m_renderer->BloomEnabled());
    const CPBloom& bloom = m_renderer->Bloom();
    ASSERT_TRUE(bloom.Ready());
    // Fetched before any drawing, while target 0 is still the back buffer, to have something to
    // compare the later draws with.
    std::shared_ptr<GfxSurface> backBuffer;
    m_renderer->GetDevice()->GetRenderTarget(0, &backBuffer);
    GfxSurface* first = LevelZero(bloom.FirstTarget());
    GfxSurface* second = LevelZero(bloom.SecondTarget());
    m_recorder->ClearRecords();

    DrawTwoFrames();
    EXPECT_EQ(m_recorder->Count(GfxCall::StretchRect), 2u) << "one capture per frame";
    const std::vector<GfxDrawRecord> quads = ScreenQuadDraws();
    // A hard stop, because the loop below indexes up to quads[5].
    ASSERT_EQ(quads.size(), 6u) << "two effects and the glow, twice";
    for (int frame = 0; frame < 2; ++frame) {
        // Three quads a frame: the first effect goes from the first target to the second, the next
        // one back again, and the glow from the first target to the back buffer. The second
        // frame's three are quads[3] to quads[5].
        const GfxDrawRecord& rows = quads[static_cast<std::size_t>(frame * 3)];
        const GfxDrawRecord& columns = quads[static_cast<std::size_t>(frame * 3 + 1)];
        const GfxDrawRecord& glow = quads[static_cast<std::size_t>(frame * 3 + 2)];
        EXPECT_EQ(rows.renderTarget, second);
        EXPECT_EQ(rows.textures[0], bloom.FirstTarget());
        EXPECT_NE(rows.pixelShader, nullptr);
        EXPECT_EQ(columns.renderTarget, first);
        EXPECT_EQ(columns.textures[0], bloom.SecondTarget());
        EXPECT_NE(columns.pixelShader, nullptr);
        EXPECT_EQ(glow.renderTarget, backBuffer.get());
        EXPECT_EQ(glow.textures[0], bloom.FirstTarget());
        EXPECT_EQ(glow.pixelShader, nullptr);
        EXPECT_EQ(glow.state.Render(GfxRenderState::AlphaBlendEnable), 1u);
        // One and One add the glow to what is already there, so black parts of it leave the scene
        // unchanged.
        EXPECT_EQ(glow.state.Render(GfxRenderState::SrcBlend), static_cast<std::uint32_t>(GfxBlend::One));
        EXPECT_EQ(glow.state.Render(GfxRenderState::DestBlend), static_cast<std::uint32_t>(GfxBlend::One));
    }
    // Goes through mesh draws as well as quads, and through each texture stage, since a target
    // left bound from an earlier step would also be caught here.
    for (const GfxDrawRecord& draw : m_recorder->Draws()) {
        for (const GfxTexture* texture : draw.textures) {
            if (texture == nullptr)
                continue;
            EXPECT_NE(LevelZero(texture), draw.renderTarget) << "a draw sampled its own target";
        }
    }

    // The second frame draws what the first queued: the world layer, the three quads, then the
    // screen layer into the back buffer.
    const std::vector<GfxDrawRecord>& draws = m_recorder->Draws();
    // The first frame has no queued meshes and gives only its three quads, draws 0 to 2. The
    // second gives the world mesh at 3, quads at 4 to 6 and the screen mesh at 7: 3 + 5 = 8.
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ(draws[3].call, GfxCall::DrawIndexedPrimitive);
    EXPECT_EQ(draws[7].call, GfxCall::DrawIndexedPrimitive);
    EXPECT_EQ(draws[7].renderTarget, backBuffer.get());
    EXPECT_EQ(draws[7].state.fvf, kVertexFvf) << "the mesh vertex is back after the pass";
    EXPECT_EQ(draws[7].textures[0], nullptr) << "the glow's target left stage 0";
}

TEST_F(BloomTest, TheScreenQuadSpansTheBackBufferPixelForPixel)
{
    Restart(1, GfxPixelShaderVersion(2, 0));
    const SPScreenQuad& quad = m_renderer->Bloom().ScreenCorners();
    // The corners are shifted half a pixel left and up but still span the full size: for a width
    // of 640, x runs from -0.5 to 639.5. Corner 3 is the lower left, with u at 0 and v at 1.
    EXPECT_FLOAT_EQ(quad[0].x, static_cast<float>(CPConfig::screenWidth) - 0.5f);
    EXPECT_FLOAT_EQ(quad[1].y, static_cast<float>(CPConfig::screenHeight) - 0.5f);
    EXPECT_FLOAT_EQ(quad[2].x, -0.5f);
    EXPECT_FLOAT_EQ(quad[2].y, -0.5f);
    EXPECT_FLOAT_EQ(quad[3].u, 0.0f);
    EXPECT_FLOAT_EQ(quad[3].v, 1.0f);
}

TEST_F(BloomTest, ALostDeviceLetsTheTargetsGoAndAResetReadsTheEffectsAgain)
{
    ASSERT_TRUE(m_renderer->Bloom().Ready());
    // A changed effect file takes effect at the reset: one that does not parse leaves the pass idle.
    PutEffect("bloom2.fx", "technique {");
    // The device is lost first and then made resettable, so that RestoreDevice finds one it can
    // reset.
    m_recorder->LoseDevice();
    m_recorder->MakeResettable();
    m_renderer->RestoreDevice();
    EXPECT_FALSE(m_renderer->Bloom().Ready());
    EXPECT_TRUE(Logged("DXError if Bloom"));
    m_recorder->ClearRecords();
    DrawTwoFrames();
    EXPECT_TRUE(ScreenQuadDraws().empty());

    // With the good file back, a second loss and reset is enough to revive the pass; the renderer
    // is not restarted.
    PutEffect("bloom2.fx", DemoEffect("bloom2.fx"));
    m_recorder->LoseDevice();
    m_recorder->MakeResettable();
    m_renderer->RestoreDevice();
    EXPECT_TRUE(m_renderer->Bloom().Ready());
    m_recorder->ClearRecords();
    DrawTwoFrames();
    EXPECT_EQ(ScreenQuadDraws().size(), 6u);
}

TEST_F(BloomTest, AFailedResetLeavesThePassReleasedUntilTheNextRestore)
{
    m_recorder->LoseDevice();
    m_recorder->MakeResettable();
    // Makes a single Reset fail. The first RestoreDevice uses that failure up, and the second
    // succeeds without the device being lost again.
    m_recorder->Fail(GfxCall::Reset, HR_GFX_DEVICE_LOST, 1);
    m_renderer->RestoreDevice();
    EXPECT_FALSE(m_renderer->Bloom().Ready());
    m_renderer->RestoreDevice();
    EXPECT_TRUE(m_renderer->Bloom().Ready());
}

}  // namespace
