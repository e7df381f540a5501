#include "Render/PIVertexBuffer.h"

#include <algorithm>
#include <limits>

#include "Core/Log.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "Render/Renderable.h"

namespace {
constexpr const char* kSourceFile = "PIVertexBuffer";
constexpr int kLineCreateVertexBuffer = 86;
constexpr int kLineCreateIndexBuffer = 97;
constexpr int kLineLockVertexBuffer = 152;
constexpr int kLineLockIndexBuffer = 157;
constexpr std::uint32_t kLockFlags = Platform::GfxLock::Discard | Platform::GfxLock::NoSysLock;

Platform::GfxDevice* RendererDevice() { return CPRender::Instance ? CPRender::Instance->GetDevice() : nullptr; }

// Asks the memory for the vertices after the ones being written, about as many, to be written
// next: the buffer's lines then arrive while this object's vertices are copied.
void PrefetchForWriting(const SPVertex* next, int count)
{
    const auto* bytes = reinterpret_cast<const char*>(next);
    const std::size_t size = static_cast<std::size_t>(count) * sizeof(SPVertex);
    for (std::size_t at = 0; at < size; at += 64)
        __builtin_prefetch(bytes + at, 1);
}

// Whether `count` records of `size` bytes make a buffer length the device can take.
bool LengthFits(int count, std::uint32_t size)
{
    return count >= 0 && static_cast<std::uint64_t>(count) * size <= std::numeric_limits<std::uint32_t>::max();
}
}  // namespace

CPIVertexBuffer::~CPIVertexBuffer()
{
    if (m_locked)
        UnlockPair();
    ReleaseBuffers();
}

bool CPIVertexBuffer::Create(bool isStatic, int vertexCount, int indexCount)
{
    m_current = 0;
    if (m_vertexBuffers[0] || m_indexBuffers[0])
        return false;
    if (!LengthFits(vertexCount, kVertexStride) || !LengthFits(indexCount, sizeof(std::uint16_t)))
        return false;
    m_vertexCapacity = vertexCount != 0 ? vertexCount : kDefaultVertexCapacity;
    m_indexCapacity = indexCount != 0 ? indexCount : kDefaultIndexCapacity;
    m_static = isStatic;
    m_verticesWritten = 0;
    m_indicesWritten = 0;
    m_pairCount = isStatic ? 1 : 2;
    Platform::GfxDevice* device = RendererDevice();
    if (device == nullptr)
        return false;
    bool created = true;
    for (int pair = 0; pair < m_pairCount; ++pair)
        created = CreatePair(pair, *device) && created;
    return created;
}

bool CPIVertexBuffer::CreatePair(int pair, Platform::GfxDevice& device)
{
    using namespace Platform;
    const std::uint32_t dynamic = m_static ? 0u : GfxUsage::Dynamic;
    bool created = true;
    HResult result = device.CreateVertexBuffer(static_cast<std::uint32_t>(m_vertexCapacity) * kVertexStride,
                                               GfxUsage::WriteOnly | GfxUsage::DoNotClip | dynamic, kVertexFvf,
                                               GfxPool::Default, &m_vertexBuffers[pair]);
    if (Failed(result)) {
        LogDXError(kSourceFile, result, Platform::GfxResults(), kLineCreateVertexBuffer);
        m_vertexBuffers[pair].reset();
        created = false;
    }
    result = device.CreateIndexBuffer(static_cast<std::uint32_t>(m_indexCapacity) * sizeof(std::uint16_t),
                                      GfxUsage::WriteOnly | dynamic, GfxFormat::Index16, GfxPool::Default,
                                      &m_indexBuffers[pair]);
    if (Failed(result)) {
        LogDXError(kSourceFile, result, Platform::GfxResults(), kLineCreateIndexBuffer);
        m_indexBuffers[pair].reset();
        created = false;
    }
    return created;
}

bool CPIVertexBuffer::Lock(int vertexCount, int indexCount)
{
    if (m_locked)
        return false;
    m_verticesWritten = 0;
    m_indicesWritten = 0;
    Platform::GfxVertexBuffer* vertices = m_vertexBuffers[m_current].get();
    Platform::GfxIndexBuffer* indices = m_indexBuffers[m_current].get();
    // Missing buffers (a failed creation, a lost device) are never touched.
    if (vertices == nullptr || indices == nullptr || vertexCount < 0 || indexCount < 0 ||
        vertexCount > m_vertexCapacity || indexCount > m_indexCapacity)
        return false;
    void* vertexData = nullptr;
    HResult result = vertices->Lock(0, static_cast<std::uint32_t>(vertexCount) * kVertexStride, &vertexData, kLockFlags);
    if (Failed(result) || vertexData == nullptr) {
        LogDXError(kSourceFile, Failed(result) ? result : HR_FAIL, Platform::GfxResults(), kLineLockVertexBuffer);
        if (Succeeded(result))
            vertices->Unlock();
        return false;
    }
    void* indexData = nullptr;
    result = indices->Lock(static_cast<std::uint32_t>(m_indicesWritten) * sizeof(std::uint16_t),
                           static_cast<std::uint32_t>(indexCount) * sizeof(std::uint16_t), &indexData, kLockFlags);
    if (Failed(result) || indexData == nullptr) {
        LogDXError(kSourceFile, Failed(result) ? result : HR_FAIL, Platform::GfxResults(), kLineLockIndexBuffer);
        if (Succeeded(result))
            indices->Unlock();
        vertices->Unlock();
        return false;
    }
    m_vertexStart = m_vertexCursor = static_cast<SPVertex*>(vertexData);
    m_indexStart = m_indexCursor = static_cast<std::uint16_t*>(indexData);
    m_locked = true;
    ++m_fills;
    return true;
}

