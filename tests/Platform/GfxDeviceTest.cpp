// The Direct3D 9 rules every backend keeps (they live in the shared core), checked on the
// recording device, with the failures the engine has to handle injected.
#include <gtest/gtest.h>

#include <cstring>

#include "GfxTestSupport.h"

namespace {
using namespace GfxTest;

// Gives each test a fresh recorder, system and 64 x 48 windowed device. Tests drive the device and
// then read its return codes or the recorder's list of calls and draws. The parameterised fixtures
// further down derive from this one, so each of their cases starts from the same clean state.
class GfxDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = std::make_shared<GfxRecorder>();
        // The recorder has to be in place before GfxCreateSystem runs, because system creation
        // already goes through it and can be made to fail there. Install gets a raw pointer, so
        // the fixture's shared pointer must keep the recorder alive.
        GfxBackend::Install(recorder.get());
        system = GfxCreateSystem();
        ASSERT_NE(system, nullptr);
        device = MakeDevice(WindowedParameters(64, 48));
        ASSERT_NE(device, nullptr);
    }
    // GoogleTest calls this before it destroys the fixture, so the installed pointer is cleared
    // while the recorder still exists. The device and the system are destroyed after it, with no
    // backend installed.
    void TearDown() override { GfxBackend::Install(nullptr); }

    // Takes the parameters by value because CreateDevice gets a pointer and may write to them, as
    // it does for an Unknown back-buffer format. The result code is dropped: a failed creation
    // shows as a null return, which the caller has to check.
    std::unique_ptr<GfxDevice> MakeDevice(GfxPresentParameters params)
    {
        std::unique_ptr<GfxDevice> made;
        system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &made);
        return made;
    }
    // Sizes the buffer in whole mesh vertices of 48 bytes, so 16 vertices make 768 bytes. The
    // contents are left unwritten. The check is an EXPECT because GoogleTest's ASSERT macros
    // cannot be used in a function that returns a value.
    std::shared_ptr<GfxVertexBuffer> VertexBuffer(std::uint32_t vertices, std::uint32_t usage = 0,
                                                  GfxPool pool = GfxPool::Managed)
    {
        std::shared_ptr<GfxVertexBuffer> buffer;
        EXPECT_EQ(device->CreateVertexBuffer(vertices * 48, usage, GfxFvf::Mesh, pool, &buffer), HR_OK);
        return buffer;
    }
    std::shared_ptr<GfxIndexBuffer> IndexBuffer(const std::vector<std::uint16_t>& indices)
    {
        std::shared_ptr<GfxIndexBuffer> buffer;
        EXPECT_EQ(device->CreateIndexBuffer(static_cast<std::uint32_t>(indices.size() * 2), 0, GfxFormat::Index16,
                                            GfxPool::Managed, &buffer),
                  HR_OK);
        void* data = nullptr;
        // A size of 0 locks everything from the offset to the end. Each index takes 2 bytes, so
        // six indices fill the 12 bytes the buffer was created with.
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), HR_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        buffer->Unlock();
        return buffer;
    }
    // Binds a stream of `vertices` mesh vertices and the indices.
    void Bind(std::uint32_t vertices, const std::vector<std::uint16_t>& indices)
    {
        // The buffers are kept in fixture members because the device is given raw pointers, and
        // because tests later lock the stream or compare its address with the one in a draw
        // record. The vertex data is never filled in: these draws are judged by ranges and state,
        // not by what the vertices hold.
        stream = VertexBuffer(vertices);
        index = IndexBuffer(indices);
        device->SetFVF(GfxFvf::Mesh);
        device->SetStreamSource(0, stream.get(), 0, 48);
        device->SetIndices(index.get());
    }

    // Members are destroyed in reverse order: the buffers first, then the device, the system and
    // last the recorder. Keep the order when adding a member, so that resources go before their
    // device and the recorder outlives them all.
    std::shared_ptr<GfxRecorder> recorder;
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
    std::shared_ptr<GfxVertexBuffer> stream;
    std::shared_ptr<GfxIndexBuffer> index;
};

// ---------------------------------------------------------------------------------------------
// System and device creation
// ---------------------------------------------------------------------------------------------
TEST_F(GfxDeviceTest, SystemCreationCanFail)
{
    // The last argument is how many calls fail. With 1, the next creation returns null and the one
    // after it works again. The fixture's own system was made in SetUp and is not touched by this.
    recorder->Fail(GfxCall::CreateSystem, HR_FAIL, 1);
    EXPECT_EQ(GfxCreateSystem(), nullptr);
    EXPECT_NE(GfxCreateSystem(), nullptr);
}

struct FormatCase {
    const char* name;
    // No value means the recorder sets no restriction, while an empty list means that no
    // full-screen format passes. The two must not be confused: with X8R8G8B8 in full screen the
    // first succeeds and the second fails.
    std::optional<std::vector<GfxFormat>> passing;
    GfxFormat format;
    // Also decides the display format the test asks about: the desktop's for a window, the back
    // buffer's own for full screen.
    bool windowed;
    bool passes;
};

