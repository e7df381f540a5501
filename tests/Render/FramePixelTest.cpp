// A whole frame on the real OpenGL device (Mesa, offscreen), checked by its pixels: a merged
// render object, a sprite and an object drawn alone in ascending layers under a perspective
// camera, a screen-space quad under the built-in 2D camera, and the fade over everything.
#include <gtest/gtest.h>

#include <cstdint>

#include "BatchFixture.h"
#include "Render/Camera.h"
#include "Render/Sprite.h"
#include "Support/TestCamera.h"

using namespace Platform;

namespace {

constexpr GfxColor kRed = 0xFFFF0000u;
constexpr GfxColor kGreen = 0xFF00FF00u;
constexpr GfxColor kBlue = 0xFF0000FFu;
constexpr GfxColor kWhite = 0xFFFFFFFFu;
constexpr GfxColor kBlack = 0xFF000000u;

SPVertex Corner(float x, float y, float z, GfxColor colour)
{
    SPVertex vertex;
    vertex.position = {x, y, z};
    vertex.diffuse = colour;
    return vertex;
}

// Two triangles over the rectangle, as a mesh body's geometry.
void Rectangle(CPRenderObject& body, float left, float bottom, float right, float top, float z, GfxColor colour)
{
    body.Vertices() = {Corner(left, bottom, z, colour), Corner(right, bottom, z, colour),
                       Corner(right, top, z, colour), Corner(left, top, z, colour)};
    body.Indices() = {0, 1, 2, 0, 2, 3};
    body.WorldVertices() = body.Vertices();
}

class FramePixelTest : public BatchFixture {
protected:
    bool UsesOpenGL() const override { return true; }

    void SetUp() override
    {
        BatchFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure()) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        PutEffect("flat.fx", kFlatEffect);
        CPRender& renderer = *m_renderer;

        m_camera = LookingCamera({0, 0, -6}, {0, 0, 0}, {0, 1, 0}, 100);
        g_CurrentCamera = m_camera.Get();
        renderer.SetLayerCamera(19, m_camera);
        BuildScene();
    }
    void TearDown() override
    {
        g_CurrentCamera = nullptr;
        m_scene.clear();
        m_camera = nullptr;
        BatchFixture::TearDown();
    }

    void BuildScene()
    {
        // Layer 20, merged: a red rectangle over the left of the view.
        CPPtr<CPGameObject> red = MakeManaged<CPGameObject>("red");
        red->SetKind(CPGameObject::kStaticMesh);
        CPPtr<CPRenderObject> redBody = MakeManaged<CPRenderObject>(red.Get());
        Rectangle(*redBody, -4, -3, 0, 3, 0, kRed);
        redBody->SetMaterial(Material(20, "flat.fx"));
        red->SetBody(redBody);
        red->SetPosition({0, 0, 0});
        red->UpdateTransform();

        // Layer 21: a green sprite on the red one's right edge.
        CPPtr<CPGameObject> spark = MakeManaged<CPGameObject>("spark");
        spark->SetKind(CPGameObject::kSprite);
        CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(1.0f);
        sprite->SetColour(kGreen);
        sprite->SetMaterial(Material(21, "flat.fx"));
        sprite->SetOwner(spark);
        spark->SetBody(sprite);
        spark->SetPosition({-1, 0, 0});
        spark->UpdateTransform();

        // Layer 22, drawn alone from its chunk: a blue square over the sprite's right part.
        CPPtr<CPGameObject> crate = MakeManaged<CPGameObject>("crate");
        crate->SetKind(CPGameObject::kStaticMesh);
        CPPtr<CPRenderObject> crateBody = MakeManaged<CPRenderObject>(crate.Get());
        Rectangle(*crateBody, -1, -1, 1, 1, 0, kBlue);
        crateBody->WorldVertices().clear();
        crateBody->SetDrawMode(CPRenderable::kDrawAlone);
        crateBody->SetChunk("crate", m_renderer->CreateRenderBlock("crate", crateBody->Vertices().data(), 4,
                                                                   crateBody->Indices().data(), 6));
        ASSERT_NE(crateBody->Chunk(), nullptr);
        crateBody->SetMaterial(Material(22, "flat.fx"));
        crate->SetBody(crateBody);
        crate->SetPosition({0.25f, 0, 0});
        crate->UpdateTransform();

        // Layer 200, under the 2D camera: a white square over the pixels 0 to 7 of the corner.
        CPPtr<CPGameObject> panel = MakeManaged<CPGameObject>("panel");
        panel->SetKind(CPGameObject::kStaticMesh);
        CPPtr<CPRenderObject> panelBody = MakeManaged<CPRenderObject>(nullptr);
        Rectangle(*panelBody, -0.5f, -0.5f, 7.5f, 7.5f, 0.5f, kWhite);
        panelBody->SetMaterial(Material(200, "flat.fx"));
        panel->SetBody(panelBody);

        m_scene = {panel, crate, spark, red};
    }

    // Two frames: the first queues, the second draws what was queued.
    void DrawTwoFrames()
    {
        for (int frame = 0; frame < 2; ++frame) {
            for (const auto& object : m_scene)
                Block().AddObjectTree(object);
            Frame();
        }
    }

    CPPtr<CPPerspectiveCamera> m_camera;
    std::vector<CPPtr<CPGameObject>> m_scene;
};

TEST_F(FramePixelTest, LayersPaintInAscendingOrderAndScreenLayersUseTheTwoDCamera)
{
    DrawTwoFrames();
    EXPECT_TRUE(Near(PixelAt({-3, 0, 0}), kRed));
    EXPECT_TRUE(Near(PixelAt({-1.7f, 0, 0}), kGreen)) << "the sprite over the red object";
    EXPECT_TRUE(Near(PixelAt({-0.4f, 0, 0}), kBlue)) << "the object drawn alone over the sprite";
    EXPECT_TRUE(Near(PixelAt({0.8f, 0, 0}), kBlue));
    EXPECT_TRUE(Near(PixelAt({3.5f, 2.5f, 0}), kBlack));
    EXPECT_TRUE(Near(Pixel(3, 3), kWhite)) << "the screen layer over the red object, in pixels";
    EXPECT_TRUE(Near(Pixel(9, 3), kRed));
}

TEST_F(FramePixelTest, TheFadeDarkensTheWholeFrame)
{
    m_renderer->SetFade(0.5f);  // fade 128: black at alpha 127 over everything
    DrawTwoFrames();
    EXPECT_TRUE(Near(PixelAt({-3, 0, 0}), 0xFF800000u));
    EXPECT_TRUE(Near(PixelAt({0.8f, 0, 0}), 0xFF000080u));
    EXPECT_TRUE(Near(Pixel(3, 3), 0xFF808080u));
    EXPECT_TRUE(Near(PixelAt({3.5f, 2.5f, 0}), kBlack));
}

}  // namespace
