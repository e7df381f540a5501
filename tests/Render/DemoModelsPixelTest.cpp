// A frame on the real OpenGL device (Mesa, offscreen) of the demo's jeep and walker as loaded from
// their descriptions, checked by its pixels: the jeep's body in its texture's colour, the walker
// standing, and the walker lying once its death animation has run. The models are drawn unlit, so
// that a pixel is its texture's colour.
#include <gtest/gtest.h>

#include "Core/GlobalTimer.h"
#include "DescriptionFixture.h"
#include "Render/Camera.h"
#include "Scene/AnimationRequest.h"
#include "Scene/GameObject.h"
#include "Support/TestCamera.h"

namespace {

constexpr Platform::GfxColor kJeepGreen = 0xFF4E6B2Au;
constexpr Platform::GfxColor kWalkerRed = 0xFFA03020u;
constexpr Platform::GfxColor kBlack = 0xFF000000u;

// The demo's model effect without lighting: the texture as it is.
const char* const kUnlitModel =
    "texture tex0;\n"
    "technique Main { pass P0 { Lighting = false; Texture[0] = <tex0>;\n"
    "    ColorOp[0] = SelectArg1; ColorArg1[0] = Texture; } }\n";

class DemoModelsPixelTest : public DescriptionFixture {
protected:
    bool UsesOpenGL() const override { return true; }

    void SetUp() override
    {
        DescriptionFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure()) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        CopyDemoData();
        PutEffect("model.fx", kUnlitModel);
        m_savedTime = CPGlobalTimer::TotalTime;
        CPGlobalTimer::TotalTime = 50;
        m_camera = LookingCamera({2, -8, 6}, {2, 0, 0.8f}, {0, 0, 1}, 100);
        g_CurrentCamera = m_camera.Get();
        m_renderer->SetLayerCamera(19, m_camera);
        jeep = Load("jeep.rdf");
        walker = Load("walker.rdf");
        ASSERT_TRUE(jeep);
        ASSERT_TRUE(walker);
        walker->SetPosition({4, 0, 0});
        walker->UpdateTransform();
    }
    void TearDown() override
    {
        jeep = nullptr;
        walker = nullptr;
        g_CurrentCamera = nullptr;
        m_camera = nullptr;
        CPGlobalTimer::TotalTime = m_savedTime;
        DescriptionFixture::TearDown();
    }

    // Two frames: the first queues, the second draws what was queued.
    void DrawTwoFrames()
    {
        for (int frame = 0; frame < 2; ++frame) {
            Block().AddObjectTree(jeep);
            Block().AddObjectTree(walker);
            Frame();
        }
    }

    CPPtr<CPGameObject> jeep;
    CPPtr<CPGameObject> walker;

private:
    CPPtr<CPPerspectiveCamera> m_camera;
    double m_savedTime = 0;
};

TEST_F(DemoModelsPixelTest, TheJeepAndTheWalkerShowAndTheWalkerFallsWhenItDies)
{
    SPAnimationRequest die;
    die.name = "death1";
    die.plays = 1;
    walker->PlayAnimation(die, true);
    DrawTwoFrames();
    EXPECT_TRUE(Near(PixelAt({0, -1.8f, 0.8f}), kJeepGreen)) << "the jeep's front";
    EXPECT_TRUE(Near(PixelAt({4, -0.2f, 1.2f}), kWalkerRed)) << "the walker's chest";
    EXPECT_TRUE(Near(PixelAt({4, 0, 2.5f}), kWalkerRed)) << "its head";
    EXPECT_TRUE(Near(PixelAt({4, -1.2f, 0.2f}), kBlack)) << "the ground before it";
    EXPECT_TRUE(Near(PixelAt({2, 0, 3.5f}), kBlack)) << "the sky";

    CPGlobalTimer::TotalTime += 0.5;
    DrawTwoFrames();
    CPGlobalTimer::TotalTime += 0.5;
    DrawTwoFrames();
    EXPECT_TRUE(Near(PixelAt({4, 0, 2.5f}), kBlack)) << "the head is down";
    EXPECT_TRUE(Near(PixelAt({4, 1.6f, 0.5f}), kWalkerRed)) << "lying on its back";
    EXPECT_TRUE(Near(PixelAt({4, -1.2f, 0.2f}), kBlack)) << "fallen away from its front";
    EXPECT_TRUE(Near(PixelAt({0, -1.8f, 0.8f}), kJeepGreen));
}

}  // namespace