void CPIVertexBuffer::Unlock()
{
    if (!m_locked)
        return;
    CheckIndices();
    UnlockPair();
    m_current = (m_current + 1) % m_pairCount;
}

void CPIVertexBuffer::CheckIndices() const
{
    // The common case, no index too large, is told by the largest one alone (a loop the compiler
    // turns into vector code, which std::max_element is not).
    std::uint16_t largest = 0;
    for (int i = 0; i < m_indicesWritten; ++i)
        largest = std::max(largest, m_indexStart[i]);
    if (largest < m_verticesWritten)
        return;
    for (int i = 0; i < m_indicesWritten; ++i)
        if (m_indexStart[i] >= m_verticesWritten)
            CPLog::Print(CPLog::Instance(), CPLog::kError, "\n\n\nERROR IN INDICES%s\n\n\n\n",
                         "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
}

void CPIVertexBuffer::UnlockPair()
{
    m_vertexBuffers[m_current]->Unlock();
    m_indexBuffers[m_current]->Unlock();
    m_locked = false;
    m_vertexCursor = m_vertexStart = nullptr;
    m_indexCursor = m_indexStart = nullptr;
}

void CPIVertexBuffer::ReleaseBuffers()
{
    for (auto& buffer : m_vertexBuffers)
        buffer.reset();
    for (auto& buffer : m_indexBuffers)
        buffer.reset();
}

void CPIVertexBuffer::OnLostDevice()
{
    if (m_locked)
        UnlockPair();
    ReleaseBuffers();
}

void CPIVertexBuffer::OnResetDevice()
{
    // A half-made set is let go again, so that the next reset starts from nothing.
    if (!Create(m_static, m_vertexCapacity, m_indexCapacity))
        ReleaseBuffers();
}

int CPIVertexBuffer::VertexLimit() const
{
    return m_vertexCapacity < kAddressableVertices ? m_vertexCapacity : kAddressableVertices;
}

bool CPIVertexBuffer::Fits(int vertices, int indices) const
{
    return static_cast<long long>(m_verticesWritten) + vertices < VertexLimit() &&
           static_cast<long long>(m_indicesWritten) + indices < m_indexCapacity;
}

void CPIVertexBuffer::Pack(CPIVBlock& group)
{
    if (!m_locked)
        return;
    // A group goes whole into one fill: a fresh one when the current has no room for it and the
    // frame has one left. An empty fill is kept, since a fresh one would hold no more.
    const bool fillUsed = m_verticesWritten > 0 || m_indicesWritten > 0;
    if (!Fits(group.VertexCount(), group.IndexCount()) && fillUsed && FillsLeft() > 0) {
        Unlock();
        if (!Lock(0, 0))
            return;
    }
    WriteMerged(group);
}

void CPIVertexBuffer::WriteMerged(CPIVBlock& group)
{
    group.SetRange(m_vertexBuffers[m_current].get(), m_indexBuffers[m_current].get(), m_indicesWritten,
                   m_verticesWritten);
    group.BeginAlone();
    int groupVertices = 0;
    int groupIndices = 0;
    const std::vector<CPPtr<CPRenderable>>& objects = group.Objects();
    const std::size_t count = objects.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The objects lie apart in memory: the next ones are asked for while this one is written.
        if (i + 4 < count)
            __builtin_prefetch(objects[i + 4].Get());
        if (i + 2 < count)
            objects[i + 2]->PrefetchFill();
        CPRenderable* object = objects[i].Get();
        const int mode = object->GetDrawMode();
        if (mode == CPRenderable::kDrawAlone) {
            group.FileAlone(*object);
        } else if (mode == CPRenderable::kDrawAnimated) {
            // Writes nothing: animated bodies run their animation events here.
            object->Fill(m_vertexCursor, m_indexCursor, static_cast<std::uint16_t>(m_verticesWritten));
            group.FileAlone(*object);
        } else if (mode == CPRenderable::kDrawMerged) {
            const int vertices = object->GetVertexCount();
            const int indices = object->GetIndexCount();
            // What does not fit this frame's fills is left out rather than written past them.
            if (vertices < 0 || indices < 0 || !Fits(vertices, indices))
                continue;
            const int room = VertexLimit() - m_verticesWritten - vertices;
            PrefetchForWriting(m_vertexCursor + vertices, std::min(vertices, room));
            if (!object->Fill(m_vertexCursor, m_indexCursor, static_cast<std::uint16_t>(m_verticesWritten)))
                continue;
            m_vertexCursor += vertices;
            m_indexCursor += indices;
            m_verticesWritten += vertices;
            m_indicesWritten += indices;
            groupVertices += vertices;
            groupIndices += indices;
        }
    }
    group.FinishPack(groupVertices, groupIndices);
}