class GfxFormatCheckTest : public GfxDeviceTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(GfxFormatCheckTest, CheckDeviceTypeFollowsDirect3DsPairingAndTheHardwareAtHand)
{
    const FormatCase& c = GetParam();
    recorder->RestrictFullScreenFormats(c.passing);
    // In full screen the format under test is used for display and back buffer alike, which is why
    // an A format fails here even without a restriction. A window is always paired with an
    // X8R8G8B8 display.
    const GfxFormat display = c.windowed ? GfxFormat::X8R8G8B8 : c.format;
    // Compares success with the expected flag, so a refused case does not pin down which error
    // code comes back.
    EXPECT_EQ(system->CheckDeviceType(display, c.format, c.windowed) == HR_OK, c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GfxFormatCheckTest,
    ::testing::Values(
        FormatCase{"x1r5g5b5", std::nullopt, GfxFormat::X1R5G5B5, false, true},
        FormatCase{"r5g6b5", std::nullopt, GfxFormat::R5G6B5, false, true},
        FormatCase{"x8r8g8b8", std::nullopt, GfxFormat::X8R8G8B8, false, true},
        // A formats are back-buffer formats only, never display formats.
        FormatCase{"a1r5g5b5IsNoDisplayFormat", std::nullopt, GfxFormat::A1R5G5B5, false, false},
        FormatCase{"a8r8g8b8IsNoDisplayFormat", std::nullopt, GfxFormat::A8R8G8B8, false, false},
        FormatCase{"onlyR5G6B5Passes", std::vector<GfxFormat>{GfxFormat::R5G6B5}, GfxFormat::R5G6B5, false, true},
        FormatCase{"x1r5g5b5Restricted", std::vector<GfxFormat>{GfxFormat::R5G6B5}, GfxFormat::X1R5G5B5, false, false},
        FormatCase{"x8r8g8b8Restricted", std::vector<GfxFormat>{GfxFormat::R5G6B5}, GfxFormat::X8R8G8B8, false, false},
        FormatCase{"nothingPasses", std::vector<GfxFormat>{}, GfxFormat::X8R8G8B8, false, false},
        FormatCase{"windowedIgnoresTheRestriction", std::vector<GfxFormat>{}, GfxFormat::X8R8G8B8, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxDeviceTest, FullScreenDeviceNeedsAFormatThatPasses)
{
    // With R5G6B5 as the one passing format, the same parameters fail with X8R8G8B8 and succeed
    // once the format is changed. The refusal is therefore about the format and not about the size
    // or another setting.
    recorder->RestrictFullScreenFormats(std::vector<GfxFormat>{GfxFormat::R5G6B5});
    GfxPresentParameters params = WindowedParameters(640, 480, GfxFormat::X8R8G8B8);
    params.windowed = false;
    std::unique_ptr<GfxDevice> made;
    // An unsupported format is reported as not available, unlike malformed parameters, which give
    // HR_GFX_INVALID_CALL. The output pointer stays null.
    EXPECT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &made), HR_GFX_NOT_AVAILABLE);
    EXPECT_EQ(made, nullptr);
    params.backBufferFormat = GfxFormat::R5G6B5;
    EXPECT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &made), HR_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->PresentParameters().backBufferFormat, GfxFormat::R5G6B5);
}

TEST_F(GfxDeviceTest, WindowedDeviceTakesTheDesktopFormatAndNeedsASize)
{
    GfxPresentParameters params = WindowedParameters(320, 200, GfxFormat::Unknown);
    std::unique_ptr<GfxDevice> made;
    ASSERT_EQ(system->CreateDevice(GfxBehaviour::SoftwareVertexProcessing, &params, &made), HR_OK);
    // CreateDevice writes the format it chose back into the caller's structure, so Unknown has
    // become the desktop's X8R8G8B8 here.
    EXPECT_EQ(params.backBufferFormat, GfxFormat::X8R8G8B8);
    std::shared_ptr<GfxSurface> back;
    made->GetRenderTarget(0, &back);
    GfxSurfaceDesc desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.width, 320u);
    EXPECT_EQ(desc.height, 200u);
    // The surface is let go before the device it came from.
    back.reset();
    made.reset();

    GfxPresentParameters sizeless = WindowedParameters(0, 0);
    EXPECT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &sizeless, &made), HR_GFX_INVALID_CALL);
    // Exactly one kind of vertex processing has to be named: both together and none at all are
    // refused. The parameters used for these two calls already created a device above, so the
    // flags are the reason for the refusal.
    const std::uint32_t bothProcessings = GfxBehaviour::HardwareVertexProcessing | GfxBehaviour::SoftwareVertexProcessing;
    EXPECT_EQ(system->CreateDevice(bothProcessings, &params, &made), HR_GFX_INVALID_CALL);
    EXPECT_EQ(system->CreateDevice(0, &params, &made), HR_GFX_INVALID_CALL);
}

TEST_F(GfxDeviceTest, InjectedCreationFailureIsReturnedAndRecorded)
{
    recorder->Fail(GfxCall::CreateDevice, HR_GFX_NOT_AVAILABLE, 1);
    GfxPresentParameters params = WindowedParameters(64, 48);
    std::unique_ptr<GfxDevice> made;
    EXPECT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &made), HR_GFX_NOT_AVAILABLE);
    EXPECT_EQ(made, nullptr);
    // A failed call is recorded as well, with the injected code as its result, so a test can see
    // that the attempt was made.
    EXPECT_EQ(recorder->Calls().back().call, GfxCall::CreateDevice);
    EXPECT_EQ(recorder->Calls().back().result, HR_GFX_NOT_AVAILABLE);
}

TEST_F(GfxDeviceTest, CapsComeFromTheRecorder)
{
    // Starts from the recorder's current caps and changes two fields, so the rest keep their
    // values when the structure is set again.
    GfxCaps caps = recorder->Caps();
    caps.pixelShaderVersion = GfxPixelShaderVersion(1, 1);
    caps.devCaps = 0;
    recorder->SetCaps(caps);
    GfxCaps fromSystem;
    ASSERT_EQ(system->GetDeviceCaps(&fromSystem), HR_OK);
    EXPECT_EQ(fromSystem.pixelShaderVersion, GfxPixelShaderVersion(1, 1));
    // Packed shader versions can be compared as plain numbers: 1.1 sorts below 2.0.
    EXPECT_LT(fromSystem.pixelShaderVersion, GfxPixelShaderVersion(2, 0));
    EXPECT_EQ(fromSystem.devCaps & GfxDevCaps::HwTransformAndLight, 0u);
    recorder->Fail(GfxCall::GetDeviceCaps, HR_FAIL, 1);
    EXPECT_EQ(system->GetDeviceCaps(&fromSystem), HR_FAIL);
}

TEST_F(GfxDeviceTest, DisplayModesAreListedPerFormat)
{
    recorder->SetDisplayModes({{800, 600, 60, GfxFormat::X8R8G8B8}, {1024, 768, 60, GfxFormat::X8R8G8B8},
                               {1024, 768, 60, GfxFormat::R5G6B5}});
    // Indices count within one format. For X8R8G8B8 index 0 is 800 x 600 and index 1 is 1024 x
    // 768. Index 2 is past the end although three modes were set, because the third belongs to
    // R5G6B5.
    ASSERT_EQ(system->GetAdapterModeCount(GfxFormat::X8R8G8B8), 2u);
    GfxDisplayMode mode;
    ASSERT_EQ(system->EnumAdapterModes(GfxFormat::X8R8G8B8, 1, &mode), HR_OK);
    EXPECT_EQ(mode.width, 1024u);
    EXPECT_EQ(system->EnumAdapterModes(GfxFormat::X8R8G8B8, 2, &mode), HR_GFX_INVALID_CALL);
}

