// The bloom pass on the real OpenGL device (Mesa, offscreen) with the demo's bloom effects, checked
// by its pixels: a bright square of the 3D scene glows beyond its edges, dark parts stay dark, and
// the screen layers drawn after the pass get no glow.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "BatchFixture.h"
#include "Support/TempWorkingFolder.h"
#include "Support/TestCamera.h"

using namespace Platform;

namespace {

constexpr GfxColor kWhite = 0xFFFFFFFFu;
constexpr GfxColor kBlack = 0xFF000000u;

SPVertex Corner(float x, float y, GfxColor colour)
{
    SPVertex vertex;
    vertex.position = {x, y, 0};
    vertex.diffuse = colour;
    return vertex;
}

// Two triangles over the rectangle, as a mesh body's merged geometry.
CPPtr<CPGameObject> Rectangle(float left, float bottom, float right, float top, const CPPtr<CPMaterial>& material)
{
    CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("rectangle");
    object->SetKind(CPGameObject::kStaticMesh);
    CPPtr<CPRenderObject> body = MakeManaged<CPRenderObject>(nullptr);
    body->Vertices() = {Corner(left, bottom, kWhite), Corner(right, bottom, kWhite), Corner(right, top, kWhite),
                        Corner(left, top, kWhite)};
    body->Indices() = {0, 1, 2, 0, 2, 3};
    body->WorldVertices() = body->Vertices();
    body->SetMaterial(material);
    object->SetBody(body);
    return object;
}

// The brightest of a colour's red, green and blue.
int Brightness(GfxColor colour)
{
    return std::max({static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                     static_cast<int>((colour >> 16) & 0xFF)});
}

class BloomPixelTest : public BatchFixture, public ::testing::WithParamInterface<int> {
protected:
    bool UsesOpenGL() const override { return true; }
    void Configure() override
    {
        // The back buffer as large as the pass's targets, so that a texel of the glow is a pixel.
        CPConfig::screenWidth = CPBloom::kTargetWidth;
        CPConfig::screenHeight = CPBloom::kTargetHeight;
        CPConfig::bloom = GetParam();
        for (const char* name : {"bloom.fx", "bloom2.fx"})
            PutEffect(name, TempWorkingFolder::FileText(std::string(KESTRAVA_BIN_DIR) + "/Data/Effects/" + name));
    }

    void SetUp() override
    {
        BatchFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure()) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        PutEffect("flat.fx", kFlatEffect);
        m_camera = LookingCamera({0, 0, -6}, {0, 0, 0}, {0, 1, 0}, 100);
        g_CurrentCamera = m_camera.Get();
        m_renderer->SetLayerCamera(19, m_camera);
        // A white square in the middle of the scene, and a white panel in the screen's corner.
        m_scene = {Rectangle(-1, -1, 1, 1, Material(20, "flat.fx")),
                   Rectangle(-0.5f, -0.5f, 15.5f, 15.5f, Material(200, "flat.fx"))};
        for (int frame = 0; frame < 2; ++frame) {
            for (const auto& object : m_scene)
                Block().AddObjectTree(object);
            Frame();
        }
    }
    void TearDown() override
    {
        g_CurrentCamera = nullptr;
        m_scene.clear();
        m_camera = nullptr;
        BatchFixture::TearDown();
    }

    // The pixel `offset` pixels right of the square's right edge, on its middle row.
    GfxColor RightOfSquare(int offset)
    {
        const SPVector3 edge = Vec3TransformCoord({1, 0, 0}, g_CurrentCamera->ViewProjection());
        const int x = static_cast<int>((edge.x + 1) * 0.5f * static_cast<float>(CPConfig::screenWidth));
        return Pixel(x + offset, CPConfig::screenHeight / 2);
    }

    CPPtr<CPPerspectiveCamera> m_camera;
    std::vector<CPPtr<CPGameObject>> m_scene;
};

TEST_P(BloomPixelTest, ABrightSquareGlowsBeyondItsEdgesOnlyWithBloom)
{
    const bool bloom = GetParam() != 0;
    ASSERT_EQ(m_renderer->Bloom().Ready(), bloom);
    EXPECT_TRUE(Near(PixelAt({0, 0, 0}), kWhite)) << "the glow adds to the scene";
    if (bloom) {
        EXPECT_GT(Brightness(RightOfSquare(1)), 40) << "the glow reaches past the edge";
        EXPECT_GT(Brightness(RightOfSquare(3)), 8);
        EXPECT_GT(Brightness(RightOfSquare(1)), Brightness(RightOfSquare(3))) << "and fades with distance";
    } else {
        EXPECT_TRUE(Near(RightOfSquare(1), kBlack));
        EXPECT_TRUE(Near(RightOfSquare(3), kBlack));
    }
    EXPECT_TRUE(Near(RightOfSquare(20), kBlack)) << "far from the square nothing glows";
    EXPECT_TRUE(Near(Pixel(8, 8), kWhite));
    EXPECT_TRUE(Near(Pixel(18, 8), kBlack)) << "a screen layer is drawn after the pass and does not glow";
}

INSTANTIATE_TEST_SUITE_P(BloomSetting, BloomPixelTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "On" : "Off"; });

}  // namespace
