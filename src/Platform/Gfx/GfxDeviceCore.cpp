/*
 * Implements the backend-neutral half of a Direct3D-style device: it checks arguments, keeps the
 * current state and bindings, and hands valid work to virtual-style Backend and Make calls.
 * Initialize completes the parameters, creates the backend, builds the implicit surfaces and sets
 * the defaults, so the calls that touch the back buffer depend on it. Setters compare the new
 * value with the stored one and mark a GfxDirty bit when it differs. Draws run between BeginScene
 * and EndScene, and Present comes outside that pair. A failed Reset leaves the device not reset
 * until a later one succeeds.
 */
#include "Platform/Gfx/GfxDeviceCore.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {
// Usage bits a vertex or index buffer may carry. The create calls mask with the complement, so a
// bit outside this set makes the request invalid instead of being ignored.
constexpr std::uint32_t kBufferUsages = GfxUsage::WriteOnly | GfxUsage::DoNotClip | GfxUsage::Dynamic;
// Usage bits an application may ask for on a texture. DepthStencil is absent, so CreateTexture
// refuses it, while MakeImplicitSurfaces can still use it because it calls MakeTexture directly.
constexpr std::uint32_t kTextureUsages = GfxUsage::RenderTarget | GfxUsage::Dynamic;

bool PoolValid(GfxPool pool) { return pool == GfxPool::Default || pool == GfxPool::Managed; }

// The enum arrives from the caller and may hold a value with no enumerator, so the number itself
// is range-checked: 0 and 7 are refused, 1 to 6 pass.
bool PrimitiveValid(GfxPrimitive type)
{
    const auto value = static_cast<std::uint32_t>(type);
    return value >= 1 && value <= 6;
}

bool IntervalValid(std::uint32_t interval)
{
    return interval == GfxPresentInterval::Default || interval == GfxPresentInterval::One ||
           interval == GfxPresentInterval::Immediate;
}

// The display format a full-screen back buffer is shown in.
GfxFormat DisplayFormatFor(GfxFormat backBuffer)
{
    // Formats with alpha map to the layout of the same depth without it, since a display mode
    // carries no alpha: A1R5G5B5 is shown as X1R5G5B5.
    switch (backBuffer) {
    case GfxFormat::A8R8G8B8:
    case GfxFormat::X8R8G8B8:
        return GfxFormat::X8R8G8B8;
    case GfxFormat::A1R5G5B5:
    case GfxFormat::X1R5G5B5:
        return GfxFormat::X1R5G5B5;
    case GfxFormat::R5G6B5:
        return GfxFormat::R5G6B5;
    // A format with no display counterpart gives Unknown, which CompleteParameters then passes to
    // the format pair checks instead of failing here.
    default:
        return GfxFormat::Unknown;
    }
}

// Bitwise comparison for plain state structs without an equality operator. It can call equal
// values different, as with 0.0f and -0.0f, which costs no more than a redundant dirty bit. T must
// be trivially copyable for the result to mean anything.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Measures the surface's own mip level, not the texture's top level: level 1 of a 256x128 texture
// gives {0, 0, 128, 64}.
GfxRect WholeRect(const GfxSurfaceCore& surface)
{
    const GfxTextureCore& texture = surface.Texture();
    return {0, 0, static_cast<std::int32_t>(texture.Width(surface.Level())),
            static_cast<std::int32_t>(texture.Height(surface.Level()))};
}

// Edges may touch the bounds, because right and bottom are exclusive. Empty and mirrored
// rectangles are refused by the strict tests: left 10 with right 10 fails, and so does left 20
// with right 10.
bool RectInside(const GfxRect& rect, const GfxRect& bounds)
{
    return rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
           rect.bottom <= bounds.bottom && rect.left < rect.right && rect.top < rect.bottom;
}
}  // namespace

// Stores the shared home and the caps without touching the backend. There is no back buffer until
// Initialize succeeds.
GfxDeviceCore::GfxDeviceCore(std::shared_ptr<GfxResourceHome> home, const GfxCaps& caps)
    : m_home(std::move(home)), m_caps(caps)
{
}

GfxDeviceCore::~GfxDeviceCore() = default;

// Common exit of the reporting methods: passes the call, its result and up to four arguments to
// OnCall, then returns the result unchanged so a caller can validate, report and return in one
// statement. The const getters bypass it.
HResult GfxDeviceCore::Done(GfxCall call, HResult result, std::uint64_t a, std::uint64_t b, std::uint64_t c,
                            std::uint64_t d)
{
    OnCall({call, result, {a, b, c, d}});
    return result;
}

// ------------------------------------------------------------------------------------------
// Life
// ------------------------------------------------------------------------------------------
HResult GfxDeviceCore::CompleteParameters(GfxPresentParameters* params)
{
    // Fills in defaults in place and validates the outcome. Fields already completed stay changed
    // when a later check fails, which is why Reset hands in a copy.
    if (params == nullptr)
        return HR_GFX_INVALID_CALL;
    if (params->multiSampleType != 0)
        return HR_GFX_NOT_AVAILABLE;
    // Zero back buffers means one. The test that follows sees the completed value, so 0 to 3 are
    // accepted and 4 is refused.
    if (params->backBufferCount == 0)
        params->backBufferCount = 1;
    if (params->backBufferCount > 3 || !IntervalValid(params->presentationInterval))
        return HR_GFX_INVALID_CALL;
    // A windowed device is checked against this fixed display format. The full-screen branch
    // replaces it with one derived from the back buffer.
    GfxFormat display = GfxFormat::X8R8G8B8;
    if (params->windowed) {
        if (params->backBufferFormat == GfxFormat::Unknown)
            params->backBufferFormat = GfxFormat::X8R8G8B8;
        // Each zero dimension is taken from the window separately. A request of 0x600 in a window
        // of 800x450 becomes 800x600, because the height was given.
        if (params->backBufferWidth == 0 || params->backBufferHeight == 0) {
            std::uint32_t width = 0, height = 0;
            if (params->deviceWindow == nullptr || !BackendWindowSize(params->deviceWindow, &width, &height))
                return HR_GFX_INVALID_CALL;
            if (params->backBufferWidth == 0)
                params->backBufferWidth = width;
            if (params->backBufferHeight == 0)
                params->backBufferHeight = height;
        }
    } else {
        // Full screen has no window to measure, so both dimensions must be stated.
        if (params->backBufferWidth == 0 || params->backBufferHeight == 0)
            return HR_GFX_INVALID_CALL;
        display = DisplayFormatFor(params->backBufferFormat);
    }
    // Two separate questions: whether the pair is legal at all, and whether this backend can
    // provide it. Both use the format after the windowed default has been filled in.
    if (!GfxDisplayFormatPairValid(display, params->backBufferFormat, params->windowed) ||
        !BackendFormatSupported(display, params->backBufferFormat, params->windowed))
        return HR_GFX_NOT_AVAILABLE;
    // The back buffer is created through MakeTexture like other textures, so the texture size
    // limits apply to it, including a size just read from the window.
    if (params->backBufferWidth > m_caps.maxTextureWidth || params->backBufferHeight > m_caps.maxTextureHeight)
        return HR_GFX_NOT_AVAILABLE;
    if (params->enableAutoDepthStencil && !GfxFormatIsDepth(params->autoDepthStencilFormat))
        return HR_GFX_INVALID_CALL;
    return HR_OK;
}