// ---------------------------------------------------------------------------------------------
// Default states
// ---------------------------------------------------------------------------------------------
TEST_F(GfxDeviceTest, NewDeviceHasDirect3DsDefaultStates)
{
    const auto render = [&](GfxRenderState state) {
        // Starts from a value that no default below equals, so a getter that reports success
        // without writing anything is caught, even where the default is 0.
        std::uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(state, &value), HR_OK);
        return value;
    };
    EXPECT_EQ(render(GfxRenderState::ZEnable), 1u);  // there is an automatic depth buffer
    EXPECT_EQ(render(GfxRenderState::ZWriteEnable), 1u);
    EXPECT_EQ(render(GfxRenderState::ZFunc), static_cast<std::uint32_t>(GfxCompare::LessEqual));
    EXPECT_EQ(render(GfxRenderState::CullMode), static_cast<std::uint32_t>(GfxCull::CCW));
    EXPECT_EQ(render(GfxRenderState::Lighting), 1u);
    EXPECT_EQ(render(GfxRenderState::Ambient), 0u);
    EXPECT_EQ(render(GfxRenderState::SpecularEnable), 0u);
    EXPECT_EQ(render(GfxRenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(render(GfxRenderState::SrcBlend), static_cast<std::uint32_t>(GfxBlend::One));
    EXPECT_EQ(render(GfxRenderState::DestBlend), static_cast<std::uint32_t>(GfxBlend::Zero));
    EXPECT_EQ(render(GfxRenderState::DiffuseMaterialSource), static_cast<std::uint32_t>(GfxMaterialSource::Color1));
    // All four colour channels are written: one bit each for red, green, blue and alpha.
    EXPECT_EQ(render(GfxRenderState::ColorWriteEnable), 0xFu);
    std::uint32_t value = 0;
    device->GetTextureStageState(0, GfxStageState::ColorOp, &value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(GfxTextureOp::Modulate));
    // Stage 0 modulates and stage 1 is disabled, so a new device applies a single texture stage.
    // Each stage's coordinate index starts as its own number, which is why stage 1 gives 1 below.
    device->GetTextureStageState(1, GfxStageState::ColorOp, &value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(GfxTextureOp::Disable));
    device->GetTextureStageState(1, GfxStageState::TexCoordIndex, &value);
    EXPECT_EQ(value, 1u);
    device->GetSamplerState(0, GfxSamplerState::MinFilter, &value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(GfxTextureFilter::Point));
    GfxViewport viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 64u);
    EXPECT_EQ(viewport.height, 48u);

    // The depth test's default depends on how the device was made. Without an automatic depth
    // buffer it starts at 0 instead of 1, and asking for the depth surface gives HR_GFX_NOT_FOUND.
    GfxPresentParameters noDepth = WindowedParameters(8, 8);
    noDepth.enableAutoDepthStencil = false;
    std::unique_ptr<GfxDevice> made = MakeDevice(noDepth);
    made->GetRenderState(GfxRenderState::ZEnable, &value);
    EXPECT_EQ(value, 0u);
    std::shared_ptr<GfxSurface> depth;
    EXPECT_EQ(made->GetDepthStencilSurface(&depth), HR_GFX_NOT_FOUND);
}

TEST_F(GfxDeviceTest, SpotLightsAndLightsPastTheLastSlotAreRefused)
{
    GfxLight light;
    light.type = GfxLightType::Spot;
    EXPECT_EQ(device->SetLight(0, light), HR_GFX_INVALID_CALL);
    light.type = GfxLightType::Point;
    // Slot 29 is the last one, which makes thirty slots from 0 on. Index 30 is refused both when a
    // light is set and when it is switched on.
    EXPECT_EQ(device->SetLight(29, light), HR_OK);
    EXPECT_EQ(device->SetLight(30, light), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->LightEnable(30, true), HR_GFX_INVALID_CALL);
}

// ---------------------------------------------------------------------------------------------
// Scenes and presenting
// ---------------------------------------------------------------------------------------------
TEST_F(GfxDeviceTest, ScenesDoNotNestAndDrawingNeedsOne)
{
    // Buffers, vertex format and indices are bound first, so the missing scene is the one thing
    // wrong with the first draw. The identical draw inside the scene succeeds.
    Bind(3, {0, 1, 2});
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 3, 0, 1), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->EndScene(), HR_GFX_INVALID_CALL);
    ASSERT_EQ(device->BeginScene(), HR_OK);
    EXPECT_EQ(device->BeginScene(), HR_GFX_INVALID_CALL);
    // Presenting inside a scene is refused and does not end the scene: the draw and EndScene that
    // follow still work.
    EXPECT_EQ(device->Present(), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 3, 0, 1), HR_OK);
    EXPECT_EQ(device->EndScene(), HR_OK);
    EXPECT_EQ(device->Present(), HR_OK);
    // The draw refused before the scene left no record, and the refused Present was not counted.
    EXPECT_EQ(recorder->Draws().size(), 1u);
    EXPECT_EQ(device->Statistics().presents, 1u);
}

TEST_F(GfxDeviceTest, FailedBeginSceneBeginsNothing)
{
    recorder->Fail(GfxCall::BeginScene, HR_GFX_INVALID_CALL, 1);
    EXPECT_EQ(device->BeginScene(), HR_GFX_INVALID_CALL);
    // EndScene being refused is the proof that the failed call opened no scene. The next
    // BeginScene then works, as it would not if a scene were still open.
    EXPECT_EQ(device->EndScene(), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->BeginScene(), HR_OK);
}

