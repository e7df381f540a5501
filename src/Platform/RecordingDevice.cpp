/*
 * Implements a graphics backend that draws nothing: buffers, textures, shaders, devices and a
 * system that report to one shared GfxRecorder. Where a call can be made to fail, Take is asked
 * for the scripted result first and Record then logs the outcome; draws go to a separate list
 * through RecordDraw, with a snapshot of the bound state. RecordingSystem answers caps, format and
 * mode queries from the recorder's settings and creates devices. A device attaches itself on
 * construction and detaches on destruction, because the recorder holds plain pointers to devices
 * while devices and resources share ownership of the recorder.
 */
#include "Platform/RecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {
// What a discarded dynamic buffer holds: whoever reads old contents after a discard sees this.
constexpr std::uint8_t kDiscardedByte = 0xCD;

// Serves vertex and index buffers alike: the constructor passes everything after the recorder on
// to the chosen base.
template <class Base>
class RecordingBuffer final : public Base {
public:
    template <class... Args>
    RecordingBuffer(std::shared_ptr<GfxRecorder> recorder, Args&&... args)
        : Base(std::forward<Args>(args)...), m_recorder(std::move(recorder))
    {
    }

protected:
    // Take runs before Record so that the log holds the result the caller gets, failure included.
    // The object's address identifies the buffer in the record.
    HResult OnLock() override
    {
        const HResult hr = m_recorder->Take(GfxCall::LockBuffer);
        m_recorder->Record({GfxCall::LockBuffer, hr, {reinterpret_cast<std::uintptr_t>(this), 0, 0, 0}});
        return hr;
    }
    void OnDiscard(std::uint8_t* data, std::uint32_t length) override { std::memset(data, kDiscardedByte, length); }
    // Take is not consulted here, so a failure scripted for UnlockBuffer has no effect on this
    // path and the record says HR_OK.
    void OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard) override
    {
        m_recorder->Record({GfxCall::UnlockBuffer, HR_OK, {reinterpret_cast<std::uintptr_t>(this), offset, size, discard}});
    }

private:
    std::shared_ptr<GfxRecorder> m_recorder;
};

class RecordingTexture final : public GfxTextureCore {
public:
    RecordingTexture(std::shared_ptr<GfxRecorder> recorder, std::shared_ptr<GfxResourceHome> home, std::uint32_t width,
                     std::uint32_t height, std::uint32_t levels, std::uint32_t usage, GfxFormat format, GfxPool pool,
                     bool implicit)
        : GfxTextureCore(std::move(home), width, height, levels, usage, format, pool, implicit),
          m_recorder(std::move(recorder))
    {
    }

protected:
    // Works as the buffer lock does, under LockRect; the record names the texture but not the
    // level.
    HResult OnLock() override
    {
        const HResult hr = m_recorder->Take(GfxCall::LockRect);
        m_recorder->Record({GfxCall::LockRect, hr, {reinterpret_cast<std::uintptr_t>(this), 0, 0, 0}});
        return hr;
    }
    // An upload is logged as UnlockRect with its level only; the rectangle is dropped, so a test
    // cannot read it back from the record.
    void OnUpload(std::uint32_t level, const GfxRect& rect) override
    {
        m_recorder->Record({GfxCall::UnlockRect, HR_OK, {reinterpret_cast<std::uintptr_t>(this), level, 0, 0}});
    }

private:
    std::shared_ptr<GfxRecorder> m_recorder;
};

// Keeps no shader code, only a share of the resource home, which therefore lives at least as long
// as the shader.
class RecordingPixelShader final : public GfxPixelShader {
public:
    explicit RecordingPixelShader(std::shared_ptr<GfxResourceHome> home) : m_home(std::move(home)) {}
    GfxPool Pool() const override { return GfxPool::Managed; }
    const GfxResourceHome* Home() const override { return m_home.get(); }

private:
    std::shared_ptr<GfxResourceHome> m_home;
};

std::uint64_t Arg(GfxFormat format) { return static_cast<std::uint64_t>(format); }
}  // namespace

// ============================================================================================
// GfxRecorder
// ============================================================================================
GfxRecorder::GfxRecorder()
{
    m_caps.devCaps = GfxDevCaps::HwTransformAndLight;
    m_caps.pixelShaderVersion = GfxPixelShaderVersion(2, 0);
    m_caps.maxTextureWidth = 4096;
    m_caps.maxTextureHeight = 4096;
    m_caps.maxActiveLights = kGfxMaxLights;
    m_caps.maxTextureBlendStages = kGfxMaxTextureStages;
    m_caps.maxSimultaneousTextures = kGfxMaxTextureStages;
    // Gives 4 sizes x 2 refresh rates x 2 formats = 16 modes. Within one format they run by size
    // and then refresh: index 0 is 640x480 at 60, index 1 the same size at 75, index 2 is 800x600
    // at 60.
    for (const auto& [width, height] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
        for (const std::uint32_t refresh : {60u, 75u})
            for (const GfxFormat format : {GfxFormat::R5G6B5, GfxFormat::X8R8G8B8})
                m_modes.push_back({width, height, refresh, format});
}

// A count of zero must not be stored: Take only counts down positive values, so such an entry
// would never run out and would fail every call.
void GfxRecorder::Fail(GfxCall call, HResult result, int times)
{
    if (times != 0)
        m_failures.push_back({call, result, times});
}

void GfxRecorder::ClearFailures() { m_failures.clear(); }

// Uses up one scripted failure per call, so it must be asked once for each real call. Entries
// apply in the order they were added: Reset failing twice with A and then once with B yields A, A,
// B and then HR_OK. A negative count never runs out and hides later entries for the same call.
HResult GfxRecorder::Take(GfxCall call)
{
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->call != call)
            continue;
        // Copied out first, because the erase below invalidates the iterator.
        const HResult result = it->result;
        if (it->times > 0 && --it->times == 0)
            m_failures.erase(it);
        return result;
    }
    return HR_OK;
}

