// The graphics device: our stand-in for the Direct3D 9 object, device and resources, with the
// same operations, states, results and failures. Two backends fill it in, chosen at run time
// through GfxBackend: OpenGL 3.3 core (in the game window or offscreen) and the recording device
// of the tests.
//
// Conventions kept from Direct3D 9, whatever the backend:
// - matrices are SPMatrix in the D3DX layout (row vectors, p * World * View * Projection);
// - colours are A8R8G8B8 (bytes B, G, R, A in memory); surfaces are stored top row first;
// - clip depth runs 0..1; CullMode CCW culls triangles that are counter-clockwise on the screen
//   (y downward); pixel centres sit on integer coordinates, so a quad from -0.5 to W - 0.5
//   covers exactly W pixels;
// - every draw happens between BeginScene and EndScene; a lost device draws nothing and Present
//   reports HR_GFX_DEVICE_LOST; Reset needs every default-pool resource (and every reference to
//   the back buffer or the depth surface) to be released first and restores the default states;
// - Set* calls with the value already in force cost nothing; nothing reaches the backend until
//   a draw, a clear or a copy needs it.
// Resources are shared_ptr-owned; the device keeps a reference to what is bound to it, so a bound
// resource stays alive until it is unbound. A failed Lock returns null data and must not be used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/GfxResult.h"
#include "Platform/GfxTypes.h"
#include "Platform/Math.h"

namespace Platform {

class GfxResourceHome;

// ============================================================================================
// GfxResource: the base of everything a device makes.
// ============================================================================================
class GfxResource : public std::enable_shared_from_this<GfxResource> {
public:
    GfxResource() = default;
    GfxResource(const GfxResource&) = delete;
    GfxResource& operator=(const GfxResource&) = delete;
    virtual ~GfxResource() = default;

    virtual GfxPool Pool() const = 0;
    // Platform-internal: the device family the resource belongs to.
    virtual const GfxResourceHome* Home() const = 0;
};

// ============================================================================================
// GfxVertexBuffer and GfxIndexBuffer: byte arrays the device draws from.
// ============================================================================================
class GfxVertexBuffer : public GfxResource {
public:
    // Gives `size` bytes from `offset` to write (size 0: up to the end). With Discard on a
    // dynamic buffer the old contents are gone. On failure *data is null.
    virtual HResult Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) = 0;
    // Hands the written bytes to the device.
    virtual HResult Unlock() = 0;
    virtual std::uint32_t Length() const = 0;
    virtual std::uint32_t Usage() const = 0;
    virtual std::uint32_t Fvf() const = 0;
};

class GfxIndexBuffer : public GfxResource {
public:
    // As GfxVertexBuffer::Lock; indices are 16-bit.
    virtual HResult Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) = 0;
    virtual HResult Unlock() = 0;
    virtual std::uint32_t Length() const = 0;
    virtual std::uint32_t Usage() const = 0;
    virtual GfxFormat Format() const = 0;
};

// ============================================================================================
// GfxSurface: one level of a texture, the back buffer or the depth-stencil surface.
// ============================================================================================
class GfxSurface : public GfxResource {
public:
    virtual HResult GetDesc(GfxSurfaceDesc* desc) const = 0;
    // Gives the pixels of the rectangle (null: the whole surface), top row first. Render
    // targets are read back first. Depth surfaces cannot be locked.
    virtual HResult LockRect(GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags) = 0;
    virtual HResult UnlockRect() = 0;
};

// ============================================================================================
// GfxTexture: a 2D texture with its mip levels.
// ============================================================================================
class GfxTexture : public GfxResource {
public:
    virtual std::uint32_t LevelCount() const = 0;
    virtual HResult GetLevelDesc(std::uint32_t level, GfxSurfaceDesc* desc) const = 0;
    // The surface of a level; holding it keeps the texture alive.
    virtual HResult GetSurfaceLevel(std::uint32_t level, std::shared_ptr<GfxSurface>* surface) = 0;
    virtual HResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                             std::uint32_t flags) = 0;
    virtual HResult UnlockRect(std::uint32_t level) = 0;
};

// ============================================================================================
// GfxPixelShader: GLSL fragment code that takes the place of the texture stages.
// ============================================================================================
// The code defines `vec4 PixelMain()` and may read:
//   vec4 Diffuse, Specular          the interpolated vertex colours (lit when lighting is on)
//   vec2 TexCoord[4]                each stage's texture coordinates (TexCoordIndex applied)
//   sampler2D Sampler0 .. Sampler3  the textures of stages 0 to 3
//   vec4 PsConst[32]                the constants of SetPixelShaderConstantF
// Alpha test still applies to its result.
class GfxPixelShader : public GfxResource {};