// ---------------------------------------------------------------------------------------------
// Lost device and Reset
// ---------------------------------------------------------------------------------------------
TEST_F(GfxDeviceTest, LostDeviceDrawsNothingUntilItIsReset)
{
    Bind(3, {0, 1, 2});
    // A lost device recovers in two steps: while lost it refuses Reset, and after MakeResettable
    // it reports HR_GFX_DEVICE_NOT_RESET and accepts one.
    recorder->LoseDevice();
    EXPECT_EQ(device->TestCooperativeLevel(), HR_GFX_DEVICE_LOST);
    ASSERT_EQ(device->BeginScene(), HR_OK);
    // Scene and draw calls still report success on a lost device, so the engine cannot learn of
    // the loss from them. Present and TestCooperativeLevel tell it, and the draw itself is dropped
    // without a record.
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 3, 0, 1), HR_OK);
    EXPECT_EQ(device->EndScene(), HR_OK);
    EXPECT_EQ(device->Present(), HR_GFX_DEVICE_LOST);
    EXPECT_TRUE(recorder->Draws().empty());

    GfxPresentParameters params = device->PresentParameters();
    EXPECT_EQ(device->Reset(&params), HR_GFX_DEVICE_LOST);
    recorder->MakeResettable();
    EXPECT_EQ(device->TestCooperativeLevel(), HR_GFX_DEVICE_NOT_RESET);
    ASSERT_EQ(device->Reset(&params), HR_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_OK);
}

TEST_F(GfxDeviceTest, ResetWaitsForTheDefaultPoolToBeReleased)
{
    // A dynamic buffer and a render target in the default pool both stand in the way of Reset,
    // while the managed buffer may stay alive through it.
    std::shared_ptr<GfxVertexBuffer> dynamic = VertexBuffer(16, GfxUsage::Dynamic, GfxPool::Default);
    std::shared_ptr<GfxVertexBuffer> managed = VertexBuffer(16);
    std::shared_ptr<GfxTexture> target;
    device->CreateTexture(16, 16, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default, &target);
    // Binding the target gives the device a hold on it as well, which matters after the test lets
    // go of its own.
    device->SetTexture(0, target.get());
    GfxPresentParameters params = device->PresentParameters();

    EXPECT_EQ(device->Reset(&params), HR_GFX_INVALID_CALL);
    // A refused Reset has an effect of its own: a device that was working now reports that it
    // needs a reset, and does so until one succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), HR_GFX_DEVICE_NOT_RESET);
    dynamic.reset();
    EXPECT_EQ(device->Reset(&params), HR_GFX_INVALID_CALL);  // the target still lives
    // What only the device itself holds does not count: Reset unbinds it.
    target.reset();
    EXPECT_EQ(device->Reset(&params), HR_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_OK);
    EXPECT_NE(managed, nullptr);
}

TEST_F(GfxDeviceTest, ResetWaitsForTheBackBufferAndDepthSurfacesToBeLetGo)
{
    // The device's own back buffer and depth surface block a reset just as default-pool resources
    // do while the caller holds a pointer to them. Letting go of one is not enough: Reset fails
    // once more before the depth surface is released.
    std::shared_ptr<GfxSurface> back, depth;
    device->GetRenderTarget(0, &back);
    device->GetDepthStencilSurface(&depth);
    GfxPresentParameters params = device->PresentParameters();
    EXPECT_EQ(device->Reset(&params), HR_GFX_INVALID_CALL);
    back.reset();
    EXPECT_EQ(device->Reset(&params), HR_GFX_INVALID_CALL);
    depth.reset();
    EXPECT_EQ(device->Reset(&params), HR_OK);
}

TEST_F(GfxDeviceTest, ResetRestoresTheDefaultStates)
{
    // Each state is set to something other than its default, so reading the default back shows
    // that Reset restored it.
    device->SetRenderState(GfxRenderState::ZFunc, GfxCompare::Always);
    device->SetRenderState(GfxRenderState::Lighting, false);
    device->SetTransform(GfxTransform::World, MatrixTranslation(1, 2, 3));
    device->SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::SelectArg2);
    GfxPresentParameters params = device->PresentParameters();
    // Widening from 64 to 128 shows that the viewport is set from the new back buffer and not
    // merely kept.
    params.backBufferWidth = 128;
    ASSERT_EQ(device->Reset(&params), HR_OK);
    std::uint32_t value = 0;
    device->GetRenderState(GfxRenderState::ZFunc, &value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(GfxCompare::LessEqual));
    device->GetRenderState(GfxRenderState::Lighting, &value);
    EXPECT_EQ(value, 1u);
    device->GetTextureStageState(0, GfxStageState::ColorOp, &value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(GfxTextureOp::Modulate));
    SPMatrix world;
    device->GetTransform(GfxTransform::World, &world);
    EXPECT_EQ(world, MatrixIdentity());
    GfxViewport viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 128u);
}

TEST_F(GfxDeviceTest, FailedResetLeavesTheDeviceToBeResetAgain)
{
    // The device was never lost here. The injected failure alone leaves it needing a reset.
    recorder->Fail(GfxCall::Reset, HR_GFX_DEVICE_LOST, 1);
    GfxPresentParameters params = device->PresentParameters();
    EXPECT_EQ(device->Reset(&params), HR_GFX_DEVICE_LOST);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_GFX_DEVICE_NOT_RESET);
    // Present says lost even though TestCooperativeLevel says not reset, so Present's code does
    // not tell whether a Reset would be accepted now.
    EXPECT_EQ(device->Present(), HR_GFX_DEVICE_LOST);
    EXPECT_EQ(device->Reset(&params), HR_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_OK);
}

TEST_F(GfxDeviceTest, TestCooperativeLevelCanBeMadeToFail)
{
    // A count of 2 covers the first two calls. The third reports the device's real state, which
    // was fine all along: the injection changes the answers, not the device.
    recorder->Fail(GfxCall::TestCooperativeLevel, HR_GFX_DEVICE_NOT_RESET, 2);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_GFX_DEVICE_NOT_RESET);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_GFX_DEVICE_NOT_RESET);
    EXPECT_EQ(device->TestCooperativeLevel(), HR_OK);
}

// ---------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------
struct DrawCase {
    const char* name;
    std::uint32_t streamVertices;
    std::vector<std::uint16_t> indices;
    // Added to each index before the comparison with the stream's size, and may be negative.
    std::int32_t baseVertex;
    // Counted in indices, not in triangles or bytes.
    std::uint32_t startIndex;
    std::uint32_t primitives;
    HResult expected;
};

