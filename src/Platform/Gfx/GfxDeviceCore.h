// Platform-internal: the part of a graphics device every backend shares. It keeps the states
// with Direct3D 9's defaults, checks every call the way Direct3D does, runs the scene and
// lost-device protocol (BeginScene/EndScene, TestCooperativeLevel, Reset with its release rule)
// and keeps the references to what is bound. A backend only makes resources and carries out
// draws, clears, copies and presents that have already been checked; it learns which states
// changed from the dirty bits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Platform/Gfx.h"
#include "Platform/Gfx/GfxResourceCore.h"
#include "Platform/Gfx/GfxStateBlock.h"

namespace Platform {

// The calls of the device, for the recording device's log and its injected failures.
enum class GfxCall : std::uint32_t {
    CreateSystem,
    CreateDevice,
    CheckDeviceType,
    GetDeviceCaps,
    TestCooperativeLevel,
    Reset,
    BeginScene,
    EndScene,
    Clear,
    Present,
    KeepNextPresentedPicture,
    SetTransform,
    SetRenderState,
    SetTextureStageState,
    SetSamplerState,
    SetMaterial,
    SetLight,
    LightEnable,
    SetViewport,
    SetFVF,
    CreateVertexBuffer,
    CreateIndexBuffer,
    SetStreamSource,
    SetIndices,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    CreateTexture,
    SetTexture,
    GetRenderTarget,
    SetRenderTarget,
    GetDepthStencilSurface,
    SetDepthStencilSurface,
    StretchRect,
    CreatePixelShader,
    SetPixelShader,
    SetPixelShaderConstantF,
    LockBuffer,
    UnlockBuffer,
    LockRect,
    UnlockRect,
};

struct GfxCallRecord {
    GfxCall call = GfxCall::CreateDevice;
    HResult result = HR_OK;
    std::array<std::uint64_t, 4> args{};
};

// A call record's argument that names a resource, a memory block or a format.
inline std::uint64_t GfxCallArg(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }
inline std::uint64_t GfxCallArg(GfxFormat format) { return static_cast<std::uint64_t>(format); }

// Tells the message sink (GfxSetMessageSink), when there is one.
void GfxReport(const std::string& message);

// What changed since the backend last drew.
namespace GfxDirty {
constexpr std::uint32_t Transforms = 1u << 0;
constexpr std::uint32_t Lights = 1u << 1;
constexpr std::uint32_t Material = 1u << 2;
constexpr std::uint32_t RenderStates = 1u << 3;
constexpr std::uint32_t StageStates = 1u << 4;
constexpr std::uint32_t Samplers = 1u << 5;
constexpr std::uint32_t Textures = 1u << 6;
constexpr std::uint32_t Streams = 1u << 7;  // stream source, indices or FVF
constexpr std::uint32_t Viewport = 1u << 8;
constexpr std::uint32_t Targets = 1u << 9;
constexpr std::uint32_t PixelShader = 1u << 10;
constexpr std::uint32_t PsConstants = 1u << 11;
constexpr std::uint32_t All = 0xFFFu;
}  // namespace GfxDirty

class GfxDeviceCore : public GfxDevice {
public:
    using GfxDevice::SetRenderState;
    using GfxDevice::SetSamplerState;
    using GfxDevice::SetTextureStageState;

    ~GfxDeviceCore() override;

    // Completes and checks the parameters, lets the backend start, makes the back buffer and
    // the depth surface and sets the default states. Called once by the system.
    HResult Initialize(GfxPresentParameters* params);

    HResult TestCooperativeLevel() override;
    HResult Reset(GfxPresentParameters* params) override;
    HResult BeginScene() override;
    HResult EndScene() override;
    HResult Clear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil) override;
    HResult Present() override;
    HResult KeepNextPresentedPicture() override;
    HResult GetDeviceCaps(GfxCaps* caps) const override;
    const GfxPresentParameters& PresentParameters() const override { return m_params; }
    GfxStatistics Statistics() const override { return m_stats; }

