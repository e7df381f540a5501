/*
 * Supplies the backend hooks of GfxDeviceCore without any graphics API behind them. The Make
 * functions build recording resources that share the device's recorder and resource home. The draw
 * functions turn the current bindings and state into a GfxDrawRecord through Snapshot, add the
 * arguments of the call and pass the record to the recorder.
 */
#include "Platform/Gfx/Recording/RecordingDevice.h"

#include "Platform/Gfx/Recording/RecordingResources.h"

namespace Platform {

// The base is built before m_recorder, so hooks that use the recorder can't be called from the
// core's constructor.
RecordingDevice::RecordingDevice(std::shared_ptr<GfxRecorder> recorder, const GfxCaps& caps)
    : GfxDeviceCore(std::make_shared<GfxResourceHome>(), caps), m_recorder(std::move(recorder))
{
    m_recorder->Attach(this);
}

// The recorder holds a plain pointer to this device, which has to go before the device does.
// m_recorder is still valid here, as members are destroyed after the body.
RecordingDevice::~RecordingDevice() { m_recorder->Detach(this); }

// Doesn't consult the injected failures itself; those reach the core through Injected. The same
// holds for the other Make functions.
HResult RecordingDevice::MakeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                     std::uint32_t usage, GfxFormat format, GfxPool pool, bool implicit,
                                     std::shared_ptr<GfxTextureCore>* texture)
{
    *texture = std::make_shared<RecordingTexture>(m_recorder, ResourceHome(), width, height, levels, usage, format,
                                                  pool, implicit);
    return HR_OK;
}

// The arguments after the recorder are forwarded to the core buffer's constructor, so their order
// must match it.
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

// The code is neither compiled nor kept, so any text gives a shader, and errors is left untouched.
HResult RecordingDevice::MakePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                                         std::string* errors)
{
    *shader = std::make_shared<RecordingPixelShader>(ResourceHome());
    return HR_OK;
}

// The recorder's restriction concerns full-screen modes alone and looks at the display format, not
// the back buffer's.
bool RecordingDevice::BackendFormatSupported(GfxFormat display, GfxFormat backBuffer, bool windowed)
{
    return windowed || m_recorder->FullScreenFormatPasses(display);
}

// Holds what both kinds of draw have in common. The state is copied whole, so later changes don't
// alter the record, but the resources are plain pointers that don't keep their objects alive.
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

// The vertex range, firstVertex and vertexCount, isn't recorded.
void RecordingDevice::BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                                         std::uint32_t indexCount, std::uint32_t firstVertex,
                                         std::uint32_t vertexCount)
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
    // Replaces the bound stream's stride, which Snapshot filled in, with that of the user's
    // vertices.
    record.streamStride = stride;
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    // Copies the vertices, so the record doesn't depend on the caller's memory after the draw.
    // Three vertices of 20 bytes take 60 bytes; the cast makes the product a size_t.
    record.vertices.assign(bytes, bytes + static_cast<std::size_t>(vertexCount) * stride);
    m_recorder->RecordDraw(std::move(record));
}

}  // namespace Platform