// Each case gets its own recorder, so the number of recorded draws is for that case alone.
class GfxDrawCheckTest : public GfxDeviceTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(GfxDrawCheckTest, IndicesThatReachPastTheStreamAreRefused)
{
    const DrawCase& c = GetParam();
    Bind(c.streamVertices, c.indices);
    // Without an open scene all these draws would be refused for that reason, and the ranges would
    // go untested.
    device->BeginScene();
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, c.baseVertex, 0, c.streamVertices, c.startIndex,
                                           c.primitives),
              c.expected);
    device->EndScene();
    // A draw of no primitives succeeds but is not recorded, so success alone is not enough to
    // expect a record.
    EXPECT_EQ(recorder->Draws().size(), c.expected == HR_OK && c.primitives > 0 ? 1u : 0u);
}

// The stream holds vertices 0 to 3. Index 2 with base 2 reaches vertex 4, and index 0 with base -1
// falls below 0: both are refused. Two triangles need six indices, so three are too few, and a
// start of 3 in a list of three leaves none to read. The first case passes because its highest
// vertex is 3 and it uses exactly six indices.
INSTANTIATE_TEST_SUITE_P(
    Ranges, GfxDrawCheckTest,
    ::testing::Values(DrawCase{"inside", 4, {0, 1, 2, 2, 1, 3}, 0, 0, 2, HR_OK},
                      DrawCase{"indexEqualToTheVertexCount", 4, {0, 1, 4}, 0, 0, 1, HR_GFX_INVALID_CALL},
                      DrawCase{"baseVertexPushesPastTheEnd", 4, {0, 1, 2}, 2, 0, 1, HR_GFX_INVALID_CALL},
                      DrawCase{"baseVertexBelowZero", 4, {0, 1, 2}, -1, 0, 1, HR_GFX_INVALID_CALL},
                      DrawCase{"morePrimitivesThanIndices", 4, {0, 1, 2}, 0, 0, 2, HR_GFX_INVALID_CALL},
                      DrawCase{"startPastTheIndices", 4, {0, 1, 2}, 0, 3, 1, HR_GFX_INVALID_CALL},
                      DrawCase{"noPrimitivesDrawsNothing", 4, {0, 1, 2}, 0, 0, 0, HR_OK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxDeviceTest, DrawRecordKeepsTheStateInForce)
{
    Bind(3, {0, 1, 2});
    const SPMatrix world = MatrixTranslation(4, 5, 6);
    device->SetTransform(GfxTransform::World, world);
    device->SetRenderState(GfxRenderState::AlphaBlendEnable, true);
    device->BeginScene();
    device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 3, 0, 1);
    device->EndScene();
    ASSERT_EQ(recorder->Draws().size(), 1u);
    // The record carries the state at the time of the draw and the addresses of the bound buffers.
    // Its count is 3 for a single triangle, so it counts indices and not primitives.
    const GfxDrawRecord& draw = recorder->Draws()[0];
    EXPECT_EQ(draw.state.world, world);
    EXPECT_EQ(draw.state.Render(GfxRenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(draw.stream, stream.get());
    EXPECT_EQ(draw.indices, index.get());
    EXPECT_EQ(draw.count, 3u);
}

TEST_F(GfxDeviceTest, DrawingFromLockedBuffersIsRefused)
{
    Bind(3, {0, 1, 2});
    void* data = nullptr;
    // The same draw is tried twice in one scene. The lock is the difference between them, so it is
    // what causes the refusal.
    ASSERT_EQ(stream->Lock(0, 0, &data, 0), HR_OK);
    device->BeginScene();
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 3, 0, 1), HR_GFX_INVALID_CALL);
    stream->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 3, 0, 1), HR_OK);
    device->EndScene();
}

TEST_F(GfxDeviceTest, DrawingFromUserMemoryUnbindsStreamZero)
{
    Bind(3, {0, 1, 2});
    const std::vector<ScreenVertex> quad = ScreenQuad(0, 0, 4, 4, 0, 0xFF000000);
    device->BeginScene();
    DrawScreenStrip(*device, quad);
    ASSERT_EQ(recorder->Draws().size(), 1u);
    // With user memory there is no buffer to point to, so the record holds the vertex data itself,
    // four vertices' worth of bytes.
    EXPECT_EQ(recorder->Draws()[0].vertices.size(), 4 * sizeof(ScreenVertex));
    // Goes back to the mesh format, so that the draw below fails for want of a stream and not
    // because of the vertex format. Code that mixes both kinds of drawing has to bind its stream
    // again after drawing from user memory.
    device->SetFVF(GfxFvf::Mesh);
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 3, 0, 1), HR_GFX_INVALID_CALL);
    device->EndScene();
}

TEST_F(GfxDeviceTest, ResourcesOfAnotherDeviceAreRefused)
{
    // Comes from the same system, so sharing a system is not enough: a resource can be bound only
    // on the device that made it. The buffer and texture are declared later and are therefore
    // destroyed before this device.
    std::unique_ptr<GfxDevice> other = MakeDevice(WindowedParameters(8, 8));
    std::shared_ptr<GfxVertexBuffer> foreign;
    other->CreateVertexBuffer(480, 0, GfxFvf::Mesh, GfxPool::Managed, &foreign);
    std::shared_ptr<GfxTexture> foreignTexture;
    other->CreateTexture(4, 4, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &foreignTexture);
    EXPECT_EQ(device->SetStreamSource(0, foreign.get(), 0, 48), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->SetTexture(0, foreignTexture.get()), HR_GFX_INVALID_CALL);
}

TEST_F(GfxDeviceTest, UnsupportedVertexFormatsAreRefused)
{
    // Among the refused values are no flags at all, two kinds of position at once, and a normal
    // next to an already transformed position. The value is added to the failure message in
    // hexadecimal to tell them apart.
    for (const std::uint32_t fvf : {0u, GfxFvf::Xyz | GfxFvf::XyzRhw, GfxFvf::Xyz | 0x300u, GfxFvf::XyzRhw | GfxFvf::Normal,
                                    GfxFvf::Xyz | 0x1000u})
        EXPECT_EQ(device->SetFVF(fvf), HR_GFX_INVALID_CALL) << std::hex << fvf;
    EXPECT_EQ(device->SetFVF(GfxFvf::Mesh), HR_OK);
    EXPECT_EQ(device->SetFVF(GfxFvf::ScreenQuad), HR_OK);
    // The 48 bytes here are what VertexBuffer and Bind count on for their sizes and stride. If the
    // mesh format changes, both must follow.
    EXPECT_EQ(GfxFvfStride(GfxFvf::Mesh), 48u);
    EXPECT_EQ(GfxFvfStride(GfxFvf::ScreenQuad), 28u);
}