// ============================================================================================
// GfxDevice: states, resources and drawing.
// ============================================================================================
class GfxDevice {
public:
    GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    virtual ~GfxDevice() = default;

    // --- Life ---------------------------------------------------------------------------------
    // HR_OK, HR_GFX_DEVICE_LOST (cannot be reset yet) or HR_GFX_DEVICE_NOT_RESET (Reset now).
    virtual HResult TestCooperativeLevel() = 0;
    // Makes the back buffer and depth surface again from the parameters (filled in where left
    // open) and restores every default state. Fails while default-pool resources live.
    virtual HResult Reset(GfxPresentParameters* params) = 0;
    virtual HResult BeginScene() = 0;
    virtual HResult EndScene() = 0;
    // Clears the viewport of the render target and/or the depth-stencil surface.
    virtual HResult Clear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil) = 0;
    // Shows the back buffer in the device window (scaled to its size); offscreen it only flushes.
    // It returns once the frame before is drawn, so no more than one frame waits to be drawn.
    // Afterwards the back buffer is undefined (the Discard swap effect) unless its picture was kept.
    virtual HResult Present() = 0;
    // The next Present keeps the picture it shows in the back buffer, for reading it back.
    virtual HResult KeepNextPresentedPicture() = 0;
    virtual HResult GetDeviceCaps(GfxCaps* caps) const = 0;
    virtual const GfxPresentParameters& PresentParameters() const = 0;
    virtual GfxStatistics Statistics() const = 0;

    // --- Fixed-function state -----------------------------------------------------------------
    virtual HResult SetTransform(GfxTransform which, const SPMatrix& matrix) = 0;
    virtual HResult GetTransform(GfxTransform which, SPMatrix* matrix) const = 0;
    virtual HResult SetRenderState(GfxRenderState state, std::uint32_t value) = 0;
    virtual HResult GetRenderState(GfxRenderState state, std::uint32_t* value) const = 0;
    virtual HResult SetTextureStageState(std::uint32_t stage, GfxStageState state, std::uint32_t value) = 0;
    virtual HResult GetTextureStageState(std::uint32_t stage, GfxStageState state, std::uint32_t* value) const = 0;
    virtual HResult SetSamplerState(std::uint32_t sampler, GfxSamplerState state, std::uint32_t value) = 0;
    virtual HResult GetSamplerState(std::uint32_t sampler, GfxSamplerState state, std::uint32_t* value) const = 0;
    virtual HResult SetMaterial(const GfxMaterial& material) = 0;
    virtual HResult GetMaterial(GfxMaterial* material) const = 0;
    // Point and directional lights, indices 0 to 29; spot lights are refused.
    virtual HResult SetLight(std::uint32_t index, const GfxLight& light) = 0;
    virtual HResult GetLight(std::uint32_t index, GfxLight* light) const = 0;
    virtual HResult LightEnable(std::uint32_t index, bool enable) = 0;
    virtual HResult GetLightEnable(std::uint32_t index, bool* enable) const = 0;
    virtual HResult SetViewport(const GfxViewport& viewport) = 0;
    virtual HResult GetViewport(GfxViewport* viewport) const = 0;

    // The state setters with enumerated values.
    template <class Value>
    HResult SetRenderState(GfxRenderState state, Value value)
    {
        return SetRenderState(state, static_cast<std::uint32_t>(value));
    }
    template <class Value>
    HResult SetTextureStageState(std::uint32_t stage, GfxStageState state, Value value)
    {
        return SetTextureStageState(stage, state, static_cast<std::uint32_t>(value));
    }
    template <class Value>
    HResult SetSamplerState(std::uint32_t sampler, GfxSamplerState state, Value value)
    {
        return SetSamplerState(sampler, state, static_cast<std::uint32_t>(value));
    }

    // --- Geometry -----------------------------------------------------------------------------
    virtual HResult SetFVF(std::uint32_t fvf) = 0;
    virtual HResult GetFVF(std::uint32_t* fvf) const = 0;
    virtual HResult CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                                       std::shared_ptr<GfxVertexBuffer>* buffer) = 0;
    virtual HResult CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxFormat format, GfxPool pool,
                                      std::shared_ptr<GfxIndexBuffer>* buffer) = 0;
    // Stream 0 only; null unbinds.
    virtual HResult SetStreamSource(std::uint32_t stream, GfxVertexBuffer* buffer, std::uint32_t offset,
                                    std::uint32_t stride) = 0;
    virtual HResult SetIndices(GfxIndexBuffer* buffer) = 0;
    // Draws from the bound buffers: vertex i of the stream is index + baseVertex. Indices that
    // reach past the stream are refused, so nothing past a buffer is ever read.
    virtual HResult DrawIndexedPrimitive(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t minIndex,
                                         std::uint32_t numVertices, std::uint32_t startIndex,
                                         std::uint32_t primitiveCount) = 0;
    // Draws vertices from user memory in the current FVF; afterwards stream 0 is unbound.
    virtual HResult DrawPrimitiveUP(GfxPrimitive type, std::uint32_t primitiveCount, const void* vertices,
                                    std::uint32_t stride) = 0;

    // --- Textures and targets -----------------------------------------------------------------
    // levels 0: a full chain. Render targets live in the default pool.
    virtual HResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                  std::uint32_t usage, GfxFormat format, GfxPool pool,
                                  std::shared_ptr<GfxTexture>* texture) = 0;
    virtual HResult SetTexture(std::uint32_t stage, GfxTexture* texture) = 0;
    virtual HResult GetRenderTarget(std::uint32_t index, std::shared_ptr<GfxSurface>* surface) = 0;
    // Target 0 only; also sets the viewport to the whole target.
    virtual HResult SetRenderTarget(std::uint32_t index, GfxSurface* surface) = 0;
    virtual HResult GetDepthStencilSurface(std::shared_ptr<GfxSurface>* surface) = 0;
    virtual HResult SetDepthStencilSurface(GfxSurface* surface) = 0;
    // Copies a rectangle (null: whole) of a colour surface into one of a render target.
    virtual HResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest,
                                const GfxRect* destRect, GfxTextureFilter filter) = 0;

    // --- Pixel shaders ------------------------------------------------------------------------
    // Compiles GLSL fragment code (see GfxPixelShader); on failure `errors` gets the log.
    virtual HResult CreatePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                                      std::string* errors) = 0;
    // Null goes back to the texture stages.
    virtual HResult SetPixelShader(GfxPixelShader* shader) = 0;
    virtual HResult SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count) = 0;
};