// Creates the back buffer and, when asked for, a depth surface of the same size. The parameters
// must have been through CompleteParameters, as sizes and formats are used as they stand.
HResult GfxDeviceCore::MakeImplicitSurfaces(const GfxPresentParameters& params)
{
    // Both surfaces are built in locals and moved into the members once both exist. If the depth
    // surface fails, the previous pair stays in place, and Reset's failure path relies on that.
    std::shared_ptr<GfxTextureCore> back;
    std::shared_ptr<GfxTextureCore> depth;
    HResult hr = MakeTexture(params.backBufferWidth, params.backBufferHeight, 1, GfxUsage::RenderTarget,
                             params.backBufferFormat, GfxPool::Default, true, &back);
    if (Succeeded(hr) && params.enableAutoDepthStencil)
        hr = MakeTexture(params.backBufferWidth, params.backBufferHeight, 1, GfxUsage::DepthStencil,
                         params.autoDepthStencilFormat, GfxPool::Default, true, &depth);
    if (Failed(hr))
        return hr;
    m_backBuffer = std::move(back);
    // Without an automatic depth surface this stores null, which also drops the one from before a
    // Reset.
    m_autoDepth = std::move(depth);
    return HR_OK;
}

// Drops the device's references to textures, buffers and shader without setting dirty bits.
// Callers must do that themselves; RestoreDefaultState and the failure path in Reset both set
// GfxDirty::All.
void GfxDeviceCore::ReleaseBindings()
{
    for (auto& texture : m_textures)
        texture.reset();
    m_stream.reset();
    m_streamOffset = 0;
    m_streamStride = 0;
    m_indices.reset();
    m_pixelShader.reset();
}

// Brings state, bindings and targets back to their starting values. m_backBuffer must already be
// set, because it is dereferenced for the render target and the viewport.
void GfxDeviceCore::RestoreDefaultState()
{
    ReleaseBindings();
    // The defaults depend on whether an automatic depth surface exists, so MakeImplicitSurfaces
    // has to run before this.
    m_state.SetDefaults(m_autoDepth != nullptr);
    m_renderTarget = m_backBuffer->Surface(0).Shared();
    m_depthStencil = m_autoDepth ? m_autoDepth->Surface(0).Shared() : nullptr;
    // Written after SetDefaults so that the back buffer's real size is what remains: an 800x600
    // buffer gives {0, 0, 800, 600, 0, 1}.
    m_state.viewport = {0, 0, m_backBuffer->Width(0), m_backBuffer->Height(0), 0.0f, 1.0f};
    m_inScene = false;
    m_dirty = GfxDirty::All;
}

// Each step runs only if the one before succeeded. The backend comes before the surfaces because
// they are made for it. The caller's structure is completed in place, so it may be partly filled
// in even when this fails.
HResult GfxDeviceCore::Initialize(GfxPresentParameters* params)
{
    HResult hr = CompleteParameters(params);
    if (Succeeded(hr))
        hr = BackendCreate(*params);
    if (Succeeded(hr))
        hr = MakeImplicitSurfaces(*params);
    if (Failed(hr))
        return hr;
    m_params = *params;
    RestoreDefaultState();
    return HR_OK;
}

// A lost or not reset device reports that condition first. Injected is consulted only when neither
// applies, so an injected result cannot hide the real one.
HResult GfxDeviceCore::TestCooperativeLevel()
{
    if (m_cooperation == Cooperation::Lost)
        return Done(GfxCall::TestCooperativeLevel, HR_GFX_DEVICE_LOST);
    if (m_cooperation == Cooperation::NotReset)
        return Done(GfxCall::TestCooperativeLevel, HR_GFX_DEVICE_NOT_RESET);
    return Done(GfxCall::TestCooperativeLevel, Injected(GfxCall::TestCooperativeLevel));
}

// Moves a lost device on to the state in which Reset is accepted. In the other states it does
// nothing, so an operational device is not disturbed.
void GfxDeviceCore::SimulateResettable()
{
    if (m_cooperation == Cooperation::Lost)
        m_cooperation = Cooperation::NotReset;
}