// ---------------------------------------------------------------------------------------------
// Locks
// ---------------------------------------------------------------------------------------------
TEST_F(GfxDeviceTest, FailedLockGivesNullDataAndLeavesTheBufferUnlocked)
{
    std::shared_ptr<GfxVertexBuffer> buffer = VertexBuffer(16, GfxUsage::Dynamic, GfxPool::Default);
    recorder->Fail(GfxCall::LockBuffer, HR_GFX_INVALID_CALL, 1);
    // Starts as a non-null value, so the null seen afterwards must have been written by the
    // failing Lock.
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(buffer->Lock(0, 0, &data, GfxLock::Discard), HR_GFX_INVALID_CALL);
    EXPECT_EQ(data, nullptr);
    // Unlock is refused because nothing is locked, which shows that the failed Lock left no lock
    // behind. The next Lock succeeds as the single injected failure is used up.
    EXPECT_EQ(buffer->Unlock(), HR_GFX_INVALID_CALL);
    EXPECT_EQ(buffer->Lock(0, 0, &data, GfxLock::Discard), HR_OK);
    EXPECT_NE(data, nullptr);
}

TEST_F(GfxDeviceTest, FailedTextureLockGivesNoBits)
{
    std::shared_ptr<GfxTexture> texture;
    device->CreateTexture(8, 8, 1, 0, GfxFormat::X8R8G8B8, GfxPool::Managed, &texture);
    recorder->Fail(GfxCall::LockRect, HR_GFX_INVALID_CALL);
    // The bits start out non-null for the same reason as in the buffer test: the failing call has
    // to clear them itself.
    GfxLockedRect locked{4, reinterpret_cast<void*>(1)};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), HR_GFX_INVALID_CALL);
    EXPECT_EQ(locked.bits, nullptr);
    EXPECT_EQ(texture->UnlockRect(0), HR_GFX_INVALID_CALL);
}

TEST_F(GfxDeviceTest, DiscardingLockNeverShowsTheOldContents)
{
    std::shared_ptr<GfxVertexBuffer> dynamic = VertexBuffer(2, GfxUsage::Dynamic, GfxPool::Default);
    std::shared_ptr<GfxVertexBuffer> fixed = VertexBuffer(2);
    for (auto* buffer : {dynamic.get(), fixed.get()}) {
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), HR_OK);
        // Fills both vertices of each buffer, 2 x 48 = 96 bytes, with a pattern that can be
        // recognised later.
        std::memset(data, 0x11, 96);
        buffer->Unlock();
    }
    void* data = nullptr;
    // Locks from the second vertex on. Reading the old pattern there would mean that code relying
    // on contents after a discard goes unnoticed in tests.
    ASSERT_EQ(dynamic->Lock(48, 0, &data, GfxLock::Discard), HR_OK);
    EXPECT_NE(static_cast<std::uint8_t*>(data)[0], 0x11);
    dynamic->Unlock();
    // Discard means nothing to a buffer that is not dynamic: its contents stay.
    ASSERT_EQ(fixed->Lock(48, 0, &data, GfxLock::Discard), HR_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(data)[0], 0x11);
    fixed->Unlock();
}

struct LockRangeCase {
    const char* name;
    std::uint32_t offset;
    // In bytes, where 0 stands for the rest of the buffer after the offset.
    std::uint32_t size;
    HResult expected;
};

class GfxLockRangeTest : public GfxDeviceTest, public ::testing::WithParamInterface<LockRangeCase> {};

TEST_P(GfxLockRangeTest, LockRangesStayInsideTheBuffer)
{
    const LockRangeCase& c = GetParam();
    std::shared_ptr<GfxVertexBuffer> buffer = VertexBuffer(2);
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, 0), c.expected);
    // The pointer is null exactly when the lock is refused. As it starts non-null, a refused Lock
    // has to clear it.
    EXPECT_EQ(data == nullptr, c.expected != HR_OK);
}

