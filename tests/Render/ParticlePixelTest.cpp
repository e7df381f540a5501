// Particles drawn on the real OpenGL device (Mesa, offscreen) and checked by their pixels at
// chosen moments of a manual clock: a fading white particle blended over a red backdrop loses
// alpha over its life, and a sprite-sheet particle shows the frame of its age.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ParticleFixture.h"
#include "Platform/Clock/Manual/ManualClock.h"

using namespace Platform;

namespace {

constexpr GfxColor kRed = 0xFFFF0000u;
// The sheet's frames, row after row from the top left.
constexpr GfxColor kFrames[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFFFF00u, 0xFF00FFFFu};
constexpr float kStep = 0.5f;

// A 4 x 4 texture of 2 x 2 frames, each two texels square in one colour.
std::vector<std::uint32_t> SheetPixels()
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(kFrames[(y / 2) * 2 + x / 2]);
    return pixels;
}

class ParticlePixelTest : public ParticleFixture {
protected:
    bool UsesOpenGL() const override { return true; }

    void SetUp() override
    {
        Clock::Install(&m_clock);
        ParticleFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure()) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        PutEffect("flat.fx", kFlatEffect);
        PutEffect("blend.fx", TempWorkingFolder::FileText(KESTRAVA_SOURCE_DIR "/demo/Data/Effects/blend.fx"));
        PutTexture("white.tga", Tga(255, 255, 255));
        PutTexture("sheet.tga", TgaImage(4, 4, SheetPixels()));
        Load({"fade white.tga blend.fx 1 1 0 0 0\n"
              "sheet sheet.tga blend.fx 2 2 0 0 1\n",
              "", "", ""});
        m_backdrop = Mesh(Material(20, "flat.fx"), 4);
        const auto body = DynamicCast<CPRenderObject>(m_backdrop->Body());
        for (SPVertex& vertex : body->Vertices())
            vertex.diffuse = kRed;
        body->Vertices()[0].position = {-20, -20, 5};
        body->Vertices()[1].position = {20, -20, 5};
        body->Vertices()[2].position = {20, 20, 5};
        body->Vertices()[3].position = {-20, 20, 5};
        body->Indices() = {0, 1, 2, 0, 2, 3};
        body->WorldVertices() = body->Vertices();
        m_timer = MakeManaged<CPGlobalTimer>();
        ASSERT_TRUE(m_timer->Start());
    }
    void TearDown() override
    {
        m_backdrop = nullptr;
        m_timer = nullptr;
        ParticleFixture::TearDown();
        Clock::Install(nullptr);
    }

    // One frame, kStep seconds after the last on the clock: timer, particles, renderer.
    void Frame()
    {
        m_clock.Advance(kStep);
        m_timer->Update();
        Block().AddObject(m_backdrop);
        m_particles->Update();
        m_renderer->Update();
    }

    ManualClock m_clock;
    CPPtr<CPGlobalTimer> m_timer;
    CPPtr<CPGameObject> m_backdrop;
};

TEST_F(ParticlePixelTest, AFadingParticleBlendsLessAndLessOverTheBackdrop)
{
    SPParticleDesc desc = Desc("fade", 2, {-2, 0, 0});
    desc.fade = true;
    m_particles->Spawn(desc);
    Frame();  // age 0.5: the first frame of a run draws no batched geometry
    const struct {
        float age;
        GfxColor colour;  // white at alpha (2 - age) x 128 over red
    } moments[] = {{1.0f, 0xFFFF8080u}, {1.5f, 0xFFFF4040u}};
    for (const auto& moment : moments) {
        Frame();
        EXPECT_FLOAT_EQ(CPGlobalTimer::DeltaTime, kStep);
        EXPECT_TRUE(Near(PixelAt({-2, 0, 0}), moment.colour)) << "age " << moment.age;
        EXPECT_TRUE(Near(PixelAt({-2.6f, 0.6f, 0}), moment.colour)) << "inside the half edge of 1";
        EXPECT_TRUE(Near(PixelAt({-3.4f, 0, 0}), kRed)) << "outside it";
        EXPECT_TRUE(Near(PixelAt({2, 0, 0}), kRed)) << "nothing else drawn";
    }
}

TEST_F(ParticlePixelTest, ASheetParticleShowsTheFrameOfItsAge)
{
    m_particles->Spawn(Desc("sheet", 2, {2, 0, 0}));
    Frame();  // age 0.5
    const struct {
        float age;
        int frame;  // four frames over a life of 2
    } moments[] = {{1.0f, 2}, {1.5f, 3}};
    for (const auto& moment : moments) {
        Frame();
        EXPECT_TRUE(Near(PixelAt({2, 0, 0}), kFrames[moment.frame])) << "age " << moment.age;
        EXPECT_TRUE(Near(PixelAt({3.4f, 0, 0}), kRed)) << "outside the quad";
    }
}

}  // namespace