// Rebuilds the device with new parameters. A null argument or a lost device returns before
// anything is touched; beyond those checks the bindings are gone whatever the outcome, and a
// failure leaves the device in NotReset, from where Reset can be tried again.
HResult GfxDeviceCore::Reset(GfxPresentParameters* params)
{
    if (params == nullptr)
        return Done(GfxCall::Reset, HR_GFX_INVALID_CALL);
    if (m_cooperation == Cooperation::Lost)
        return Done(GfxCall::Reset, HR_GFX_DEVICE_LOST);
    m_inScene = false;
    // The device's own references go first; only the application's may keep Reset from working.
    ReleaseBindings();
    m_renderTarget.reset();
    m_depthStencil.reset();
    // Failure exit: puts the existing implicit surfaces back as targets so that later calls still
    // find a render target. Textures, streams, indices and shader stay unbound, and everything is
    // marked dirty to match.
    const auto fail = [this](HResult hr) {
        m_cooperation = Cooperation::NotReset;
        m_renderTarget = m_backBuffer->Surface(0).Shared();
        m_depthStencil = m_autoDepth ? m_autoDepth->Surface(0).Shared() : nullptr;
        m_dirty = GfxDirty::All;
        return Done(GfxCall::Reset, hr);
    };
    HResult hr = Injected(GfxCall::Reset);
    if (Failed(hr))
        return fail(hr);
    // A count of one means m_backBuffer or m_autoDepth is the sole owner. More means someone
    // outside still holds the surface. The test makes sense only after m_renderTarget and
    // m_depthStencil have been reset above.
    const bool implicitHeld = m_backBuffer.use_count() > 1 || (m_autoDepth && m_autoDepth.use_count() > 1);
    // One live default-pool resource is enough to refuse. This comes before BackendReset, so the
    // backend is not touched while the application still holds such resources.
    if (m_home->liveDefaultPool > 0 || implicitHeld)
        return fail(HR_GFX_INVALID_CALL);
    // Works on a copy, so the caller's structure is written only after every step has succeeded.
    GfxPresentParameters completed = *params;
    hr = CompleteParameters(&completed);
    if (Succeeded(hr))
        hr = BackendReset(completed);
    if (Succeeded(hr))
        hr = MakeImplicitSurfaces(completed);
    if (Failed(hr))
        return fail(hr);
    *params = completed;
    m_params = completed;
    RestoreDefaultState();
    // Set last, once surfaces and default state are in place. This is also the way out of
    // NotReset.
    m_cooperation = Cooperation::Operational;
    return Done(GfxCall::Reset, HR_OK, params->backBufferWidth, params->backBufferHeight,
                GfxCallArg(params->backBufferFormat), params->windowed);
}

// Scenes do not nest: a second BeginScene without EndScene is invalid and leaves the open scene
// open. An injected failure likewise leaves the flag unchanged.
HResult GfxDeviceCore::BeginScene()
{
    HResult hr = Injected(GfxCall::BeginScene);
    if (Succeeded(hr) && m_inScene)
        hr = HR_GFX_INVALID_CALL;
    if (Succeeded(hr))
        m_inScene = true;
    return Done(GfxCall::BeginScene, hr);
}

HResult GfxDeviceCore::EndScene()
{
    HResult hr = Injected(GfxCall::EndScene);
    if (Succeeded(hr) && !m_inScene)
        hr = HR_GFX_INVALID_CALL;
    if (Succeeded(hr))
        m_inScene = false;
    return Done(GfxCall::EndScene, hr);
}

// Checks run in sequence and the first failure is kept, because each one tests hr first. An open
// scene is not required.
HResult GfxDeviceCore::Clear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil)
{
    constexpr std::uint32_t known = GfxClear::Target | GfxClear::ZBuffer | GfxClear::Stencil;
    HResult hr = Injected(GfxCall::Clear);
    const GfxSurfaceCore* depth = CurrentDepthStencil();
    if (Succeeded(hr) && (flags == 0 || (flags & ~known) != 0))
        hr = HR_GFX_INVALID_CALL;
    // Must precede the stencil format test: it turns a missing depth surface into a failure, so
    // the next line never dereferences a null pointer.
    if (Succeeded(hr) && (flags & (GfxClear::ZBuffer | GfxClear::Stencil)) && depth == nullptr)
        hr = HR_GFX_INVALID_CALL;
    if (Succeeded(hr) && (flags & GfxClear::Stencil) && depth->Texture().Format() != GfxFormat::D24S8)
        hr = HR_GFX_INVALID_CALL;
    // The depth is checked even when only the colour target is cleared, so z must lie in 0 to 1
    // whatever the flags are.
    if (Succeeded(hr) && (z < 0.0f || z > 1.0f))
        hr = HR_GFX_INVALID_CALL;
    if (Succeeded(hr) && Drawing())
        BackendClear(flags, color, z, stencil);
    // The recorded arguments are integers, so z is stored in millionths: 0.5 becomes 500000.
    return Done(GfxCall::Clear, hr, flags, color, static_cast<std::uint64_t>(z * 1000000.0f), stencil);
}

// Refused inside an open scene, and reported as a lost device when Drawing() is false. The draw
// calls differ there: they return HR_OK and skip the work.
HResult GfxDeviceCore::Present()
{
    HResult hr = Injected(GfxCall::Present);
    if (Succeeded(hr) && m_inScene)
        hr = HR_GFX_INVALID_CALL;
    if (Succeeded(hr) && !Drawing())
        hr = HR_GFX_DEVICE_LOST;
    if (Succeeded(hr)) {
        // The keep request lasts for one presented picture: exchange passes the flag on and clears
        // it. A Present that fails earlier does not use it up, so it still applies to the next
        // successful one.
        BackendPresent(std::exchange(m_keepPicture, false));
        ++m_stats.presents;
    }
    return Done(GfxCall::Present, hr);
}

HResult GfxDeviceCore::KeepNextPresentedPicture()
{
    const HResult hr = Injected(GfxCall::KeepNextPresentedPicture);
    if (Succeeded(hr))
        m_keepPicture = true;
    return Done(GfxCall::KeepNextPresentedPicture, hr);
}

HResult GfxDeviceCore::GetDeviceCaps(GfxCaps* caps) const
{
    if (caps == nullptr)
        return HR_GFX_INVALID_CALL;
    *caps = m_caps;
    return HR_OK;
}

// ------------------------------------------------------------------------------------------
// Fixed-function state
// ------------------------------------------------------------------------------------------
HResult GfxDeviceCore::SetTransform(GfxTransform which, const SPMatrix& matrix)
{
    // Stays null for a value matching no case, which is how an unknown transform is recognised
    // after the switch.
    SPMatrix* target = nullptr;
    switch (which) {
    case GfxTransform::World:
        target = &m_state.world;
        break;
    case GfxTransform::View:
        target = &m_state.view;
        break;
    case GfxTransform::Projection:
        target = &m_state.projection;
        break;
    }
    if (target == nullptr)
        return Done(GfxCall::SetTransform, HR_GFX_INVALID_CALL, static_cast<std::uint32_t>(which));
    if (!SameBytes(*target, matrix)) {
        *target = matrix;
        m_dirty |= GfxDirty::Transforms;
    }
    return Done(GfxCall::SetTransform, HR_OK, static_cast<std::uint32_t>(which));
}

