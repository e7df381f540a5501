// GfxRecorder: the recording backend of the graphics device, for tests. Its systems and devices
// keep Direct3D's rules exactly as the GL device does (the checks live in the shared core) but
// draw nothing: they record every call with its result and every draw with the full state in
// force, and let a test make any call fail the way the engine must handle it: system and device
// creation, format checks, caps, locks, BeginScene, TestCooperativeLevel (a lost device), Reset,
// resource creation, draws. The recorder is owned by a shared_ptr; its systems, devices and
// resources keep it alive.
//
//   auto recorder = std::make_shared<GfxRecorder>();
//   ScopedBackend<GfxBackend> useRecorder(recorder.get());  // GfxCreateSystem makes recording systems
//   recorder->Fail(GfxCall::Reset, HR_GFX_DEVICE_LOST, 1);
//   ... run the engine ...
//   EXPECT_EQ(recorder->Count(GfxCall::Present), 1u);
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Gfx.h"
#include "Platform/Gfx/GfxDeviceCore.h"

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

class GfxRecorder final : public GfxBackend, public std::enable_shared_from_this<GfxRecorder> {
public:
    GfxRecorder();

    // A recording system bound to this recorder; null while CreateSystem is made to fail.
    std::unique_ptr<GfxSystem> CreateSystem() override;

    // --- Failures -----------------------------------------------------------------------------
    // The next `times` calls (every call when negative) fail with `result`. GfxCall::CreateSystem
    // makes GfxCreateSystem return null; LockBuffer and LockRect fail locks.
    void Fail(GfxCall call, HResult result, int times = -1);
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
    // The failure a call of this kind is to return now (HR_OK: none), counted off.
    HResult TakeFailure(GfxCall call);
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

}  // namespace Platform