void GfxRecorder::RestrictFullScreenFormats(std::optional<std::vector<GfxFormat>> passing)
{
    m_fullScreenFormats = std::move(passing);
}

// With no list every format passes; an empty list lets none pass.
bool GfxRecorder::FullScreenFormatPasses(GfxFormat display) const
{
    return !m_fullScreenFormats ||
           std::find(m_fullScreenFormats->begin(), m_fullScreenFormats->end(), display) != m_fullScreenFormats->end();
}

// Keeps the stored order, so an index means the same mode from one enumeration call to the next
// while the modes are unchanged.
std::vector<GfxDisplayMode> GfxRecorder::DisplayModes(GfxFormat format) const
{
    std::vector<GfxDisplayMode> modes;
    for (const GfxDisplayMode& mode : m_modes)
        if (mode.format == format)
            modes.push_back(mode);
    return modes;
}

void GfxRecorder::LoseDevice()
{
    for (RecordingDevice* device : m_devices)
        device->Lose();
}

void GfxRecorder::MakeResettable()
{
    for (RecordingDevice* device : m_devices)
        device->AllowReset();
}

std::size_t GfxRecorder::Count(GfxCall call) const
{
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [call](const GfxCallRecord& record) { return record.call == call; }));
}

// Drops only the logs; scripted failures, caps, modes and attached devices stay.
void GfxRecorder::ClearRecords()
{
    m_calls.clear();
    m_draws.clear();
}

GfxDevice* GfxRecorder::Device() const { return m_devices.empty() ? nullptr : m_devices.back(); }

// Removal keeps the order of the others, so the last element is still the newest living device,
// which Device relies on.
void GfxRecorder::Detach(RecordingDevice* device)
{
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
}

// ============================================================================================
// RecordingDevice
// ============================================================================================
RecordingDevice::RecordingDevice(std::shared_ptr<GfxRecorder> recorder, const GfxCaps& caps)
    : GfxDeviceCore(std::make_shared<GfxResourceHome>(), caps), m_recorder(std::move(recorder))
{
    // Happens before Initialize, so the recorder already knows a device whose initialization is
    // still to run or may fail.
    m_recorder->Attach(this);
}

RecordingDevice::~RecordingDevice() { m_recorder->Detach(this); }

// Always succeeds here; scripted failures reach a device through its Injected override, not
// through the Make functions.
HResult RecordingDevice::MakeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                     std::uint32_t usage, GfxFormat format, GfxPool pool, bool implicit,
                                     std::shared_ptr<GfxTextureCore>* texture)
{
    *texture = std::make_shared<RecordingTexture>(m_recorder, ResourceHome(), width, height, levels, usage, format,
                                                  pool, implicit);
    return HR_OK;
}

HResult RecordingDevice::MakeVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                                          std::shared_ptr<GfxVertexBufferCore>* buffer)
{
    *buffer = std::make_shared<RecordingBuffer<GfxVertexBufferCore>>(m_recorder, ResourceHome(), length, usage, fvf,
                                                                     pool);
    return HR_OK;
}

HResult RecordingDevice::MakeIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxPool pool,
                                         std::shared_ptr<GfxIndexBufferCore>* buffer)
{
    *buffer = std::make_shared<RecordingBuffer<GfxIndexBufferCore>>(m_recorder, ResourceHome(), length, usage, pool);
    return HR_OK;
}

// Any code text yields a shader, and the errors string is left untouched.
HResult RecordingDevice::MakePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                                         std::string* errors)
{
    *shader = std::make_shared<RecordingPixelShader>(ResourceHome());
    return HR_OK;
}

// A restriction applies to full-screen use alone and looks only at the display format; the
// back-buffer format is ignored here.
bool RecordingDevice::BackendFormatSupported(GfxFormat display, GfxFormat backBuffer, bool windowed)
{
    return windowed || m_recorder->FullScreenFormatPasses(display);
}

