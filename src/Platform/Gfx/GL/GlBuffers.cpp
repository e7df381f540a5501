/*
 * Copies vertex and index bytes into GL buffers, or maps GL's storage for the lock, and tracks
 * which bytes of a dynamic buffer GL has. An unlock ends in Upload: a static buffer is written
 * there, while a dynamic one mostly waits for Prepare, which passes the missing bytes through Send
 * to Write. The valid range and the invalidate flag link these steps: a discard empties the range,
 * and the next write uses up the flag. In-place buffers take the same path for its bookkeeping,
 * but Write stops after counting.
 */
#include "Platform/Gfx/GL/GlBuffers.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {
// Dynamic vertex buffers the application never reads are written in GL's storage. Index buffers
// keep their system copy: draws read it to find the vertices they use.
bool WrittenInPlace(std::uint32_t usage)
{
    // Both bits are needed: with Dynamic alone the masked value differs from `inPlace`, and the
    // buffer keeps to the copying path.
    const std::uint32_t inPlace = GfxUsage::Dynamic | GfxUsage::WriteOnly;
    return (usage & inPlace) == inPlace;
}
}  // namespace

GlBufferObject::GlBufferObject(std::shared_ptr<GlContext> context, std::uint32_t length, bool dynamic, bool inPlace)
    : m_context(std::move(context)), m_dynamic(dynamic), m_inPlace(inPlace)
{
    // Without a current context the name stays 0, which Upload, Prepare, Map and the destructor
    // take as a sign to do nothing.
    if (!m_context->MakeCurrent())
        return;
    glGenBuffers(1, &m_name);
    // The copy-write target leaves the vertex array's bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

GlBufferObject::~GlBufferObject()
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    // GL may hand the same name to a later buffer, so cached bindings of it must go first, or the
    // new buffer would look bound already.
    m_context->ForgetBuffer(m_name);
    glDeleteBuffers(1, &m_name);
}

void GlBufferObject::Upload(const std::uint8_t* data, std::uint32_t offset, std::uint32_t size, bool discard)
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    if (!m_dynamic) {
        Write(data, offset, offset + size, true);
    } else if (discard) {
        // Nothing is sent yet. Emptying the range makes the next Prepare send all it needs, and
        // the flag lets that first write drop the old storage.
        m_invalidate = true;
        m_validBegin = m_validEnd = 0;
    } else if (offset < m_validEnd && offset + size > m_validBegin) {
        // Bytes GL already has changed: they go now, after the draws that read them.
        Send(data, offset, offset + size, true);
    }
}

// The context must be current already, as this path does not make it so. A range that GL holds
// whole costs only the comparison.
void GlBufferObject::Prepare(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end)
{
    if (!m_dynamic || (begin >= m_validBegin && end <= m_validEnd) || m_name == 0)
        return;
    Send(data, begin, end, false);
}

std::uint8_t* GlBufferObject::Map(std::uint32_t offset, std::uint32_t size, std::uint32_t flags)
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return nullptr;
    // GL allows no invalidating or unsynchronised access together with reading, so a read-only
    // lock ignores those flags. Discard wins over NoOverwrite when both are set; with neither, GL
    // may wait for draws still using the range.
    GLbitfield access = GL_MAP_READ_BIT;
    if (!(flags & GfxLock::ReadOnly)) {
        access = GL_MAP_WRITE_BIT;
        if (flags & GfxLock::Discard)
            access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        else if (flags & GfxLock::NoOverwrite)
            access |= GL_MAP_UNSYNCHRONIZED_BIT;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    auto* mapped = static_cast<std::uint8_t*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, size, access));
    if (mapped != nullptr)
        m_context->CountLockInPlace();
    return mapped;
}

void GlBufferObject::Unmap()
{
    if (!m_context->MakeCurrent())
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
}

// GL's share is kept as one unbroken range, so gaps are filled. With [0, 100) held, a draw of
// [300, 400) sends [100, 400). With [100, 200) held, a rewrite of [150, 250) sends [150, 200)
// synchronised, then [200, 250) without waiting.
void GlBufferObject::Send(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end, bool rewrite)
{
    if (m_validBegin == m_validEnd) {
        Write(data, begin, end, false);
        m_validBegin = begin;
        m_validEnd = end;
        return;
    }
    const std::uint32_t low = std::min(begin, m_validBegin);
    const std::uint32_t high = std::max(end, m_validEnd);
    if (rewrite)
        Write(data, std::max(begin, m_validBegin), std::min(end, m_validEnd), true);
    if (low < m_validBegin)
        Write(data, low, m_validBegin, false);
    if (high > m_validEnd)
        Write(data, m_validEnd, high, false);
    m_validBegin = low;
    m_validEnd = high;
}

// `data` is the start of the system copy, not of the range, since `begin` is added to it here.
void GlBufferObject::Write(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end, bool synchronised)
{
    if (begin >= end)
        return;
    const GLsizeiptr size = end - begin;
    m_context->CountUpload(static_cast<std::uint64_t>(size));
    // Bytes written in place are in GL's storage already: they count as sent when first drawn.
    if (m_inPlace)
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    if (!synchronised) {
        // Bytes no draw since the last invalidation has read: no need to wait for any.
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                  (m_invalidate ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_UNSYNCHRONIZED_BIT);
        m_invalidate = false;
        if (void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, begin, size, access)) {
            std::memcpy(mapped, data + begin, static_cast<std::size_t>(size));
            // A false result means the storage was lost while mapped, so the bytes go again
            // through glBufferSubData, as they do when mapping fails.
            if (glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE)
                return;
        }
    }
    glBufferSubData(GL_COPY_WRITE_BUFFER, begin, size, data + begin);
}

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home,
                               std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool)
    : GfxVertexBufferCore(std::move(home), length, usage, fvf, pool),
      m_buffer(std::move(context), length, (usage & GfxUsage::Dynamic) != 0, WrittenInPlace(usage))
{
}

void GlVertexBuffer::OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard)
{
    m_buffer.Upload(Data(), offset, size, discard);
}

HResult GlVertexBuffer::OnMap(std::uint32_t offset, std::uint32_t size, std::uint32_t flags, std::uint8_t** mapped)
{
    // A buffer with a system copy leaves `mapped` as the caller set it and still succeeds.
    if (!m_buffer.InPlace())
        return HR_OK;
    *mapped = m_buffer.Map(offset, size, flags);
    return *mapped != nullptr ? HR_OK : HR_GFX_INVALID_CALL;
}

void GlVertexBuffer::OnUnmap(std::uint32_t offset, std::uint32_t size, std::uint32_t flags)
{
    // Unmapping comes first, since GL cannot draw from a mapped buffer. The Upload after it moves
    // no bytes here, but updates the valid range, which a read-only lock leaves as it was.
    m_buffer.Unmap();
    if (!(flags & GfxLock::ReadOnly))
        m_buffer.Upload(Data(), offset, size, (flags & GfxLock::Discard) != 0);
}

// `inPlace` keeps its default of false whatever the usage, so index uploads copy from Data().
GlIndexBuffer::GlIndexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home,
                             std::uint32_t length, std::uint32_t usage, GfxPool pool)
    : GfxIndexBufferCore(std::move(home), length, usage, pool),
      m_buffer(std::move(context), length, (usage & GfxUsage::Dynamic) != 0)
{
}

void GlIndexBuffer::OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard)
{
    m_buffer.Upload(Data(), offset, size, discard);
}

}  // namespace Platform