// ============================================================================================
// GfxSystem: the object that checks formats and makes devices.
// ============================================================================================
class GfxSystem {
public:
    GfxSystem() = default;
    GfxSystem(const GfxSystem&) = delete;
    GfxSystem& operator=(const GfxSystem&) = delete;
    virtual ~GfxSystem() = default;

    // HR_OK when a device can show `backBuffer` on a display of format `display`.
    virtual HResult CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed) = 0;
    virtual HResult GetDeviceCaps(GfxCaps* caps) = 0;
    virtual std::uint32_t GetAdapterModeCount(GfxFormat format) = 0;
    virtual HResult EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode) = 0;
    // Makes the device; `params` is completed where left open (sizes, desktop format).
    virtual HResult CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                                 std::unique_ptr<GfxDevice>* device) = 0;
};

// ============================================================================================
// GfxBackend: where graphics systems come from. OpenGL (Gfx/GL) unless a test installed the
// recording backend (Gfx/Recording).
// ============================================================================================
class GfxBackend {
public:
    virtual ~GfxBackend() = default;
    // A new system; null when no graphics are to be had.
    virtual std::unique_ptr<GfxSystem> CreateSystem() = 0;

    // The backend in use; OpenGL unless a test installed another.
    static GfxBackend& Current();
    // Installs a backend (nullptr restores OpenGL) and returns the one it replaced (nullptr:
    // OpenGL). The caller keeps it alive.
    static GfxBackend* Install(GfxBackend* backend);
};

// A new graphics system of the backend in use; null when no graphics are to be had.
std::unique_ptr<GfxSystem> GfxCreateSystem();

// Where a device tells what no result can: a program made for a state that did not build (its
// draws fall back to the general one). Without a sink nothing is told. Returns the sink replaced.
using GfxMessageSink = void (*)(const char* message);
GfxMessageSink GfxSetMessageSink(GfxMessageSink sink);

}  // namespace Platform
