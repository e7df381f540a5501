// The recording backend of the graphics device, for tests. It keeps Direct3D's rules exactly as
// the GL device does (the checks live in the shared core) but draws nothing: it records every
// call with its result and every draw with the full state in force, and lets a test make any
// call fail the way the engine must handle it: system and device creation, format checks, caps,
// locks, BeginScene, TestCooperativeLevel (a lost device), Reset, resource creation, draws.
//
//   auto recorder = std::make_shared<GfxRecorder>();
//   GfxUseRecording(recorder);                  // GfxCreateSystem now makes recording systems
//   recorder->Fail(GfxCall::Reset, HR_GFX_DEVICE_LOST, 1);
//   ... run the engine ...
//   EXPECT_EQ(recorder->Count(GfxCall::Present), 1u);
//   GfxUseOpenGL();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/GfxDeviceCore.h"

namespace Platform {

class RecordingDevice;

// One draw as the device saw it.
struct GfxDrawRecord {
    GfxCall call = GfxCall::DrawIndexedPrimitive;  // or DrawPrimitiveUP
    GfxPrimitive type = GfxPrimitive::TriangleList;
    std::int32_t baseVertex = 0;
    std::uint32_t startIndex = 0;
    std::uint32_t count = 0;  // indices, or vertices from user memory
    const GfxVertexBuffer* stream = nullptr;
    std::uint32_t streamOffset = 0;
    std::uint32_t streamStride = 0;
    const GfxIndexBuffer* indices = nullptr;
    std::array<const GfxTexture*, kGfxMaxTextureStages> textures{};
    const GfxSurface* renderTarget = nullptr;
    const GfxSurface* depthStencil = nullptr;
    const GfxPixelShader* pixelShader = nullptr;
    GfxStateBlock state;
    std::vector<std::uint8_t> vertices;  // the vertices of a draw from user memory
};

// ============================================================================================
// GfxRecorder: the test's handle on the recording systems and devices it makes.
// ============================================================================================
class GfxRecorder {
public:
    GfxRecorder();

    // --- Failures -----------------------------------------------------------------------------
    // The next `times` calls (every call when negative) fail with `result`. GfxCall::CreateSystem
    // makes GfxCreateSystem return null; LockBuffer and LockRect fail locks.
    void Fail(GfxCall call, HResult result, int times = -1);
    void ClearFailures();
    // Full-screen format checks pass only for these display formats (Direct3D's pairing rules
    // still apply); nullopt lifts the restriction.
    void RestrictFullScreenFormats(std::optional<std::vector<GfxFormat>> passing);
    void SetCaps(const GfxCaps& caps) { m_caps = caps; }
    const GfxCaps& Caps() const { return m_caps; }
    void SetDisplayModes(std::vector<GfxDisplayMode> modes) { m_modes = std::move(modes); }
    // The devices alive are lost: TestCooperativeLevel and Reset report HR_GFX_DEVICE_LOST.
    void LoseDevice();
    // The lost devices can be reset now: TestCooperativeLevel reports HR_GFX_DEVICE_NOT_RESET.
    void MakeResettable();

    // --- Records ------------------------------------------------------------------------------
    const std::vector<GfxCallRecord>& Calls() const { return m_calls; }
    std::size_t Count(GfxCall call) const;
    const std::vector<GfxDrawRecord>& Draws() const { return m_draws; }
    void ClearRecords();
    // The device made last that is still alive, or null.
    GfxDevice* Device() const;

    // --- For the recording backend ------------------------------------------------------------
    HResult Take(GfxCall call);
    void Record(const GfxCallRecord& record) { m_calls.push_back(record); }
    void RecordDraw(GfxDrawRecord record) { m_draws.push_back(std::move(record)); }
    bool FullScreenFormatPasses(GfxFormat display) const;
    std::vector<GfxDisplayMode> DisplayModes(GfxFormat format) const;
    void Attach(RecordingDevice* device) { m_devices.push_back(device); }
    void Detach(RecordingDevice* device);

private:
    struct Failure {
        GfxCall call;
        HResult result;
        int times;
    };
    std::vector<Failure> m_failures;
    std::optional<std::vector<GfxFormat>> m_fullScreenFormats;
    GfxCaps m_caps;
    std::vector<GfxDisplayMode> m_modes;
    std::vector<GfxCallRecord> m_calls;
    std::vector<GfxDrawRecord> m_draws;
    std::vector<RecordingDevice*> m_devices;
};

// From now on GfxCreateSystem makes recording systems bound to the recorder.
void GfxUseRecording(std::shared_ptr<GfxRecorder> recorder);
// From now on GfxCreateSystem makes OpenGL systems again.
void GfxUseOpenGL();
// The recorder in use, or null while OpenGL is.
std::shared_ptr<GfxRecorder> GfxCurrentRecorder();

// ============================================================================================
// RecordingDevice and RecordingSystem.
// ============================================================================================
class RecordingDevice final : public GfxDeviceCore {
public:
    RecordingDevice(std::shared_ptr<GfxRecorder> recorder, const GfxCaps& caps);
    ~RecordingDevice() override;

    void Lose() { SimulateLoss(); }
    void AllowReset() { SimulateResettable(); }

protected:
    HResult BackendCreate(const GfxPresentParameters& params) override { return HR_OK; }
    HResult BackendReset(const GfxPresentParameters& params) override { return HR_OK; }
    HResult MakeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                        GfxFormat format, GfxPool pool, bool implicit, std::shared_ptr<GfxTextureCore>* texture) override;
    HResult MakeVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                             std::shared_ptr<GfxVertexBufferCore>* buffer) override;
    HResult MakeIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxPool pool,
                            std::shared_ptr<GfxIndexBufferCore>* buffer) override;
    HResult MakePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                            std::string* errors) override;
    void BackendClear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil) override {}
    void BackendPresent() override {}
    void BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                            std::uint32_t indexCount) override;
    void BackendDrawUp(GfxPrimitive type, std::uint32_t vertexCount, const void* vertices,
                       std::uint32_t stride) override;
    void BackendStretchRect(GfxSurfaceCore& source, const GfxRect& sourceRect, GfxSurfaceCore& dest,
                            const GfxRect& destRect, GfxTextureFilter filter) override
    {
    }
    // A recording device needs the back-buffer size given; it has no window to ask.
    bool BackendWindowSize(void* window, std::uint32_t* width, std::uint32_t* height) override { return false; }
    bool BackendFormatSupported(GfxFormat display, GfxFormat backBuffer, bool windowed) override;
    HResult Injected(GfxCall call) override { return m_recorder->Take(call); }
    void OnCall(const GfxCallRecord& record) override { m_recorder->Record(record); }

private:
    GfxDrawRecord Snapshot(GfxCall call, GfxPrimitive type) const;

    std::shared_ptr<GfxRecorder> m_recorder;
};

class RecordingSystem final : public GfxSystem {
public:
    explicit RecordingSystem(std::shared_ptr<GfxRecorder> recorder) : m_recorder(std::move(recorder)) {}

    HResult CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed) override;
    HResult GetDeviceCaps(GfxCaps* caps) override;
    std::uint32_t GetAdapterModeCount(GfxFormat format) override;
    HResult EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode) override;
    HResult CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                         std::unique_ptr<GfxDevice>* device) override;

private:
    std::shared_ptr<GfxRecorder> m_recorder;
};

}  // namespace Platform