// The buffer is 96 bytes long. 48 + 48 ends exactly at 96 and passes, while 48 + 49 = 97 does not.
// Offset 90 with size 0 locks the last 6 bytes, but offset 96 leaves nothing and is refused. In
// the last case 8 + 0xFFFFFFFF wraps to 7 in 32 bits, so a check that simply added the two would
// let it through.
INSTANTIATE_TEST_SUITE_P(Ranges, GfxLockRangeTest,
                         ::testing::Values(LockRangeCase{"whole", 0, 0, HR_OK}, LockRangeCase{"exact", 48, 48, HR_OK},
                                           LockRangeCase{"tail", 90, 0, HR_OK},
                                           LockRangeCase{"pastTheEnd", 48, 49, HR_GFX_INVALID_CALL},
                                           LockRangeCase{"offsetAtTheEnd", 96, 0, HR_GFX_INVALID_CALL},
                                           LockRangeCase{"offsetBeyond", 200, 4, HR_GFX_INVALID_CALL},
                                           LockRangeCase{"sizeWraps", 8, 0xFFFFFFFFu, HR_GFX_INVALID_CALL}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Resource creation
// ---------------------------------------------------------------------------------------------
struct TextureCase {
    const char* name;
    // A level count of 0 asks for the whole chain down to 1 x 1.
    std::uint32_t width, height, levels, usage;
    GfxFormat format;
    GfxPool pool;
    HResult expected;
    // Read only when a texture was made, so refused cases carry 0.
    std::uint32_t levelsMade;
};

class GfxTextureCreationTest : public GfxDeviceTest, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(GfxTextureCreationTest, TexturesFollowDirect3DsCreationRules)
{
    const TextureCase& c = GetParam();
    std::shared_ptr<GfxTexture> texture;
    EXPECT_EQ(device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture), c.expected);
    EXPECT_EQ(texture != nullptr, c.expected == HR_OK);
    if (texture) {
        EXPECT_EQ(texture->LevelCount(), c.levelsMade);
    }
}

// Chains halve the larger side down to 1: 64 gives 64, 32, 16, 8, 4, 2, 1, so 7 levels, and 256
// gives 9. A 4 x 4 texture has 3, so asking for 4 is refused. Compressed textures need a top level
// in whole 4 x 4 blocks: 8 x 4 passes with all 4 levels, although the smaller ones are less than a
// block, and 6 x 6 fails. Render targets must be in the default pool and uncompressed.
INSTANTIATE_TEST_SUITE_P(
    Rules, GfxTextureCreationTest,
    ::testing::Values(
        TextureCase{"fullChain", 64, 16, 0, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, HR_OK, 7},
        TextureCase{"someLevels", 64, 16, 3, 0, GfxFormat::X8R8G8B8, GfxPool::Managed, HR_OK, 3},
        TextureCase{"tooManyLevels", 4, 4, 4, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, HR_GFX_INVALID_CALL, 0},
        TextureCase{"renderTarget", 256, 192, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default, HR_OK, 1},
        TextureCase{"mipmappedRenderTarget", 256, 192, 0, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default,
                    HR_OK, 9},
        TextureCase{"renderTargetLevels", 256, 192, 3, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default,
                    HR_OK, 3},
        TextureCase{"managedRenderTarget", 256, 192, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Managed,
                    HR_GFX_INVALID_CALL, 0},
        TextureCase{"compressedRenderTarget", 256, 192, 1, GfxUsage::RenderTarget, GfxFormat::Dxt1, GfxPool::Default,
                    HR_GFX_INVALID_CALL, 0},
        TextureCase{"dxtInBlocks", 8, 4, 0, 0, GfxFormat::Dxt5, GfxPool::Managed, HR_OK, 4},
        TextureCase{"dxtNotInBlocks", 6, 6, 1, 0, GfxFormat::Dxt1, GfxPool::Managed, HR_GFX_INVALID_CALL, 0},
        TextureCase{"dynamicManaged", 8, 8, 1, GfxUsage::Dynamic, GfxFormat::A8R8G8B8, GfxPool::Managed,
                    HR_GFX_INVALID_CALL, 0},
        TextureCase{"depthFormat", 8, 8, 1, 0, GfxFormat::D16, GfxPool::Default, HR_GFX_INVALID_CALL, 0},
        TextureCase{"zeroWidth", 0, 8, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, HR_GFX_INVALID_CALL, 0},
        TextureCase{"largerThanTheCaps", 8192, 8, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, HR_GFX_INVALID_CALL, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxDeviceTest, InjectedCreationFailuresLeaveNoResource)
{
    // Queues one failure for each kind of creation up front. They are kept apart by call, so each
    // creation below uses up its own.
    for (const GfxCall call : {GfxCall::CreateVertexBuffer, GfxCall::CreateIndexBuffer, GfxCall::CreateTexture})
        recorder->Fail(call, HR_GFX_OUT_OF_VIDEO_MEMORY, 1);
    std::shared_ptr<GfxVertexBuffer> vb;
    std::shared_ptr<GfxIndexBuffer> ib;
    std::shared_ptr<GfxTexture> texture;
    EXPECT_EQ(device->CreateVertexBuffer(48, GfxUsage::Dynamic, GfxFvf::Mesh, GfxPool::Default, &vb),
              HR_GFX_OUT_OF_VIDEO_MEMORY);
    EXPECT_EQ(device->CreateIndexBuffer(2, GfxUsage::Dynamic, GfxFormat::Index16, GfxPool::Default, &ib),
              HR_GFX_OUT_OF_VIDEO_MEMORY);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &texture),
              HR_GFX_OUT_OF_VIDEO_MEMORY);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(ib, nullptr);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device->CreateVertexBuffer(48, GfxUsage::Dynamic | GfxUsage::WriteOnly, GfxFvf::Mesh, GfxPool::Managed,
                                         &vb),
              HR_GFX_INVALID_CALL);  // dynamic buffers live in the default pool
    // 40 bytes cannot hold even one 48-byte mesh vertex.
    EXPECT_EQ(device->CreateVertexBuffer(40, 0, GfxFvf::Mesh, GfxPool::Managed, &vb), HR_GFX_INVALID_CALL);
}

// ---------------------------------------------------------------------------------------------
// Targets and copies
// ---------------------------------------------------------------------------------------------
TEST_F(GfxDeviceTest, RenderTargetsSetTheViewportAndMustBeTargets)
{
    std::shared_ptr<GfxTexture> target, plain;
    device->CreateTexture(16, 8, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default, &target);
    device->CreateTexture(16, 8, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &plain);
    std::shared_ptr<GfxSurface> targetSurface, plainSurface, depth;
    target->GetSurfaceLevel(0, &targetSurface);
    plain->GetSurfaceLevel(0, &plainSurface);
    // Kept so that the automatic depth buffer can be bound again after it is removed below.
    device->GetDepthStencilSurface(&depth);
    // A render target must come from a texture made as one, cannot be null, and goes in slot 0. A
    // colour surface is no depth buffer either. These refusals come first, so the successful call
    // after them also shows that they did no harm.
    EXPECT_EQ(device->SetRenderTarget(0, plainSurface.get()), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->SetRenderTarget(1, targetSurface.get()), HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->SetDepthStencilSurface(targetSurface.get()), HR_GFX_INVALID_CALL);
    ASSERT_EQ(device->SetRenderTarget(0, targetSurface.get()), HR_OK);
    // Binding the target changed the viewport from the back buffer's 64 x 48 to the target's 16 x
    // 8. Code that wants another viewport has to set it after the target, not before.
    GfxViewport viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 16u);
    EXPECT_EQ(viewport.height, 8u);
    std::shared_ptr<GfxSurface> current;
    device->GetRenderTarget(0, &current);
    EXPECT_EQ(current, targetSurface);
    // Null is allowed here, unlike for the render target, and means drawing without depth. A depth
    // clear is then refused, as there is nothing to clear.
    EXPECT_EQ(device->SetDepthStencilSurface(nullptr), HR_OK);
    EXPECT_EQ(device->Clear(GfxClear::ZBuffer, 0, 1.0f, 0), HR_GFX_INVALID_CALL);
    // With a depth buffer bound again, the stencil clear below can fail only over the format.
    EXPECT_EQ(device->SetDepthStencilSurface(depth.get()), HR_OK);
    EXPECT_EQ(device->Clear(GfxClear::Stencil, 0, 1.0f, 0), HR_GFX_INVALID_CALL);  // D16 has no stencil
}