HResult GfxDeviceCore::GetTransform(GfxTransform which, SPMatrix* matrix) const
{
    if (matrix == nullptr)
        return HR_GFX_INVALID_CALL;
    switch (which) {
    case GfxTransform::World:
        *matrix = m_state.world;
        return HR_OK;
    case GfxTransform::View:
        *matrix = m_state.view;
        return HR_OK;
    case GfxTransform::Projection:
        *matrix = m_state.projection;
        return HR_OK;
    }
    return HR_GFX_INVALID_CALL;
}

// The enum value is used directly as the array index, so the range check protects the array.
// Writing the value already stored succeeds without marking anything dirty.
HResult GfxDeviceCore::SetRenderState(GfxRenderState state, std::uint32_t value)
{
    const auto index = static_cast<std::uint32_t>(state);
    if (index >= kGfxRenderStateCount)
        return Done(GfxCall::SetRenderState, HR_GFX_INVALID_CALL, index, value);
    if (m_state.renderStates[index] != value) {
        m_state.renderStates[index] = value;
        m_dirty |= GfxDirty::RenderStates;
    }
    return Done(GfxCall::SetRenderState, HR_OK, index, value);
}

// Returns the stored value, not something read from the backend. On failure *value is left
// untouched.
HResult GfxDeviceCore::GetRenderState(GfxRenderState state, std::uint32_t* value) const
{
    const auto index = static_cast<std::uint32_t>(state);
    if (value == nullptr || index >= kGfxRenderStateCount)
        return HR_GFX_INVALID_CALL;
    *value = m_state.renderStates[index];
    return HR_OK;
}

// Both subscripts are checked before the two-dimensional array is used. One dirty bit covers all
// stages, so a change in a single stage marks the whole group.
HResult GfxDeviceCore::SetTextureStageState(std::uint32_t stage, GfxStageState state, std::uint32_t value)
{
    const auto index = static_cast<std::uint32_t>(state);
    if (stage >= kGfxMaxTextureStages || index >= kGfxStageStateCount)
        return Done(GfxCall::SetTextureStageState, HR_GFX_INVALID_CALL, stage, index, value);
    if (m_state.stageStates[stage][index] != value) {
        m_state.stageStates[stage][index] = value;
        m_dirty |= GfxDirty::StageStates;
    }
    return Done(GfxCall::SetTextureStageState, HR_OK, stage, index, value);
}

HResult GfxDeviceCore::GetTextureStageState(std::uint32_t stage, GfxStageState state, std::uint32_t* value) const
{
    const auto index = static_cast<std::uint32_t>(state);
    if (value == nullptr || stage >= kGfxMaxTextureStages || index >= kGfxStageStateCount)
        return HR_GFX_INVALID_CALL;
    *value = m_state.stageStates[stage][index];
    return HR_OK;
}

// Follows the same pattern as the stage states, with a dirty bit of its own so that filter or
// address changes do not mark the stage states too.
HResult GfxDeviceCore::SetSamplerState(std::uint32_t sampler, GfxSamplerState state, std::uint32_t value)
{
    const auto index = static_cast<std::uint32_t>(state);
    if (sampler >= kGfxMaxTextureStages || index >= kGfxSamplerStateCount)
        return Done(GfxCall::SetSamplerState, HR_GFX_INVALID_CALL, sampler, index, value);
    if (m_state.samplerStates[sampler][index] != value) {
        m_state.samplerStates[sampler][index] = value;
        m_dirty |= GfxDirty::Samplers;
    }
    return Done(GfxCall::SetSamplerState, HR_OK, sampler, index, value);
}

HResult GfxDeviceCore::GetSamplerState(std::uint32_t sampler, GfxSamplerState state, std::uint32_t* value) const
{
    const auto index = static_cast<std::uint32_t>(state);
    if (value == nullptr || sampler >= kGfxMaxTextureStages || index >= kGfxSamplerStateCount)
        return HR_GFX_INVALID_CALL;
    *value = m_state.samplerStates[sampler][index];
    return HR_OK;
}

HResult GfxDeviceCore::SetMaterial(const GfxMaterial& material)
{
    if (!SameBytes(m_state.material, material)) {
        m_state.material = material;
        m_dirty |= GfxDirty::Material;
    }
    return Done(GfxCall::SetMaterial, HR_OK);
}

HResult GfxDeviceCore::GetMaterial(GfxMaterial* material) const
{
    if (material == nullptr)
        return HR_GFX_INVALID_CALL;
    *material = m_state.material;
    return HR_OK;
}

HResult GfxDeviceCore::SetLight(std::uint32_t index, const GfxLight& light)
{
    // Light types other than point and directional are refused. The range and attenuation tests
    // are written as >= 0, so a NaN fails them as well.
    const bool typeValid = light.type == GfxLightType::Point || light.type == GfxLightType::Directional;
    const bool valuesValid = light.range >= 0.0f && light.attenuation0 >= 0.0f && light.attenuation1 >= 0.0f &&
                             light.attenuation2 >= 0.0f;
    if (index >= kGfxMaxLights || !typeValid || !valuesValid)
        return Done(GfxCall::SetLight, HR_GFX_INVALID_CALL, index, static_cast<std::uint32_t>(light.type));
    if (!SameBytes(m_state.lights[index], light)) {
        m_state.lights[index] = light;
        // A change to a light that is off does not concern drawing yet. Nothing is lost by
        // skipping the dirty bit, because LightEnable sets it when the light is switched on.
        if (m_state.lightEnabled[index])
            m_dirty |= GfxDirty::Lights;
    }
    return Done(GfxCall::SetLight, HR_OK, index, static_cast<std::uint32_t>(light.type));
}

HResult GfxDeviceCore::GetLight(std::uint32_t index, GfxLight* light) const
{
    if (light == nullptr || index >= kGfxMaxLights)
        return HR_GFX_INVALID_CALL;
    *light = m_state.lights[index];
    return HR_OK;
}

HResult GfxDeviceCore::LightEnable(std::uint32_t index, bool enable)
{
    if (index >= kGfxMaxLights)
        return Done(GfxCall::LightEnable, HR_GFX_INVALID_CALL, index, enable);
    // Switching on a light that was never set is accepted; it then uses whatever m_state.lights
    // holds for that index.
    if (m_state.lightEnabled[index] != enable) {
        m_state.lightEnabled[index] = enable;
        m_dirty |= GfxDirty::Lights;
    }
    return Done(GfxCall::LightEnable, HR_OK, index, enable);
}

