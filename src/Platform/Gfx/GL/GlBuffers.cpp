#include "Platform/Gfx/GL/GlBuffers.h"

namespace Platform {

GlBufferObject::GlBufferObject(std::shared_ptr<GlContext> context, std::uint32_t length, bool dynamic)
    : m_context(std::move(context)), m_usage(dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW)
{
    if (!m_context->MakeCurrent())
        return;
    glGenBuffers(1, &m_name);
    // The copy-write target leaves the vertex array's bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, m_usage);
}

GlBufferObject::~GlBufferObject()
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    m_context->ForgetBuffer(m_name);
    glDeleteBuffers(1, &m_name);
}

void GlBufferObject::Upload(const std::uint8_t* data, std::uint32_t length, std::uint32_t offset, std::uint32_t size,
                            bool discard)
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    if (discard && offset == 0 && size == length) {
        glBufferData(GL_COPY_WRITE_BUFFER, length, data, m_usage);
    } else {
        // Orphaning gives fresh storage: draws already queued keep reading the old one.
        if (discard)
            glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, m_usage);
        glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, data + offset);
    }
    m_context->CountUpload(size);
}

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home,
                               std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool)
    : GfxVertexBufferCore(std::move(home), length, usage, fvf, pool),
      m_buffer(std::move(context), length, (usage & GfxUsage::Dynamic) != 0)
{
}

void GlVertexBuffer::OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard)
{
    m_buffer.Upload(Data(), Length(), offset, size, discard);
}

GlIndexBuffer::GlIndexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home,
                             std::uint32_t length, std::uint32_t usage, GfxPool pool)
    : GfxIndexBufferCore(std::move(home), length, usage, pool),
      m_buffer(std::move(context), length, (usage & GfxUsage::Dynamic) != 0)
{
}

void GlIndexBuffer::OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard)
{
    m_buffer.Upload(Data(), Length(), offset, size, discard);
}

}  // namespace Platform