// The state block is stored by value, but streams, textures, surfaces and shaders are plain
// pointers that the record does not keep alive. Use them for comparison, and follow them only
// while the object still exists.
GfxDrawRecord RecordingDevice::Snapshot(GfxCall call, GfxPrimitive type) const
{
    GfxDrawRecord record;
    record.call = call;
    record.type = type;
    record.stream = BoundStream();
    record.streamOffset = StreamOffset();
    record.streamStride = StreamStride();
    record.indices = BoundIndices();
    for (std::uint32_t stage = 0; stage < kGfxMaxTextureStages; ++stage)
        record.textures[stage] = BoundTexture(stage);
    record.renderTarget = CurrentRenderTarget();
    record.depthStencil = CurrentDepthStencil();
    record.pixelShader = BoundPixelShader();
    record.state = State();
    return record;
}

void RecordingDevice::BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                                         std::uint32_t indexCount)
{
    GfxDrawRecord record = Snapshot(GfxCall::DrawIndexedPrimitive, type);
    record.baseVertex = baseVertex;
    record.startIndex = startIndex;
    record.count = indexCount;
    m_recorder->RecordDraw(std::move(record));
}

void RecordingDevice::BackendDrawUp(GfxPrimitive type, std::uint32_t vertexCount, const void* vertices,
                                    std::uint32_t stride)
{
    GfxDrawRecord record = Snapshot(GfxCall::DrawPrimitiveUP, type);
    record.count = vertexCount;
    // Replaces the stride of the bound stream that Snapshot filled in, since these vertices come
    // from the caller's memory.
    record.streamStride = stride;
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    // Copies the bytes so that the record does not depend on the caller's memory after the draw: 4
    // vertices with a stride of 20 give 80 bytes. The count is widened before multiplying to keep
    // the product out of 32-bit arithmetic.
    record.vertices.assign(bytes, bytes + static_cast<std::size_t>(vertexCount) * stride);
    m_recorder->RecordDraw(std::move(record));
}

// ============================================================================================
// RecordingSystem
// ============================================================================================
HResult RecordingSystem::CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed)
{
    HResult hr = m_recorder->Take(GfxCall::CheckDeviceType);
    // A scripted failure takes precedence and keeps its own code; the format rules are only tried
    // when none was due.
    if (Succeeded(hr) && (!GfxDisplayFormatPairValid(display, backBuffer, windowed) ||
                          (!windowed && !m_recorder->FullScreenFormatPasses(display))))
        hr = HR_GFX_NOT_AVAILABLE;
    m_recorder->Record({GfxCall::CheckDeviceType, hr, {Arg(display), Arg(backBuffer), windowed, 0}});
    return hr;
}

HResult RecordingSystem::GetDeviceCaps(GfxCaps* caps)
{
    // A null pointer is rejected without asking Take, so it does not use up a scripted failure.
    HResult hr = caps ? m_recorder->Take(GfxCall::GetDeviceCaps) : HR_GFX_INVALID_CALL;
    if (Succeeded(hr))
        *caps = m_recorder->Caps();
    m_recorder->Record({GfxCall::GetDeviceCaps, hr, {}});
    return hr;
}

std::uint32_t RecordingSystem::GetAdapterModeCount(GfxFormat format)
{
    return static_cast<std::uint32_t>(m_recorder->DisplayModes(format).size());
}

HResult RecordingSystem::EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode)
{
    const std::vector<GfxDisplayMode> modes = m_recorder->DisplayModes(format);
    // The first index past the end fails, which lets a caller enumerate until failure. Neither
    // this nor the mode count is logged.
    if (mode == nullptr || index >= modes.size())
        return HR_GFX_INVALID_CALL;
    *mode = modes[index];
    return HR_OK;
}

HResult RecordingSystem::CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                                      std::unique_ptr<GfxDevice>* device)
{
    constexpr std::uint32_t processing = GfxBehaviour::HardwareVertexProcessing | GfxBehaviour::SoftwareVertexProcessing;
    HResult hr = HR_OK;
    // Exactly one of the hardware and software processing flags must be set; neither or both is an
    // invalid call.
    if (device == nullptr || params == nullptr || (behaviourFlags & processing) == 0 ||
        (behaviourFlags & processing) == processing)
        hr = HR_GFX_INVALID_CALL;
    // Empties the output even when the call is going to fail, and destroys a device it held before
    // a new one attaches.
    if (device)
        device->reset();
    if (Succeeded(hr))
        hr = m_recorder->Take(GfxCall::CreateDevice);
    if (Succeeded(hr)) {
        auto made = std::make_unique<RecordingDevice>(m_recorder, m_recorder->Caps());
        // If this fails, the new device is destroyed at the end of the block and detaches itself,
        // and the caller's pointer stays null.
        hr = made->Initialize(params);
        if (Succeeded(hr))
            *device = std::move(made);
    }
    // Logged last, so the parameters are read as Initialize left them. The fourth value packs the
    // back-buffer size with the width in the upper 32 bits: 640x480 becomes (640 << 32) | 480.
    // Null parameters are logged as zeros.
    m_recorder->Record({GfxCall::CreateDevice, hr,
                        {behaviourFlags, static_cast<std::uint64_t>(params && params->windowed),
                         params ? Arg(params->backBufferFormat) : 0,
                         params ? (static_cast<std::uint64_t>(params->backBufferWidth) << 32) | params->backBufferHeight : 0}});
    return hr;
}

}  // namespace Platform