HResult GfxDeviceCore::GetLightEnable(std::uint32_t index, bool* enable) const
{
    if (enable == nullptr || index >= kGfxMaxLights)
        return HR_GFX_INVALID_CALL;
    *enable = m_state.lightEnabled[index];
    return HR_OK;
}

HResult GfxDeviceCore::SetViewport(const GfxViewport& viewport)
{
    // Summed in 64 bits so the edge cannot wrap: x = 4294967295 with width 1 gives 4294967296 and
    // is refused, where a 32-bit sum would be 0 and pass.
    const std::uint64_t right = static_cast<std::uint64_t>(viewport.x) + viewport.width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(viewport.y) + viewport.height;
    // Direct3D 9 takes a viewport reaching past the target (drawing is cut at the target's edge)
    // and a MaxZ above 1; one beyond the largest target there can be is refused.
    const bool valid = viewport.width > 0 && viewport.height > 0 && right <= m_caps.maxTextureWidth &&
                       bottom <= m_caps.maxTextureHeight && viewport.minZ >= 0.0f && viewport.minZ <= viewport.maxZ;
    if (!valid)
        return Done(GfxCall::SetViewport, HR_GFX_INVALID_CALL, viewport.x, viewport.y, viewport.width, viewport.height);
    if (!SameBytes(m_state.viewport, viewport)) {
        m_state.viewport = viewport;
        m_dirty |= GfxDirty::Viewport;
    }
    return Done(GfxCall::SetViewport, HR_OK, viewport.x, viewport.y, viewport.width, viewport.height);
}

HResult GfxDeviceCore::GetViewport(GfxViewport* viewport) const
{
    if (viewport == nullptr)
        return HR_GFX_INVALID_CALL;
    *viewport = m_state.viewport;
    return HR_OK;
}

// ------------------------------------------------------------------------------------------
// Geometry
// ------------------------------------------------------------------------------------------
HResult GfxDeviceCore::SetFVF(std::uint32_t fvf)
{
    // A stride of zero marks a vertex format that cannot be used, so it is refused here and the
    // current format stays.
    if (GfxFvfStride(fvf) == 0)
        return Done(GfxCall::SetFVF, HR_GFX_INVALID_CALL, fvf);
    if (m_state.fvf != fvf) {
        m_state.fvf = fvf;
        // The vertex format shares the Streams bit with the vertex and index buffers, so changing
        // one of them marks the whole vertex setup.
        m_dirty |= GfxDirty::Streams;
    }
    return Done(GfxCall::SetFVF, HR_OK, fvf);
}

HResult GfxDeviceCore::GetFVF(std::uint32_t* fvf) const
{
    if (fvf == nullptr)
        return HR_GFX_INVALID_CALL;
    *fvf = m_state.fvf;
    return HR_OK;
}

HResult GfxDeviceCore::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                                          std::shared_ptr<GfxVertexBuffer>* buffer)
{
    if (buffer == nullptr)
        return Done(GfxCall::CreateVertexBuffer, HR_GFX_INVALID_CALL, length, usage, fvf);
    // The output is cleared before validation, so the caller holds null after any failure past
    // this point, not an older buffer.
    buffer->reset();
    const std::uint32_t stride = GfxFvfStride(fvf);
    // A dynamic buffer may not be managed. An fvf of 0 is allowed and skips the size test;
    // otherwise the buffer must hold at least one vertex, so with a stride of 32 a length of 31 is
    // refused and 32 passes.
    const bool valid = length > 0 && (usage & ~kBufferUsages) == 0 && PoolValid(pool) &&
                       !((usage & GfxUsage::Dynamic) && pool == GfxPool::Managed) &&
                       (fvf == 0 || (stride != 0 && length >= stride));
    // Invalid arguments win over an injected result, and Injected is not consulted for them.
    HResult hr = valid ? Injected(GfxCall::CreateVertexBuffer) : HR_GFX_INVALID_CALL;
    std::shared_ptr<GfxVertexBufferCore> made;
    if (Succeeded(hr))
        hr = MakeVertexBuffer(length, usage, fvf, pool, &made);
    if (Succeeded(hr) && made->Length() != length)
        hr = HR_OUT_OF_MEMORY;  // its bytes could not be had
    if (Succeeded(hr))
        *buffer = std::move(made);
    return Done(GfxCall::CreateVertexBuffer, hr, length, usage, fvf, static_cast<std::uint32_t>(pool));
}

HResult GfxDeviceCore::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxFormat format, GfxPool pool,
                                         std::shared_ptr<GfxIndexBuffer>* buffer)
{
    if (buffer == nullptr)
        return Done(GfxCall::CreateIndexBuffer, HR_GFX_INVALID_CALL, length, usage, GfxCallArg(format));
    buffer->reset();
    // Only 16-bit indices are supported, hence the minimum of two bytes for a single index.
    const bool valid = length >= 2 && format == GfxFormat::Index16 && (usage & ~kBufferUsages) == 0 &&
                       PoolValid(pool) && !((usage & GfxUsage::Dynamic) && pool == GfxPool::Managed);
    HResult hr = valid ? Injected(GfxCall::CreateIndexBuffer) : HR_GFX_INVALID_CALL;
    std::shared_ptr<GfxIndexBufferCore> made;
    if (Succeeded(hr))
        hr = MakeIndexBuffer(length, usage, pool, &made);
    if (Succeeded(hr) && made->Length() != length)
        hr = HR_OUT_OF_MEMORY;  // its bytes could not be had
    if (Succeeded(hr))
        *buffer = std::move(made);
    return Done(GfxCall::CreateIndexBuffer, hr, length, usage, GfxCallArg(format), static_cast<std::uint32_t>(pool));
}

