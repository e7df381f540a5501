/*
 * Checks CPRender through the calls, draws and states that a recording device keeps for it: start
 * and stop, loss and restore, full-screen formats, lights, the fade quad, named chunks and layers.
 * MakeRenderer gives a renderer that has not been started, StartedRenderer one that already has
 * its device. Tests that vary the caps, CPConfig or a failing call set them up first, because
 * Start is where they take effect. Other tests queue lights, a fade or layer settings, run Update
 * for one frame and then read back what reached the device. Call counts in the recorder add up
 * over a test, so a test either clears the records or compares with a count taken earlier.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "Render/Camera.h"
#include "Render/DeviceListener.h"
#include "Render/PEffect.h"
#include "Render/PTexture.h"
#include "RenderFixture.h"

using namespace Platform;

namespace {

// Counts what a restore tells its listeners. The tests only construct it and never hand it to the
// renderer, so construction alone must be enough to be told. Losses and resets are counted apart
// because a failed restore reports the first without the second.
class CountingListener : public CPDeviceListener {
public:
    void OnLostDevice() override { ++lost; }
    void OnResetDevice() override { ++reset; }
    int lost = 0;
    int reset = 0;
};

std::uint32_t RenderState(GfxDevice& device, GfxRenderState state)
{
    // Starts at 0 so that a call which writes nothing gives 0 and not an undefined value.
    std::uint32_t value = 0;
    device.GetRenderState(state, &value);
    return value;
}

using RenderTest = RenderFixture;

TEST_F(RenderTest, StartMakesTheDeviceAndItsFixedStates)
{
    CPRender& renderer = StartedRenderer();
    EXPECT_EQ(CPRender::Instance, &renderer);
    // "Инициализация рендеринга" in code page 1251.
    EXPECT_TRUE(Logged("\xC8\xED\xE8\xF6\xE8\xE0\xEB\xE8\xE7\xE0\xF6\xE8\xFF "
                       "\xF0\xE5\xED\xE4\xE5\xF0\xE8\xED\xE3\xE0"));
    GfxDevice* device = renderer.GetDevice();
    ASSERT_NE(device, nullptr);

    // The parameters are those the device was made with; the 64 by 48 size returns below in the
    // screen camera and in the corner of the fade quad.
    const GfxPresentParameters& p = renderer.PresentParameters();
    EXPECT_TRUE(p.windowed);
    EXPECT_EQ(p.backBufferWidth, 64u);
    EXPECT_EQ(p.backBufferHeight, 48u);
    EXPECT_TRUE(p.enableAutoDepthStencil);
    EXPECT_EQ(p.autoDepthStencilFormat, GfxFormat::D16);
    EXPECT_EQ(p.presentationInterval, GfxPresentInterval::Immediate);

    // One black frame is shown at once.
    EXPECT_EQ(m_recorder->Count(GfxCall::Clear), 1u);
    // Tests that count presents after a start must allow for this one.
    EXPECT_EQ(m_recorder->Count(GfxCall::Present), 1u);

    EXPECT_EQ(RenderState(*device, GfxRenderState::ZFunc), static_cast<std::uint32_t>(GfxCompare::LessEqual));
    EXPECT_EQ(RenderState(*device, GfxRenderState::CullMode), static_cast<std::uint32_t>(GfxCull::CCW));
    // Opaque grey: each colour channel is 0x78, which is 120 of 255.
    EXPECT_EQ(RenderState(*device, GfxRenderState::Ambient), 0xFF787878u);
    EXPECT_EQ(RenderState(*device, GfxRenderState::DitherEnable), 0u);
    std::uint32_t fvf = 0, filter = 0, arg = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x2D2u);
    device->GetSamplerState(1, GfxSamplerState::MipFilter, &filter);
    EXPECT_EQ(filter, static_cast<std::uint32_t>(GfxTextureFilter::Linear));
    device->GetTextureStageState(1, GfxStageState::ColorArg2, &arg);
    EXPECT_EQ(arg, GfxTextureArg::Current);
    GfxMaterial material;
    device->GetMaterial(&material);
    EXPECT_FLOAT_EQ(material.specular.r, 0.5f);
    EXPECT_FLOAT_EQ(material.power, 10);

    // The default view looks down from 14.5 with y up the screen reversed.
    SPMatrix view;
    device->GetTransform(GfxTransform::View, &view);
    EXPECT_EQ(view, MatrixLookAtLH({0, 0, 14.5f}, {0, 0, 0}, {0, -1, 0}));

    // Layer 195 draws in screen pixels, origin top left.
    const CPLayerNode& screen = renderer.GetLayer(CPRender::kScreenLayer);
    ASSERT_TRUE(screen.camera);
    // The view alone takes pixels to clip space, with no help from a projection: x = 2 * 64 / 64 -
    // 1 = 1 and y = 1 - 2 * 48 / 48 = -1, the bottom right corner.
    const SPVector3 corner = Vec3TransformCoord({64, 48, 0}, screen.camera->View());
    EXPECT_NEAR(corner.x, 1, 1e-6f);
    EXPECT_NEAR(corner.y, -1, 1e-6f);

    // Start makes this material itself; after a failed start there is none, as the test of failed
    // starts checks. It has an effect but an empty texture block.
    const CPPtr<CPMaterial> shadow = renderer.GetShadowMaterial();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->Order(), 16);
    EXPECT_EQ(shadow->ClassName(), "CPMaterial - shad.fx");
    EXPECT_EQ(shadow->Textures()->Count(), 0);
    EXPECT_NE(shadow->Effect()->Compiled(), nullptr);

    // The raw device pointer taken above must not be used past Stop, which lets go of the device.
    renderer.Stop();
    EXPECT_EQ(renderer.GetDevice(), nullptr);
}

TEST_F(RenderTest, VertexProcessingFollowsTheCaps)
{
    GfxCaps caps = m_recorder->Caps();
    // Only this one bit changes between the two starts, so the different flags can come from
    // nothing else. The renderer is stopped and started again because the choice is made at start.
    caps.devCaps &= ~GfxDevCaps::HwTransformAndLight;
    m_recorder->SetCaps(caps);
    EXPECT_EQ(StartedRenderer().BehaviourFlags(), GfxBehaviour::SoftwareVertexProcessing);
    m_renderer->Stop();
    caps.devCaps |= GfxDevCaps::HwTransformAndLight;
    m_recorder->SetCaps(caps);
    EXPECT_EQ(StartedRenderer().BehaviourFlags(), GfxBehaviour::HardwareVertexProcessing);
}

TEST_F(RenderTest, NoGraphicsOrNoDeviceMeansNoStart)
{
    // The last argument is how many calls fail: the next CreateSystem is refused and later ones
    // work again, so the second half of the test gets as far as CreateDevice.
    m_recorder->Fail(GfxCall::CreateSystem, HR_FAIL, 1);
    CPRender& noSystem = MakeRenderer();
    EXPECT_FALSE(noSystem.Start());
    EXPECT_EQ(noSystem.GetDevice(), nullptr);
    // A missing graphics system is a quiet failure, unlike the refused device below.
    EXPECT_FALSE(Logged("DXError"));

    m_recorder->Fail(GfxCall::CreateDevice, HR_GFX_NOT_AVAILABLE, 1);
    CPRender& noDevice = MakeRenderer();
    EXPECT_FALSE(noDevice.Start());
    EXPECT_EQ(noDevice.GetDevice(), nullptr);
    // One refused CreateDevice leaves two entries. The numbers belong to the expected text, so
    // they have to match what the renderer writes.
    EXPECT_TRUE(Logged("DXError if PRender on line 616\n"));
    EXPECT_TRUE(Logged("DXError if PRender on line 91\n"));
    EXPECT_FALSE(noDevice.GetShadowMaterial());
    noDevice.Update();  // a renderer without a device draws nothing and does not fail
    // The count covers both renderers: neither got as far as showing the black frame of a start.
    EXPECT_EQ(m_recorder->Count(GfxCall::Present), 0u);
}

// With a full-screen start the back buffer format is found by trying candidates against the
// display. The passing formats of each case are the only ones the recorder accepts.
TEST_F(RenderTest, FullScreenProbesTheBackBufferFormat)
{
    struct Case {
        const char* what;
        std::vector<GfxFormat> passing;
        int bpp;
        std::optional<GfxFormat> backBuffer;  // nullopt: no device
    };
    // Together the cases pin down the order of the probe. At 16 bits X1R5G5B5 is tried before
    // R5G6B5, and X8R8G8B8 is passed over even though the display takes it. At 32 bits X8R8G8B8
    // comes first, and a 16-bit format is taken when it does not pass.
    const Case cases[] = {
        {"16-bit on a 565 display", {GfxFormat::R5G6B5}, 16, GfxFormat::R5G6B5},
        {"32-bit where only 16-bit passes", {GfxFormat::R5G6B5}, 32, GfxFormat::R5G6B5},
        {"32-bit display", {GfxFormat::X8R8G8B8, GfxFormat::X1R5G5B5}, 32, GfxFormat::X8R8G8B8},
        {"16-bit takes the first that passes", {GfxFormat::X8R8G8B8, GfxFormat::X1R5G5B5, GfxFormat::R5G6B5}, 16,
         GfxFormat::X1R5G5B5},
        {"nothing passes", {}, 32, std::nullopt},
    };
    CPConfig::fullScreen = 1;
    for (const Case& c : cases) {
        m_recorder->RestrictFullScreenFormats(c.passing);
        // Without this, text logged in an earlier case could satisfy the check of a later one.
        m_log.clear();
        CPConfig::screenBPP = c.bpp;
        CPRender& renderer = MakeRenderer();
        // Earlier cases have already made devices on the same recorder, so the failing case is
        // compared with this count and not with zero.
        const std::size_t devicesBefore = m_recorder->Count(GfxCall::CreateDevice);
        EXPECT_EQ(renderer.Start(), c.backBuffer.has_value()) << c.what;
        if (c.backBuffer) {
            ASSERT_NE(renderer.GetDevice(), nullptr) << c.what;
            EXPECT_EQ(renderer.PresentParameters().backBufferFormat, *c.backBuffer) << c.what;
            EXPECT_FALSE(renderer.PresentParameters().windowed) << c.what;
            EXPECT_EQ(renderer.PresentParameters().flags, GfxPresentFlag::DiscardDepthStencil) << c.what;
        } else {
            EXPECT_EQ(renderer.GetDevice(), nullptr) << c.what;
            EXPECT_TRUE(Logged("Cannot found backbuffer format\n")) << c.what;
            // With no usable format the start gives up before it asks for a device at all.
            EXPECT_EQ(m_recorder->Count(GfxCall::CreateDevice), devicesBefore) << c.what;
        }
        // Also reached after the failed start, so Stop has to cope with a renderer that has no
        // device.
        renderer.Stop();
    }
}

TEST_F(RenderTest, BloomNeedsPixelShaderTwoAndTheSetting)
{
    struct Case {
        std::uint32_t shaderVersion;
        int setting;
        bool bloom;
    };
    // Each refused case breaks one condition only: 1.4 is too old although the setting is on, and
    // 3.0 is new enough but the setting is off.
    const Case cases[] = {
        {GfxPixelShaderVersion(1, 4), 1, false},
        {GfxPixelShaderVersion(2, 0), 1, true},
        {GfxPixelShaderVersion(3, 0), 0, false},
    };
    for (const Case& c : cases) {
        GfxCaps caps = m_recorder->Caps();
        caps.pixelShaderVersion = c.shaderVersion;
        m_recorder->SetCaps(caps);
        CPConfig::bloom = c.setting;
        EXPECT_EQ(StartedRenderer().BloomEnabled(), c.bloom) << c.shaderVersion << " " << c.setting;
        m_renderer->Stop();
    }
}

TEST_F(RenderTest, ALostDeviceDrawsNothingUntilAResetWorks)
{
    CountingListener listener;
    CPRender& renderer = StartedRenderer();
    // The start has already presented its black frame, hence a baseline.
    const std::size_t presents = m_recorder->Count(GfxCall::Present);

    m_recorder->LoseDevice();
    // The light is dropped with the frame that could not be drawn; otherwise lights would pile up
    // for as long as the device is lost.
    renderer.AddLight(GfxLight());
    renderer.Update();
    EXPECT_EQ(m_recorder->Count(GfxCall::Present), presents);
    EXPECT_EQ(renderer.LightCount(), 0);

    // The first restore fails to reset: the listeners hear of the loss only.
    m_recorder->MakeResettable();
    m_recorder->Fail(GfxCall::Reset, HR_GFX_DEVICE_LOST, 1);
    // Queued again to show that RestoreDevice empties the list too, even when its reset fails.
    renderer.AddLight(GfxLight());
    renderer.RestoreDevice();
    EXPECT_EQ(listener.lost, 1);
    EXPECT_EQ(listener.reset, 0);
    EXPECT_EQ(renderer.LightCount(), 0);
    // A failed restore leaves the renderer in the lost state, so this frame must not be presented
    // either.
    renderer.Update();
    EXPECT_EQ(m_recorder->Count(GfxCall::Present), presents);

    // The second one works: the listeners are back and the states are set again.
    renderer.RestoreDevice();
    // Every restore reports the loss before it tries the reset, so two attempts give two losses
    // but only one reset.
    EXPECT_EQ(listener.lost, 2);
    EXPECT_EQ(listener.reset, 1);
    EXPECT_EQ(RenderState(*renderer.GetDevice(), GfxRenderState::Ambient), 0xFF787878u);
    renderer.Update();
    EXPECT_EQ(m_recorder->Count(GfxCall::Present), presents + 1);
}

TEST_F(RenderTest, RestoreBeforeStartOnlyTellsTheListeners)
{
    CountingListener listener;
    CPRender& renderer = MakeRenderer();
    renderer.RestoreDevice();
    // Listeners can hear of a loss when there has never been a device, so their OnLostDevice must
    // not count on having one.
    EXPECT_EQ(listener.lost, 1);
    EXPECT_EQ(listener.reset, 0);
    EXPECT_TRUE(m_recorder->Calls().empty());
}

TEST_F(RenderTest, AFrameTakesAtMostThirtyLights)
{
    CPRender& renderer = StartedRenderer();
    GfxLight light;
    light.type = GfxLightType::Point;
    for (int i = 0; i < 31; ++i) {
        // The range serves as a tag that tells the lights apart. The 31st light has range 30;
        // finding 29 in the last slot shows that it was dropped and did not overwrite an earlier
        // one.
        light.range = static_cast<float>(i);
        renderer.AddLight(light);
    }
    EXPECT_EQ(renderer.LightCount(), 30);
    EXPECT_EQ(renderer.Light(29).range, 29.0f);

    GfxDevice& device = *renderer.GetDevice();
    renderer.Update();
    // Update hands the lights to the device and empties the list, so they have to be added again
    // for each frame.
    EXPECT_EQ(renderer.LightCount(), 0);
    bool enabled = false;
    GfxLight set;
    device.GetLightEnable(29, &enabled);
    EXPECT_TRUE(enabled);
    device.GetLight(29, &set);
    EXPECT_EQ(set.range, 29.0f);

    // A frame without lights switches every slot off.
    renderer.Update();
    for (std::uint32_t i = 0; i < 30; ++i) {
        device.GetLightEnable(i, &enabled);
        EXPECT_FALSE(enabled) << i;
    }
}

TEST_F(RenderTest, FadeIsClampedAndDrawnAsABlackQuad)
{
    CPRender& renderer = StartedRenderer();
    EXPECT_EQ(renderer.Fade(), 256.0f);
    // The value is clamped to 0..1 and scaled by 256: 0.5 gives 128 and 0.78125 gives 200. NAN
    // counts as no fade at all. The 0.78125 case must stay last, since the quad below is drawn
    // with the fade it leaves behind.
    const struct {
        float value, fade;
    } cases[] = {{0, 0}, {0.5f, 128}, {-3, 0}, {7, 256}, {NAN, 256}, {0.78125f, 200}};
    for (const auto& c : cases) {
        renderer.SetFade(c.value);
        EXPECT_EQ(renderer.Fade(), c.fade) << c.value;
    }

    m_recorder->ClearRecords();
    renderer.Update();
    ASSERT_EQ(m_recorder->Draws().size(), 1u);
    const GfxDrawRecord& quad = m_recorder->Draws()[0];
    EXPECT_EQ(quad.call, GfxCall::DrawPrimitiveUP);
    EXPECT_EQ(quad.type, GfxPrimitive::TriangleStrip);
    EXPECT_EQ(quad.count, 4u);
    // Four vertices of 28 bytes each. The first four floats are the position, so the colour starts
    // at byte 16.
    ASSERT_EQ(quad.vertices.size(), 4u * 28u);
    std::uint32_t color = 0;
    float x = 0, y = 0;
    std::memcpy(&x, &quad.vertices[0], 4);
    // 4 * 28 - 24 = 88, which is byte 4 of the last vertex (3 * 28 + 4): its y.
    std::memcpy(&y, &quad.vertices[4 * 28 - 24], 4);
    std::memcpy(&color, &quad.vertices[16], 4);
    // Half a pixel less than the back buffer size: 64 - 0.5 here and 48 - 0.5 for y.
    EXPECT_EQ(x, 63.5f);
    EXPECT_EQ(y, 47.5f);
    // Black with alpha 255 - 200 = 55: the lower the fade, the more opaque the quad.
    EXPECT_EQ(color, 55u << 24);
    // The record keeps the states as they were at the moment of the draw, which is why they can
    // differ from those read from the device below.
    EXPECT_EQ(quad.state.Render(GfxRenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(quad.state.Render(GfxRenderState::ZEnable), 0u);
    EXPECT_EQ(quad.state.fvf, GfxFvf::ScreenQuad);

    // The frame's states are back afterwards.
    GfxDevice& device = *renderer.GetDevice();
    EXPECT_EQ(RenderState(device, GfxRenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(RenderState(device, GfxRenderState::Lighting), 1u);
    EXPECT_EQ(RenderState(device, GfxRenderState::CullMode), static_cast<std::uint32_t>(GfxCull::CCW));

    // A full value turns the quad off altogether; it is not drawn with zero alpha.
    renderer.SetFade(1);
    m_recorder->ClearRecords();
    renderer.Update();
    EXPECT_TRUE(m_recorder->Draws().empty());
}

TEST_F(RenderTest, ChunksAreNamedWithoutLetterCase)
{
    CPRender& renderer = StartedRenderer();
    std::vector<SPVertex> vertices(4);
    vertices[2].position = {1, 2, 3};
    // Seven indices make 7 / 3 = 2 whole triangles. The odd one is not counted as a triangle but
    // is still stored, so the buffer is 7 * 2 = 14 bytes long.
    const std::uint16_t indices[] = {0, 1, 2, 2, 1, 3, 0};

    SPRenderChunk* chunk = renderer.CreateRenderBlock("Wheel", vertices.data(), 4, indices, 7);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->vertexCount, 4);
    EXPECT_EQ(chunk->triangleCount, 2);
    EXPECT_EQ(chunk->vertexBuffer->Pool(), GfxPool::Managed);
    EXPECT_EQ(chunk->vertexBuffer->Length(), 4u * 48u);
    EXPECT_EQ(chunk->indexBuffer->Length(), 14u);
    // A known name wins over the data: different counts are passed, yet the existing chunk comes
    // back.
    EXPECT_EQ(renderer.CreateRenderBlock("WHEEL", vertices.data(), 1, indices, 3), chunk);

    // Bad counts and failed locks give no chunk, and the name stays free.
    EXPECT_EQ(renderer.CreateRenderBlock("empty", vertices.data(), 0, indices, 3), nullptr);
    EXPECT_EQ(renderer.CreateRenderBlock("negative", vertices.data(), 4, indices, -3), nullptr);
    std::vector<SPVertex> many(70000);
    // 16-bit indices reach 0 to 65535, so 70000 vertices are cut to 65536 and the call still
    // succeeds.
    SPRenderChunk* huge = renderer.CreateRenderBlock("huge", many.data(), 70000, indices, 6);
    ASSERT_NE(huge, nullptr) << "a chunk of the vertices 16-bit indices can name";
    EXPECT_EQ(huge->vertexCount, 65536);
    EXPECT_EQ(huge->vertexBuffer->Length(), 65536u * 48u);
    // Only one lock fails. The same call right after it succeeds, which it could not do if the
    // failed try had left something under the name.
    m_recorder->Fail(GfxCall::LockBuffer, HR_GFX_INVALID_CALL, 1);
    EXPECT_EQ(renderer.CreateRenderBlock("locked", vertices.data(), 4, indices, 6), nullptr);
    EXPECT_NE(renderer.CreateRenderBlock("locked", vertices.data(), 4, indices, 6), nullptr);
}

TEST_F(RenderTest, LayersApplyTheirCamerasInOrder)
{
    CPRender& renderer = StartedRenderer();
    CPPtr<CPBaseCamera> camera = MakeManaged<CPBaseCamera>();
    camera->SetView(MatrixTranslation(1, 2, 3));
    renderer.SetLayerCamera(300, camera);
    renderer.SetLayerTransform(MatrixScaling(2, 2, 2), 17);
    // The camera alone raises the layer's count from 0 to 1.
    EXPECT_EQ(renderer.GetLayer(300).count, 1);
    EXPECT_TRUE(renderer.GetLayer(17).hasTransform);
    // Asking for a layer creates it, so GetLayer can always return a reference.
    EXPECT_EQ(renderer.GetLayer(5).count, 0);  // made empty

    renderer.Update();
    SPMatrix view, world;
    renderer.GetDevice()->GetTransform(GfxTransform::View, &view);
    renderer.GetDevice()->GetTransform(GfxTransform::World, &world);
    // Layer 195 has its screen camera too, but 300 comes later in the order and replaces it. The
    // transform of layer 17 is still set at the end because no later layer has one of its own.
    EXPECT_EQ(view, MatrixTranslation(1, 2, 3));  // the last layer with a camera wins
    EXPECT_EQ(world, MatrixScaling(2, 2, 2));

    // A follow camera gives its perspective camera to a layer.
    CPPtr<CPCamera> follow = MakeManaged<CPCamera>();
    follow->AttachToLayer(16);
    EXPECT_EQ(renderer.GetLayer(16).camera.Get(), follow->GetCamera().Get());
}

TEST_F(RenderTest, RendererLeavesInstanceWhenDestroyed)
{
    MakeRenderer();
    EXPECT_NE(CPRender::Instance, nullptr);
    m_renderer = nullptr;
    // Letting go of the pointer is only the first half; the collection is what makes sure the
    // object is destroyed before Instance is read.
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(CPRender::Instance, nullptr);
}

}  // namespace
