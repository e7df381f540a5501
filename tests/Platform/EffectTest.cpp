/*
 * Runs compiled effects on a device whose backend records draws, and checks which states, textures
 * and shaders are in force. The fixture installs the recorder, creates the device and offers
 * helpers to compile, read a render state and draw. A test selects a technique, then calls Begin,
 * BeginPass, EndPass and End in that order, or breaks the order on purpose to see the call
 * refused. Render states are read from the device directly, while textures and the pixel shader
 * are seen only in the record of a draw. The last test repeats the cycle with altered effect
 * texts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Effect.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"
#include "Support/Fuzz.h"

using namespace Platform;

namespace {

// The tests rely on the order here: Main is technique 0 with two passes, Plain is technique 1 with
// one. Both passes of Main set AlphaBlendEnable, to opposite values, so the second must override
// the first. Plain uses no shader and therefore stays usable when tint fails to compile.
const char* const kTwoPasses = R"(
texture tex0;
texture tex1;
technique Main {
    pass P0 {
        ZWriteEnable = false;  AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;   DestBlend = InvSrcAlpha;
        Texture[0] = <tex0>;   ColorOp[0] = SelectArg1;
        MinFilter[1] = Point;
        PixelShader = tint;
    }
    pass P1 {
        CullMode = None;       AlphaBlendEnable = false;
        Texture[1] = <tex1>;
        PixelShader = null;
    }
}
technique Plain { pass { Lighting = false; } }
glsl tint { vec4 PixelMain() { return Diffuse * vec4(1.0, 0.5, 0.5, 1.0); } }
)";

// A recording device of 64 x 64 pixels for the length of a test.
class EffectTest : public ::testing::Test {
protected:
    // The recorder has to be installed before the system is created, so that the system and its
    // device work on it. A failed ASSERT here makes the framework skip the test body, so tests can
    // use m_device without checking it.
    void SetUp() override
    {
        m_recorder = std::make_shared<GfxRecorder>();
        GfxBackend::Install(m_recorder.get());
        m_system = GfxCreateSystem();
        ASSERT_TRUE(m_system);
        GfxPresentParameters params;
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = GfxFormat::D16;
        ASSERT_EQ(m_system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &m_device), HR_OK);
    }
    // Releases in the reverse order of creation: the device, then the system, and only then the
    // backend they ran on. The recorder itself lives until the fixture is destroyed, after the
    // backend no longer points to it.
    void TearDown() override
    {
        m_device.reset();
        m_system.reset();
        GfxBackend::Install(nullptr);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed
    // compile can thus hand back an empty pointer, which is why callers assert on the result
    // before using it.
    std::unique_ptr<GfxEffect> Compile(const std::string& text, HResult expected = HR_OK)
    {
        std::unique_ptr<GfxEffect> effect;
        std::string errors;
        EXPECT_EQ(GfxCreateEffect(m_device.get(), text.data(), static_cast<std::uint32_t>(text.size()), &effect,
                                  &errors),
                  expected)
            << errors;
        return effect;
    }

    std::shared_ptr<GfxTexture> MakeTexture()
    {
        std::shared_ptr<GfxTexture> texture;
        EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, GfxFormat::A8R8G8B8, GfxPool::Managed, &texture), HR_OK);
        return texture;
    }

    // Asks the device directly, so a state can be checked without drawing.
    std::uint32_t Render(GfxRenderState state) const
    {
        std::uint32_t value = 0;
        EXPECT_EQ(m_device->GetRenderState(state, &value), HR_OK);
        return value;
    }

    // Draws one point, so that the recorder notes the textures and the shader in force.
    const GfxDrawRecord& DrawAndRecord()
    {
        // A pre-transformed vertex is four floats, x, y, z and rhw, so the whole array is one
        // vertex and its size is the stride.
        const float point[4] = {0, 0, 0, 1};
        m_device->SetFVF(GfxFvf::XyzRhw);
        m_device->BeginScene();
        m_device->DrawPrimitiveUP(GfxPrimitive::PointList, 1, point, sizeof(point));
        m_device->EndScene();
        EXPECT_FALSE(m_recorder->Draws().empty());
        // The reference leads into the recorder's own list, which changes with later draws and is
        // emptied by ClearRecords. Tests that go on drawing take a copy.
        return m_recorder->Draws().back();
    }

    // Backend installation takes a raw pointer to this object, so it must stay alive for as long
    // as it is installed.
    std::shared_ptr<GfxRecorder> m_recorder;
    std::unique_ptr<GfxSystem> m_system;
    std::unique_ptr<GfxDevice> m_device;
};

// Goes through one full cycle of Main, looking at the device inside each pass and once more after
// End.
TEST_F(EffectTest, PassesApplyTheirStatesAndEndRestoresThem)
{
    std::unique_ptr<GfxEffect> effect = Compile(kTwoPasses);
    ASSERT_TRUE(effect);
    const std::shared_ptr<GfxTexture> first = MakeTexture(), second = MakeTexture();
    ASSERT_EQ(effect->SetTexture(effect->GetParameterByName({}, "tex0"), first), HR_OK);
    ASSERT_EQ(effect->SetTexture(effect->GetParameterByName({}, "tex1"), second), HR_OK);
    ASSERT_EQ(effect->SetTechnique(effect->GetTechnique(0)), HR_OK);

    // States in force before Begin, some of them not the device defaults.
    m_device->SetRenderState(GfxRenderState::SrcBlend, GfxBlend::One);
    // Values that differ from the defaults tell a true restore from a mere reset: if End only put
    // defaults back, the comparison at the bottom would fail.
    m_device->SetRenderState(GfxRenderState::CullMode, GfxCull::CW);
    // These two are read from the device instead of being written out, so the test holds whatever
    // their starting values are.
    std::uint32_t colorOp = 0, minFilter = 0;
    m_device->GetTextureStageState(0, GfxStageState::ColorOp, &colorOp);
    m_device->GetSamplerState(1, GfxSamplerState::MinFilter, &minFilter);

    std::uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), HR_OK);
    EXPECT_EQ(passes, 2u);

    ASSERT_EQ(effect->BeginPass(0), HR_OK);
    EXPECT_EQ(Render(GfxRenderState::ZWriteEnable), 0u);
    EXPECT_EQ(Render(GfxRenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(Render(GfxRenderState::SrcBlend), static_cast<std::uint32_t>(GfxBlend::SrcAlpha));
    // A copy, since the draws below add further records.
    const GfxDrawRecord pass0 = DrawAndRecord();
    EXPECT_EQ(pass0.textures[0], first.get());
    EXPECT_NE(pass0.pixelShader, nullptr);
    EXPECT_EQ(pass0.state.Stage(0, GfxStageState::ColorOp), static_cast<std::uint32_t>(GfxTextureOp::SelectArg1));
    EXPECT_EQ(pass0.state.Sampler(1, GfxSamplerState::MinFilter), static_cast<std::uint32_t>(GfxTextureFilter::Point));
    ASSERT_EQ(effect->EndPass(), HR_OK);

    ASSERT_EQ(effect->BeginPass(1), HR_OK);
    const GfxDrawRecord pass1 = DrawAndRecord();
    EXPECT_EQ(pass1.textures[1], second.get());
    // The null in P1 has to take effect: the shader that P0 drew with must not carry over.
    EXPECT_EQ(pass1.pixelShader, nullptr);
    EXPECT_EQ(pass1.state.Render(GfxRenderState::CullMode), static_cast<std::uint32_t>(GfxCull::None));
    EXPECT_EQ(pass1.state.Render(GfxRenderState::AlphaBlendEnable), 0u);
    ASSERT_EQ(effect->EndPass(), HR_OK);
    ASSERT_EQ(effect->End(), HR_OK);

    // Everything the two passes touched is back as it was; bound textures are let go.
    EXPECT_EQ(Render(GfxRenderState::ZWriteEnable), 1u);
    EXPECT_EQ(Render(GfxRenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(Render(GfxRenderState::SrcBlend), static_cast<std::uint32_t>(GfxBlend::One));
    EXPECT_EQ(Render(GfxRenderState::CullMode), static_cast<std::uint32_t>(GfxCull::CW));
    // Stage and sampler states, textures and the shader are compared through a record, which takes
    // one more draw after End.
    const GfxDrawRecord after = DrawAndRecord();
    EXPECT_EQ(after.state.Stage(0, GfxStageState::ColorOp), colorOp);
    EXPECT_EQ(after.state.Sampler(1, GfxSamplerState::MinFilter), minFilter);
    EXPECT_EQ(after.textures[0], nullptr);
    EXPECT_EQ(after.textures[1], nullptr);
    EXPECT_EQ(after.pixelShader, nullptr);
}

// Walks through the three situations an effect can be in: idle, begun, and inside a pass. Each
// step first tries calls that do not fit the situation, then makes the one that leads on. A
// refused call must leave the situation as it was, or the next valid call would fail.
TEST_F(EffectTest, CallsOutOfOrderAreRefused)
{
    std::unique_ptr<GfxEffect> effect = Compile(kTwoPasses);
    ASSERT_TRUE(effect);
    std::uint32_t passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), HR_GFX_INVALID_CALL);  // no technique yet
    ASSERT_EQ(effect->SetTechnique(effect->GetTechnique(1)), HR_OK);
    EXPECT_EQ(effect->BeginPass(0), HR_GFX_INVALID_CALL);
    EXPECT_EQ(effect->End(), HR_GFX_INVALID_CALL);
    ASSERT_EQ(effect->Begin(&passes, 0), HR_OK);
    EXPECT_EQ(passes, 1u);
    // Between Begin and End the effect can neither be begun again nor switched to another
    // technique.
    EXPECT_EQ(effect->Begin(&passes, 0), HR_GFX_INVALID_CALL);
    EXPECT_EQ(effect->SetTechnique(effect->GetTechnique(0)), HR_GFX_INVALID_CALL);
    // Passes count from 0, so with a single pass index 1 is already out of range.
    EXPECT_EQ(effect->BeginPass(1), HR_GFX_INVALID_CALL);
    EXPECT_EQ(effect->EndPass(), HR_GFX_INVALID_CALL);
    ASSERT_EQ(effect->BeginPass(0), HR_OK);
    EXPECT_EQ(effect->BeginPass(0), HR_GFX_INVALID_CALL);
    // The refused second BeginPass has not disturbed the open pass: its Lighting = false still
    // holds.
    EXPECT_EQ(Render(GfxRenderState::Lighting), 0u);
    EXPECT_EQ(effect->End(), HR_OK);  // ends the open pass too
    EXPECT_EQ(Render(GfxRenderState::Lighting), 1u);
    // End has already closed the pass, so there is none left to end.
    EXPECT_EQ(effect->EndPass(), HR_GFX_INVALID_CALL);
}

// A shader that fails to compile does not fail the whole effect. Creation succeeds and reports the
// problem in the error text, and only the technique that uses the shader becomes invalid.
TEST_F(EffectTest, TechniqueWithABrokenShaderIsNotValid)
{
    // Has to be set up before the effect is created, because the shaders are compiled during
    // creation.
    m_recorder->Fail(GfxCall::CreatePixelShader, HR_GFX_DRIVER_INTERNAL_ERROR, 1);
    std::unique_ptr<GfxEffect> effect;
    std::string errors;
    // Calls the function directly because Compile keeps the error text to itself. The length comes
    // from a temporary string, as sizeof on the constant would give the size of a pointer.
    ASSERT_EQ(GfxCreateEffect(m_device.get(), kTwoPasses, static_cast<std::uint32_t>(std::string(kTwoPasses).size()),
                              &effect, &errors),
              HR_OK);
    EXPECT_NE(errors.find("glsl block 'tint' does not compile"), std::string::npos) << errors;

    EXPECT_EQ(effect->ValidateTechnique(effect->GetTechnique(0)), HR_FAIL);
    EXPECT_EQ(effect->ValidateTechnique(effect->GetTechnique(1)), HR_OK);
    GfxEffectHandle found;
    // An empty handle starts the search at the first technique. Technique 0 is skipped as invalid,
    // so 1 is found.
    ASSERT_EQ(effect->FindNextValidTechnique({}, &found), HR_OK);
    EXPECT_EQ(found, effect->GetTechnique(1));
    // The same handle is input and output here. The search goes on after technique 1, finds
    // nothing, and leaves the handle empty.
    EXPECT_EQ(effect->FindNextValidTechnique(found, &found), HR_FAIL);
    EXPECT_FALSE(found);

    // An invalid technique can still be selected; it is Begin that turns it down, with HR_FAIL and
    // not the code for a call out of order.
    ASSERT_EQ(effect->SetTechnique(effect->GetTechnique(0)), HR_OK);
    std::uint32_t passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), HR_FAIL);
    EXPECT_EQ(Render(GfxRenderState::ZWriteEnable), 1u);  // nothing applied
}

// Parameters and techniques are reached through handles, and a lookup that finds nothing gives an
// empty handle that tests as false.
TEST_F(EffectTest, ParametersAreTheTexturesInDeclarationOrder)
{
    std::unique_ptr<GfxEffect> effect = Compile(kTwoPasses);
    ASSERT_TRUE(effect);
    GfxEffectDesc desc;
    ASSERT_EQ(effect->GetDesc(&desc), HR_OK);
    EXPECT_EQ(desc.parameters, 2u);
    EXPECT_EQ(desc.techniques, 2u);

    EXPECT_EQ(effect->GetParameter({}, 1), effect->GetParameterByName({}, "tex1"));
    // With two textures the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(effect->GetParameter({}, 2));
    EXPECT_FALSE(effect->GetParameterByName({}, "tex2"));
    // Texture names must match in case, unlike the state values in an effect text.
    EXPECT_FALSE(effect->GetParameterByName({}, "TEX0"));
    EXPECT_FALSE(effect->GetParameterByName({}, nullptr));
    EXPECT_FALSE(effect->GetParameterByName(effect->GetParameter({}, 0), "tex0"));  // no members
    EXPECT_FALSE(effect->GetTechnique(2));

    GfxParameterDesc parameter;
    ASSERT_EQ(effect->GetParameterDesc(effect->GetParameter({}, 0), &parameter), HR_OK);
    EXPECT_EQ(parameter.name, "tex0");
    EXPECT_EQ(parameter.type, GfxParameterType::Texture);

    // Handles of the wrong kind or beyond the effect are refused, never used.
    EXPECT_EQ(effect->GetParameterDesc(effect->GetTechnique(0), &parameter), HR_GFX_INVALID_CALL);
    EXPECT_EQ(effect->SetTexture(GfxEffectHandle::Parameter(7), MakeTexture()), HR_GFX_INVALID_CALL);
    EXPECT_EQ(effect->SetTechnique(GfxEffectHandle::Technique(9)), HR_GFX_INVALID_CALL);
    EXPECT_EQ(effect->SetTechnique(effect->GetParameter({}, 0)), HR_GFX_INVALID_CALL);
}

// Losing the device ends an open Begin without a call to End. The selected technique survives,
// which is why Begin works after the reset with no new SetTechnique.
TEST_F(EffectTest, LostDeviceForgetsAnOpenBeginUntilReset)
{
    std::unique_ptr<GfxEffect> effect = Compile(kTwoPasses);
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->SetTechnique(effect->GetTechnique(1)), HR_OK);
    std::uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), HR_OK);
    ASSERT_EQ(effect->OnLostDevice(), HR_OK);
    EXPECT_EQ(effect->End(), HR_GFX_INVALID_CALL);
    // Refused although a technique is selected, because the device has not been reset yet.
    EXPECT_EQ(effect->Begin(&passes, 0), HR_GFX_INVALID_CALL);
    ASSERT_EQ(effect->OnLostDevice(), HR_OK);  // twice in a row is fine
    ASSERT_EQ(effect->OnResetDevice(), HR_OK);
    EXPECT_EQ(effect->Begin(&passes, 0), HR_OK);
    EXPECT_EQ(effect->End(), HR_OK);
}

TEST_F(EffectTest, BrokenFilesDoNotCompile)
{
    std::unique_ptr<GfxEffect> effect;
    std::string errors;
    const std::string broken = "technique T { pass P { Lighting = maybe; } }";
    const auto size = static_cast<std::uint32_t>(broken.size());
    EXPECT_EQ(GfxCreateEffect(m_device.get(), broken.data(), size, &effect, &errors), HR_GFX_INVALID_DATA);
    EXPECT_FALSE(effect);
    // Compares the whole message, so both the line number and the word found are fixed here.
    EXPECT_EQ(errors, "line 1: true or false expected, found 'maybe'");
    // Null data of size 0 counts as bad data, whereas a missing device is a bad call. The last
    // check passes both a null device and a cut-off text, and the device error wins.
    EXPECT_EQ(GfxCreateEffect(m_device.get(), nullptr, 0, &effect, &errors), HR_GFX_INVALID_DATA);
    EXPECT_EQ(GfxCreateEffect(nullptr, broken.data(), 4, &effect, &errors), HR_GFX_INVALID_CALL);
}

// Any bytes as an effect file: refused, or every technique it gives begins, applies each pass to
// the device and draws, and End puts the device's states back.
TEST_F(EffectTest, EffectFilesFromAnyBytesCompileAndApplyOrAreRefused)
{
    // The fragments aim at indexes and values: an index too large for 32 bits, a negative one, the
    // largest unsigned and the smallest signed 32-bit number, and a texture that is never
    // declared.
    const SPFuzzInput input{kTwoPasses,
                            {"Texture[", "ColorOp[", "MinFilter[", "[99999999999]", "[-1]", "= 4294967295;",
                             "= -2147483648;", "<tex9>", "PixelShader = ", "glsl ", "{", "}", ";", "technique T ",
                             "pass ", "texture t;"},
                            "{}[]<>=; \n"};
    int applied = 0;
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        std::unique_ptr<GfxEffect> effect;
        std::string errors;
        // A refusal is a valid outcome. The return leaves only the callback, and the next input
        // follows.
        if (Failed(GfxCreateEffect(m_device.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), &effect,
                                   &errors)))
            return;
        ASSERT_TRUE(effect);
        // Read anew for each input, before any pass is applied, as the value that each End must
        // bring back.
        const std::uint32_t cull = Render(GfxRenderState::CullMode);
        GfxEffectDesc desc;
        effect->GetDesc(&desc);
        for (std::uint32_t t = 0; t < desc.techniques; ++t) {
            if (Failed(effect->SetTechnique(effect->GetTechnique(t))))
                continue;
            std::uint32_t passes = 0;
            // Begin may refuse, as it does for a technique whose shader did not compile; there is
            // then nothing to end.
            if (Failed(effect->Begin(&passes, 0)))
                continue;
            for (std::uint32_t p = 0; p < passes; ++p) {
                applied += Succeeded(effect->BeginPass(p));
                DrawAndRecord();
                // Needed before the next round, since BeginPass is refused while a pass is open.
                effect->EndPass();
            }
            effect->End();
            EXPECT_EQ(Render(GfxRenderState::CullMode), cull);
        }
        // Each draw adds a record, so the list would otherwise grow through all the runs.
        m_recorder->ClearRecords();
    });
    EXPECT_GT(runs, 50);
    EXPECT_GT(applied, 1) << "only the valid file applied";
}

}  // namespace