HResult GfxDeviceCore::SetStreamSource(std::uint32_t stream, GfxVertexBuffer* buffer, std::uint32_t offset,
                                       std::uint32_t stride)
{
    // Only stream 0 exists. The offset must lie below the buffer's length, which keeps the
    // subtraction in IndicesInStream from wrapping.
    const bool valid = stream == 0 &&
                       (buffer == nullptr || (Owns(buffer) && stride > 0 && offset < buffer->Length()));
    if (!valid)
        return Done(GfxCall::SetStreamSource, HR_GFX_INVALID_CALL, stream, GfxCallArg(buffer), offset, stride);
    // Unbinding normalises offset and stride to zero, so a second unbind with other numbers
    // compares equal and marks nothing dirty.
    if (buffer == nullptr) {
        offset = 0;
        stride = 0;
    }
    if (m_stream.get() != buffer || m_streamOffset != offset || m_streamStride != stride) {
        // The caller passes a plain pointer, so shared ownership is obtained from the object
        // itself. The device then keeps the buffer alive while it is bound.
        m_stream = buffer ? std::static_pointer_cast<GfxVertexBuffer>(buffer->shared_from_this()) : nullptr;
        m_streamOffset = offset;
        m_streamStride = stride;
        m_dirty |= GfxDirty::Streams;
    }
    return Done(GfxCall::SetStreamSource, HR_OK, stream, GfxCallArg(buffer), offset, stride);
}

HResult GfxDeviceCore::SetIndices(GfxIndexBuffer* buffer)
{
    // Null is accepted and unbinds the index buffer; a buffer that Owns rejects leaves the current
    // binding alone.
    if (buffer != nullptr && !Owns(buffer))
        return Done(GfxCall::SetIndices, HR_GFX_INVALID_CALL, GfxCallArg(buffer));
    if (m_indices.get() != buffer) {
        m_indices = buffer ? std::static_pointer_cast<GfxIndexBuffer>(buffer->shared_from_this()) : nullptr;
        m_dirty |= GfxDirty::Streams;
    }
    return Done(GfxCall::SetIndices, HR_OK, GfxCallArg(buffer));
}

// Finds the vertex range a draw really touches by scanning its indices, and returns false if any
// falls outside the stream. Needs both buffers bound, a nonzero stride, a nonzero indexCount and
// an index range already checked against the buffer; DrawIndexedPrimitive ensures all four.
bool GfxDeviceCore::IndicesInStream(std::int32_t baseVertex, std::uint32_t startIndex, std::uint32_t indexCount,
                                    std::uint32_t* firstVertex, std::uint32_t* vertexCount) const
{
    const auto& stream = static_cast<const GfxVertexBufferCore&>(*m_stream);
    const auto& indices = static_cast<const GfxIndexBufferCore&>(*m_indices);
    // Whole vertices after the offset; a partial one at the end does not count. With length 1000,
    // offset 40 and stride 32 this is 960 / 32 = 30.
    const std::int64_t streamVertices = (stream.Length() - m_streamOffset) / m_streamStride;
    const auto* read = reinterpret_cast<const std::uint16_t*>(indices.Data()) + startIndex;
    const auto [low, high] = std::minmax_element(read, read + indexCount);
    // Computed in 64 bits because baseVertex may be negative. With baseVertex -2 and indices from
    // 2 to 5, first is 0, last is 3 and the count is 4; an index of 1 would give -1 and fail.
    const std::int64_t first = baseVertex + static_cast<std::int64_t>(*low);
    const std::int64_t last = baseVertex + static_cast<std::int64_t>(*high);
    if (first < 0 || last >= streamVertices)
        return false;
    *firstVertex = static_cast<std::uint32_t>(first);
    *vertexCount = static_cast<std::uint32_t>(last - first + 1);
    return true;
}

HResult GfxDeviceCore::DrawIndexedPrimitive(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t minIndex,
                                            std::uint32_t numVertices, std::uint32_t startIndex,
                                            std::uint32_t primitiveCount)
{
    // Captures by reference and reports the same arguments on each return path. baseVertex goes
    // through uint32, so -1 is recorded as 4294967295.
    const auto done = [&](HResult hr) {
        return Done(GfxCall::DrawIndexedPrimitive, hr, static_cast<std::uint32_t>(type), startIndex, primitiveCount,
                    static_cast<std::uint32_t>(baseVertex));
    };
    HResult hr = Injected(GfxCall::DrawIndexedPrimitive);
    if (Failed(hr))
        return done(hr);
    // The stream's stride may exceed the size the vertex format needs, leaving unused bytes
    // between vertices, but may not be smaller. As vertexStride is nonzero here, the stream stride
    // is nonzero too and can be divided by.
    const std::uint32_t vertexStride = GfxFvfStride(m_state.fvf);
    if (!m_inScene || !PrimitiveValid(type) || vertexStride == 0 || !m_stream || !m_indices ||
        m_streamStride < vertexStride)
        return done(HR_GFX_INVALID_CALL);
    // Reading a buffer that is still being written would give unfinished data, so both must be
    // unlocked. The null tests above have to come first.
    if (static_cast<GfxVertexBufferCore&>(*m_stream).IsLocked() ||
        static_cast<GfxIndexBufferCore&>(*m_indices).IsLocked())
        return done(HR_GFX_INVALID_CALL);
    const std::uint32_t indexCount = GfxPrimitiveVertexCount(type, primitiveCount);
    // Nothing to draw, or Drawing() being false, counts as success. The index contents are not
    // examined in that case, so a bad index range goes unreported.
    if (indexCount == 0 || !Drawing())
        return done(HR_OK);
    std::uint32_t firstVertex = 0, vertexCount = 0;
    // The range is tested before the indices are read, and || keeps that order. A 12-byte buffer
    // holds 6 indices: start 3 with count 3 fits, start 4 with count 3 does not. The 64-bit sum
    // cannot wrap.
    if (static_cast<std::uint64_t>(startIndex) + indexCount > m_indices->Length() / 2 ||
        !IndicesInStream(baseVertex, startIndex, indexCount, &firstVertex, &vertexCount))
        return done(HR_GFX_INVALID_CALL);
    // The vertex range passed on comes from the indices themselves, not from minIndex and
    // numVertices.
    BackendDrawIndexed(type, baseVertex, startIndex, indexCount, firstVertex, vertexCount);
    ++m_stats.drawCalls;
    m_stats.primitives += primitiveCount;
    return done(HR_OK);
}