    HResult SetTransform(GfxTransform which, const SPMatrix& matrix) override;
    HResult GetTransform(GfxTransform which, SPMatrix* matrix) const override;
    HResult SetRenderState(GfxRenderState state, std::uint32_t value) override;
    HResult GetRenderState(GfxRenderState state, std::uint32_t* value) const override;
    HResult SetTextureStageState(std::uint32_t stage, GfxStageState state, std::uint32_t value) override;
    HResult GetTextureStageState(std::uint32_t stage, GfxStageState state, std::uint32_t* value) const override;
    HResult SetSamplerState(std::uint32_t sampler, GfxSamplerState state, std::uint32_t value) override;
    HResult GetSamplerState(std::uint32_t sampler, GfxSamplerState state, std::uint32_t* value) const override;
    HResult SetMaterial(const GfxMaterial& material) override;
    HResult GetMaterial(GfxMaterial* material) const override;
    HResult SetLight(std::uint32_t index, const GfxLight& light) override;
    HResult GetLight(std::uint32_t index, GfxLight* light) const override;
    HResult LightEnable(std::uint32_t index, bool enable) override;
    HResult GetLightEnable(std::uint32_t index, bool* enable) const override;
    HResult SetViewport(const GfxViewport& viewport) override;
    HResult GetViewport(GfxViewport* viewport) const override;

    HResult SetFVF(std::uint32_t fvf) override;
    HResult GetFVF(std::uint32_t* fvf) const override;
    HResult CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                               std::shared_ptr<GfxVertexBuffer>* buffer) override;
    HResult CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxFormat format, GfxPool pool,
                              std::shared_ptr<GfxIndexBuffer>* buffer) override;
    HResult SetStreamSource(std::uint32_t stream, GfxVertexBuffer* buffer, std::uint32_t offset,
                            std::uint32_t stride) override;
    HResult SetIndices(GfxIndexBuffer* buffer) override;
    HResult DrawIndexedPrimitive(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t minIndex,
                                 std::uint32_t numVertices, std::uint32_t startIndex,
                                 std::uint32_t primitiveCount) override;
    HResult DrawPrimitiveUP(GfxPrimitive type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride) override;

    HResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                          GfxFormat format, GfxPool pool, std::shared_ptr<GfxTexture>* texture) override;
    HResult SetTexture(std::uint32_t stage, GfxTexture* texture) override;
    HResult GetRenderTarget(std::uint32_t index, std::shared_ptr<GfxSurface>* surface) override;
    HResult SetRenderTarget(std::uint32_t index, GfxSurface* surface) override;
    HResult GetDepthStencilSurface(std::shared_ptr<GfxSurface>* surface) override;
    HResult SetDepthStencilSurface(GfxSurface* surface) override;
    HResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                        GfxTextureFilter filter) override;

    HResult CreatePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                              std::string* errors) override;
    HResult SetPixelShader(GfxPixelShader* shader) override;
    HResult SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) override;