struct ViewportCase {
    const char* name;
    // The values are x, y, width, height, and the lowest and highest depth.
    GfxViewport viewport;
    HResult expected;
};

class GfxViewportTest : public GfxDeviceTest, public ::testing::WithParamInterface<ViewportCase> {};

// A viewport may reach past the current target: 8 + 64 = 72 is accepted on a back buffer 64 wide.
// The limit is the largest target the device supports, so 4000 + 200 = 4200 is over 4096 and
// refused. A width of 0xFFFFFFFF at x = 8 would wrap to 7 in 32 bits and must be refused all the
// same.
TEST_P(GfxViewportTest, ViewportsFollowDirect3D9sRules)
{
    const ViewportCase& c = GetParam();
    // A valid viewport that differs from all the cases, so that a refused call can be seen to
    // leave the earlier one in force.
    const GfxViewport before{1, 2, 3, 4, 0.25f, 0.5f};
    ASSERT_EQ(device->SetViewport(before), HR_OK);
    EXPECT_EQ(device->SetViewport(c.viewport), c.expected);
    GfxViewport now;
    device->GetViewport(&now);
    const GfxViewport& wanted = c.expected == HR_OK ? c.viewport : before;
    // A byte comparison demands the exact values back. In the case with a highest depth of 2, the
    // stored value must still be 2 and not be clamped to 1.
    EXPECT_EQ(std::memcmp(&now, &wanted, sizeof(now)), 0);
}

// The back buffer is 64 x 48; the recording device's largest target 4096 x 4096.
INSTANTIATE_TEST_SUITE_P(
    Rules, GfxViewportTest,
    ::testing::Values(ViewportCase{"inside", {8, 0, 16, 8, 0, 1}, HR_OK},
                      ViewportCase{"widerThanTheTarget", {8, 0, 64, 8, 0, 1}, HR_OK},
                      ViewportCase{"largerThanTheTarget", {0, 0, 128, 96, 0, 1}, HR_OK},
                      ViewportCase{"maxZAboveOne", {0, 0, 64, 48, 0, 2}, HR_OK},
                      ViewportCase{"zeroWidth", {0, 0, 0, 48, 0, 1}, HR_GFX_INVALID_CALL},
                      ViewportCase{"minZBelowZero", {0, 0, 64, 48, -0.5f, 1}, HR_GFX_INVALID_CALL},
                      ViewportCase{"minZAboveMaxZ", {0, 0, 64, 48, 0.8f, 0.2f}, HR_GFX_INVALID_CALL},
                      ViewportCase{"beyondTheLargestTarget", {4000, 0, 200, 48, 0, 1}, HR_GFX_INVALID_CALL},
                      ViewportCase{"sizeWraps", {8, 0, 0xFFFFFFFFu, 8, 0, 1}, HR_GFX_INVALID_CALL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxDeviceTest, StretchRectNeedsAColourSourceAndATargetDestination)
{
    std::shared_ptr<GfxTexture> target, plain;
    device->CreateTexture(256, 192, 1, GfxUsage::RenderTarget, GfxFormat::A8R8G8B8, GfxPool::Default, &target);
    device->CreateTexture(16, 16, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &plain);
    std::shared_ptr<GfxSurface> back, depth, small, texel;
    device->GetRenderTarget(0, &back);
    device->GetDepthStencilSurface(&depth);
    target->GetSurfaceLevel(0, &small);
    plain->GetSurfaceLevel(0, &texel);
    // Null rectangles stand for the whole surface, so this stretches 64 x 48 to 256 x 192. The
    // source may be a plain texture, as the next call shows, but the destination may not.
    EXPECT_EQ(device->StretchRect(back.get(), nullptr, small.get(), nullptr, GfxTextureFilter::Linear), HR_OK);
    EXPECT_EQ(device->StretchRect(texel.get(), nullptr, small.get(), nullptr, GfxTextureFilter::Point), HR_OK);
    EXPECT_EQ(device->StretchRect(small.get(), nullptr, texel.get(), nullptr, GfxTextureFilter::Point),
              HR_GFX_INVALID_CALL);
    EXPECT_EQ(device->StretchRect(depth.get(), nullptr, small.get(), nullptr, GfxTextureFilter::Point),
              HR_GFX_INVALID_CALL);
    // Copying a surface onto itself is refused, even though it is valid as a source and as a
    // destination on its own.
    EXPECT_EQ(device->StretchRect(small.get(), nullptr, small.get(), nullptr, GfxTextureFilter::Point),
              HR_GFX_INVALID_CALL);
    // The right edge at 65 is one pixel past the 64-pixel back buffer. The rectangle is refused
    // rather than cut to fit.
    const GfxRect outside{0, 0, 65, 48};
    EXPECT_EQ(device->StretchRect(back.get(), &outside, small.get(), nullptr, GfxTextureFilter::Point),
              HR_GFX_INVALID_CALL);
}

// Needs no fixture, since the table of results can be read without a recorder or a device.
TEST(GfxResultTest, FailuresHaveTheNameAndDescriptionTheLogWrites)
{
    EXPECT_STREQ(GfxResults().Find(HR_GFX_DEVICE_LOST).name, "HR_GFX_DEVICE_LOST");
    EXPECT_STREQ(GfxResults().Find(HR_GFX_INVALID_CALL).name, "HR_GFX_INVALID_CALL");
    EXPECT_STREQ(GfxResults().Find(HR_FAIL).name, "HR_FAIL");
    // A code the table does not know still gets a usable entry, so the caller can write out a name
    // without checking first.
    EXPECT_STREQ(GfxResults().Find(static_cast<HResult>(0x80001234u)).name, "HR_UNKNOWN");
    EXPECT_GT(std::strlen(GfxResults().Find(HR_GFX_NOT_AVAILABLE).description), 0u);
    // The two states call for different handling, waiting or resetting, so their log texts must
    // not be the same.
    EXPECT_STRNE(GfxResults().Find(HR_GFX_DEVICE_LOST).description, GfxResults().Find(HR_GFX_DEVICE_NOT_RESET).description);
}

}  // namespace