// Draws from caller memory without a bound buffer. The size of that memory is unknown here, so the
// caller must supply vertexCount times stride readable bytes.
HResult GfxDeviceCore::DrawPrimitiveUP(GfxPrimitive type, std::uint32_t primitiveCount, const void* vertices,
                                       std::uint32_t stride)
{
    const auto done = [&](HResult hr) {
        return Done(GfxCall::DrawPrimitiveUP, hr, static_cast<std::uint32_t>(type), primitiveCount, GfxCallArg(vertices),
                    stride);
    };
    HResult hr = Injected(GfxCall::DrawPrimitiveUP);
    if (Failed(hr))
        return done(hr);
    const std::uint32_t vertexStride = GfxFvfStride(m_state.fvf);
    if (!m_inScene || !PrimitiveValid(type) || vertexStride == 0 || vertices == nullptr || stride < vertexStride)
        return done(HR_GFX_INVALID_CALL);
    const std::uint32_t vertexCount = GfxPrimitiveVertexCount(type, primitiveCount);
    // With no vertices or with Drawing() false the call still succeeds, and stream 0 is still
    // unbound below, so the resulting state does not depend on whether anything was drawn.
    if (vertexCount > 0 && Drawing()) {
        BackendDrawUp(type, vertexCount, vertices, stride);
        ++m_stats.drawCalls;
        m_stats.primitives += primitiveCount;
    }
    // As with Direct3D, drawing from user memory leaves stream 0 unbound.
    if (m_stream) {
        m_stream.reset();
        m_streamOffset = 0;
        m_streamStride = 0;
    }
    // Set even if no stream was bound, so the vertex setup counts as changed after every accepted
    // call. The index buffer stays bound.
    m_dirty |= GfxDirty::Streams;
    return done(HR_OK);
}

// ------------------------------------------------------------------------------------------
// Textures and targets
// ------------------------------------------------------------------------------------------
HResult GfxDeviceCore::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                     std::uint32_t usage, GfxFormat format, GfxPool pool,
                                     std::shared_ptr<GfxTexture>* texture)
{
    // Packs both dimensions into one argument: width in the upper 32 bits, height in the lower.
    // Since levels is captured by reference, a request for 0 levels is reported with the full
    // count once that has been filled in.
    const auto done = [&](HResult hr) {
        return Done(GfxCall::CreateTexture, hr, (static_cast<std::uint64_t>(width) << 32) | height, levels, usage,
                    GfxCallArg(format));
    };
    if (texture == nullptr)
        return done(HR_GFX_INVALID_CALL);
    texture->reset();
    const bool target = (usage & GfxUsage::RenderTarget) != 0;
    const bool compressed = GfxFormatIsCompressed(format);
    const std::uint32_t fullChain = GfxFullMipCount(width, height);
    // Zero asks for the full mip chain, so 256x128 becomes 9 levels, down to 1x1. More levels than
    // that are refused below.
    if (levels == 0)
        levels = fullChain;
    // Render targets must be in the default pool and uncompressed, and dynamic textures must be in
    // the default pool. Compressed sizes must be multiples of 4, the edge of a block: 64x64
    // passes, 66x64 does not.
    const bool valid = width > 0 && height > 0 && width <= m_caps.maxTextureWidth &&
                       height <= m_caps.maxTextureHeight && (usage & ~kTextureUsages) == 0 &&
                       GfxFormatIsTexture(format) && PoolValid(pool) && levels <= fullChain &&
                       !(target && (pool != GfxPool::Default || compressed)) &&
                       !((usage & GfxUsage::Dynamic) && pool != GfxPool::Default) &&
                       !(compressed && (width % 4 != 0 || height % 4 != 0));
    if (!valid)
        return done(HR_GFX_INVALID_CALL);
    HResult hr = Injected(GfxCall::CreateTexture);
    std::shared_ptr<GfxTextureCore> made;
    // The false marks the texture as not implicit, unlike the back buffer and automatic depth
    // surface, which are made with true.
    if (Succeeded(hr))
        hr = MakeTexture(width, height, levels, usage, format, pool, false, &made);
    if (Succeeded(hr))
        *texture = std::move(made);
    return done(hr);
}

HResult GfxDeviceCore::SetTexture(std::uint32_t stage, GfxTexture* texture)
{
    // Null is valid and clears the stage. The stage is tested first, so the array below is not
    // indexed out of range.
    if (stage >= kGfxMaxTextureStages || (texture != nullptr && !Owns(texture)))
        return Done(GfxCall::SetTexture, HR_GFX_INVALID_CALL, stage, GfxCallArg(texture));
    if (m_textures[stage].get() != texture) {
        m_textures[stage] = texture ? std::static_pointer_cast<GfxTexture>(texture->shared_from_this()) : nullptr;
        m_dirty |= GfxDirty::Textures;
    }
    return Done(GfxCall::SetTexture, HR_OK, stage, GfxCallArg(texture));
}

HResult GfxDeviceCore::GetRenderTarget(std::uint32_t index, std::shared_ptr<GfxSurface>* surface)
{
    // There is a single render target, at index 0. The surface handed out shares ownership, and
    // holding on to the back buffer this way makes a later Reset fail.
    if (surface == nullptr || index != 0)
        return Done(GfxCall::GetRenderTarget, HR_GFX_INVALID_CALL, index);
    *surface = m_renderTarget;
    return Done(GfxCall::GetRenderTarget, HR_OK, index, GfxCallArg(surface->get()));
}

HResult GfxDeviceCore::SetRenderTarget(std::uint32_t index, GfxSurface* surface)
{
    // Unlike the depth surface, the render target cannot be unbound, so null is refused. || keeps
    // AsSurface from being reached for a null or foreign surface.
    if (index != 0 || surface == nullptr || !Owns(surface) || !AsSurface(surface)->Texture().IsRenderTarget())
        return Done(GfxCall::SetRenderTarget, HR_GFX_INVALID_CALL, index, GfxCallArg(surface));
    GfxSurfaceCore& target = *AsSurface(surface);
    if (m_renderTarget.get() != surface) {
        m_renderTarget = target.Shared();
        m_dirty |= GfxDirty::Targets;
    }
    // Setting a target resets the viewport to its full size, even when the same target is set
    // again. An application that wants a smaller viewport must set it afterwards. The size is that
    // of the chosen level.
    const GfxViewport whole{0, 0, target.Texture().Width(target.Level()), target.Texture().Height(target.Level()),
                            0.0f, 1.0f};
    if (!SameBytes(m_state.viewport, whole)) {
        m_state.viewport = whole;
        m_dirty |= GfxDirty::Viewport;
    }
    return Done(GfxCall::SetRenderTarget, HR_OK, index, GfxCallArg(surface));
}