protected:
    enum class Cooperation { Operational, Lost, NotReset };

    GfxDeviceCore(std::shared_ptr<GfxResourceHome> home, const GfxCaps& caps);

    // --- What a backend provides ---------------------------------------------------------------
    // Starts the backend for the (completed) parameters; called once before anything else.
    virtual HResult BackendCreate(const GfxPresentParameters& params) = 0;
    // The device window's mode changes for the new parameters; the implicit surfaces are new.
    virtual HResult BackendReset(const GfxPresentParameters& params) = 0;
    virtual HResult MakeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                GfxFormat format, GfxPool pool, bool implicit,
                                std::shared_ptr<GfxTextureCore>* texture) = 0;
    virtual HResult MakeVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                                     std::shared_ptr<GfxVertexBufferCore>* buffer) = 0;
    virtual HResult MakeIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxPool pool,
                                    std::shared_ptr<GfxIndexBufferCore>* buffer) = 0;
    virtual HResult MakePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                                    std::string* errors) = 0;
    virtual void BackendClear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil) = 0;
    // With `keepPicture` the back buffer still holds the picture shown afterwards.
    virtual void BackendPresent(bool keepPicture) = 0;
    // Checked draws: the bound buffers hold every vertex and index the call reads. An indexed
    // draw's indices reach the stream's vertices firstVertex to firstVertex + vertexCount - 1.
    virtual void BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                                    std::uint32_t indexCount, std::uint32_t firstVertex,
                                    std::uint32_t vertexCount) = 0;
    virtual void BackendDrawUp(GfxPrimitive type, std::uint32_t vertexCount, const void* vertices,
                               std::uint32_t stride) = 0;
    virtual void BackendStretchRect(GfxSurfaceCore& source, const GfxRect& sourceRect, GfxSurfaceCore& dest,
                                    const GfxRect& destRect, GfxTextureFilter filter) = 0;
    // The client size of a device window.
    virtual bool BackendWindowSize(void* window, std::uint32_t* width, std::uint32_t* height) = 0;
    // Whether the backend can show the back-buffer format (beyond Direct3D's own rules).
    virtual bool BackendFormatSupported(GfxFormat display, GfxFormat backBuffer, bool windowed) { return true; }
    // A failure the recording device injects into a call; HR_OK lets the call go on.
    virtual HResult Injected(GfxCall call) { return HR_OK; }
    // Every call with its result, for the recording device.
    virtual void OnCall(const GfxCallRecord& record) {}

    // --- What a backend reads ------------------------------------------------------------------
    const GfxStateBlock& State() const { return m_state; }
    std::uint32_t TakeDirty() { return std::exchange(m_dirty, 0u); }
    GfxTexture* BoundTexture(std::uint32_t stage) const { return m_textures[stage].get(); }
    GfxVertexBuffer* BoundStream() const { return m_stream.get(); }
    std::uint32_t StreamOffset() const { return m_streamOffset; }
    std::uint32_t StreamStride() const { return m_streamStride; }
    GfxIndexBuffer* BoundIndices() const { return m_indices.get(); }
    GfxPixelShader* BoundPixelShader() const { return m_pixelShader.get(); }
    GfxSurfaceCore* CurrentRenderTarget() const { return AsSurface(m_renderTarget.get()); }
    GfxSurfaceCore* CurrentDepthStencil() const { return AsSurface(m_depthStencil.get()); }
    GfxTextureCore* BackBuffer() const { return m_backBuffer.get(); }
    GfxTextureCore* AutoDepth() const { return m_autoDepth.get(); }
    const std::shared_ptr<GfxResourceHome>& ResourceHome() const { return m_home; }
    // The recording device's simulated loss: Lost, then resettable.
    void SimulateLoss() { m_cooperation = Cooperation::Lost; }
    void SimulateResettable();

private:
    static GfxSurfaceCore* AsSurface(GfxSurface* surface) { return static_cast<GfxSurfaceCore*>(surface); }
    bool Owns(const GfxResource* resource) const { return resource != nullptr && resource->Home() == m_home.get(); }
    bool Drawing() const { return m_cooperation == Cooperation::Operational; }
    HResult Done(GfxCall call, HResult result, std::uint64_t a = 0, std::uint64_t b = 0, std::uint64_t c = 0,
                 std::uint64_t d = 0);
    HResult CompleteParameters(GfxPresentParameters* params);
    HResult MakeImplicitSurfaces(const GfxPresentParameters& params);
    void RestoreDefaultState();
    void ReleaseBindings();
    // The stream vertices the indices reach, base vertex added: false when one lies outside.
    bool IndicesInStream(std::int32_t baseVertex, std::uint32_t startIndex, std::uint32_t indexCount,
                         std::uint32_t* firstVertex, std::uint32_t* vertexCount) const;
    HResult CheckStretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                             GfxRect* sourceArea, GfxRect* destArea) const;

    std::shared_ptr<GfxResourceHome> m_home;
    GfxCaps m_caps;
    GfxStateBlock m_state;
    std::uint32_t m_dirty = GfxDirty::All;
    GfxPresentParameters m_params;
    std::shared_ptr<GfxTextureCore> m_backBuffer;
    std::shared_ptr<GfxTextureCore> m_autoDepth;
    std::shared_ptr<GfxSurface> m_renderTarget;
    std::shared_ptr<GfxSurface> m_depthStencil;
    std::array<std::shared_ptr<GfxTexture>, kGfxMaxTextureStages> m_textures;
    std::shared_ptr<GfxVertexBuffer> m_stream;
    std::uint32_t m_streamOffset = 0;
    std::uint32_t m_streamStride = 0;
    std::shared_ptr<GfxIndexBuffer> m_indices;
    std::shared_ptr<GfxPixelShader> m_pixelShader;
    GfxStatistics m_stats;
    bool m_inScene = false;
    bool m_keepPicture = false;  // asked for the next present
    Cooperation m_cooperation = Cooperation::Operational;
};

}  // namespace Platform
