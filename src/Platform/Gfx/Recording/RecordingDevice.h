// Platform-internal: the recording device. The shared core keeps every rule; this backend makes
// resources that record their locks and uploads, snapshots each draw with the full state into
// the recorder, and takes the failures the recorder was told to inject.
#pragma once

#include <memory>

#include "Platform/Gfx/GfxDeviceCore.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"

namespace Platform {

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
    void BackendPresent(bool keepPicture) override {}
    void BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                            std::uint32_t indexCount, std::uint32_t firstVertex, std::uint32_t vertexCount) override;
    void BackendDrawUp(GfxPrimitive type, std::uint32_t vertexCount, const void* vertices,
                       std::uint32_t stride) override;
    void BackendStretchRect(GfxSurfaceCore& source, const GfxRect& sourceRect, GfxSurfaceCore& dest,
                            const GfxRect& destRect, GfxTextureFilter filter) override
    {
    }
    // A recording device needs the back-buffer size given; it has no window to ask.
    bool BackendWindowSize(void* window, std::uint32_t* width, std::uint32_t* height) override { return false; }
    bool BackendFormatSupported(GfxFormat display, GfxFormat backBuffer, bool windowed) override;
    HResult Injected(GfxCall call) override { return m_recorder->TakeFailure(call); }
    void OnCall(const GfxCallRecord& record) override { m_recorder->Record(record); }

private:
    GfxDrawRecord Snapshot(GfxCall call, GfxPrimitive type) const;

    std::shared_ptr<GfxRecorder> m_recorder;
};

}  // namespace Platform