HResult GfxDeviceCore::GetDepthStencilSurface(std::shared_ptr<GfxSurface>* surface)
{
    if (surface == nullptr)
        return Done(GfxCall::GetDepthStencilSurface, HR_GFX_INVALID_CALL);
    *surface = m_depthStencil;
    // Having no depth surface is reported as not found, and the caller's pointer is set to null in
    // that case.
    return Done(GfxCall::GetDepthStencilSurface, m_depthStencil ? HR_OK : HR_GFX_NOT_FOUND, GfxCallArg(surface->get()));
}

HResult GfxDeviceCore::SetDepthStencilSurface(GfxSurface* surface)
{
    // Null is allowed and removes the depth surface; Clear then refuses the depth and stencil
    // flags.
    if (surface != nullptr && (!Owns(surface) || !AsSurface(surface)->Texture().IsDepth()))
        return Done(GfxCall::SetDepthStencilSurface, HR_GFX_INVALID_CALL, GfxCallArg(surface));
    if (m_depthStencil.get() != surface) {
        m_depthStencil = surface ? AsSurface(surface)->Shared() : nullptr;
        m_dirty |= GfxDirty::Targets;
    }
    return Done(GfxCall::SetDepthStencilSurface, HR_OK, GfxCallArg(surface));
}

// Validates a copy and works out both rectangles. The areas are written only after the surface
// checks have passed, so a caller may use them only on success.
HResult GfxDeviceCore::CheckStretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest,
                                        const GfxRect* destRect, GfxRect* sourceArea, GfxRect* destArea) const
{
    if (!Owns(source) || !Owns(dest) || source == dest)
        return HR_GFX_INVALID_CALL;
    const GfxSurfaceCore& from = *AsSurface(source);
    const GfxSurfaceCore& to = *AsSurface(dest);
    const GfxTextureCore& fromTexture = from.Texture();
    const GfxTextureCore& toTexture = to.Texture();
    // The source may be a plain texture but not depth or compressed, while the destination must be
    // a render target. A lock on any level of either texture blocks the copy, not just one on the
    // level involved.
    if (fromTexture.IsDepth() || GfxFormatIsCompressed(fromTexture.Format()) || !toTexture.IsRenderTarget() ||
        fromTexture.AnyLevelLocked() || toTexture.AnyLevelLocked())
        return HR_GFX_INVALID_CALL;
    *sourceArea = sourceRect ? *sourceRect : WholeRect(from);
    *destArea = destRect ? *destRect : WholeRect(to);
    // Rectangles reaching outside their surface are refused, not clipped. Their sizes may differ,
    // since the copy can scale.
    if (!RectInside(*sourceArea, WholeRect(from)) || !RectInside(*destArea, WholeRect(to)))
        return HR_GFX_INVALID_CALL;
    return HR_OK;
}

HResult GfxDeviceCore::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest,
                                   const GfxRect* destRect, GfxTextureFilter filter)
{
    // Left unset until CheckStretchRect succeeds. The backend call is behind the same hr test, so
    // they are not read before that.
    GfxRect sourceArea, destArea;
    HResult hr = Injected(GfxCall::StretchRect);
    if (Succeeded(hr))
        hr = CheckStretchRect(source, sourceRect, dest, destRect, &sourceArea, &destArea);
    if (Succeeded(hr) && Drawing())
        BackendStretchRect(*AsSurface(source), sourceArea, *AsSurface(dest), destArea, filter);
    return Done(GfxCall::StretchRect, hr, GfxCallArg(source), GfxCallArg(dest), static_cast<std::uint32_t>(filter));
}

// ------------------------------------------------------------------------------------------
// Pixel shaders
// ------------------------------------------------------------------------------------------
HResult GfxDeviceCore::CreatePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                                         std::string* errors)
{
    // This exit leaves *shader as it was; on the paths after it the pointer is cleared before
    // anything can fail.
    if (shader == nullptr || code.empty())
        return Done(GfxCall::CreatePixelShader, HR_GFX_INVALID_CALL);
    shader->reset();
    // On an injected failure no compilation takes place, so the error text comes from the result
    // table and the caller still gets a message. errors may be null here.
    HResult hr = Injected(GfxCall::CreatePixelShader);
    if (Failed(hr) && errors)
        *errors = GfxResults().Find(hr).description;
    if (Succeeded(hr))
        hr = MakePixelShader(code, shader, errors);
    return Done(GfxCall::CreatePixelShader, hr, code.size());
}

HResult GfxDeviceCore::SetPixelShader(GfxPixelShader* shader)
{
    // Null is accepted and unbinds the current shader. A shader that Owns rejects leaves the
    // binding unchanged.
    if (shader != nullptr && !Owns(shader))
        return Done(GfxCall::SetPixelShader, HR_GFX_INVALID_CALL, GfxCallArg(shader));
    if (m_pixelShader.get() != shader) {
        m_pixelShader = shader ? std::static_pointer_cast<GfxPixelShader>(shader->shared_from_this()) : nullptr;
        m_dirty |= GfxDirty::PixelShader;
    }
    return Done(GfxCall::SetPixelShader, HR_OK, GfxCallArg(shader));
}

HResult GfxDeviceCore::SetPixelShaderConstantF(std::uint32_t start, const float* values, std::uint32_t count)
{
    // The count is compared with the room left after start, as start + count could wrap. start is
    // tested first, so the subtraction cannot go below zero. A count of 0 passes and changes
    // nothing.
    if (values == nullptr || start >= kGfxMaxPixelShaderConstants || count > kGfxMaxPixelShaderConstants - start)
        return Done(GfxCall::SetPixelShaderConstantF, HR_GFX_INVALID_CALL, start, count);
    // Each constant is four floats: start 2 with count 3 covers floats 8 to 19, which is 48 bytes.
    // Constants outside that range keep their values.
    float* target = m_state.pixelShaderConstants.data() + start * 4;
    if (std::memcmp(target, values, count * 4 * sizeof(float)) != 0) {
        std::memcpy(target, values, count * 4 * sizeof(float));
        m_dirty |= GfxDirty::PsConstants;
    }
    return Done(GfxCall::SetPixelShaderConstantF, HR_OK, start, count);
}

}  // namespace Platform
