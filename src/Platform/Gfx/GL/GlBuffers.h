// Platform-internal: the GL device's vertex and index buffers. A buffer keeps its contents in
// system memory (GfxBufferCore) and sends the written range at Unlock; a discarding unlock of a
// dynamic buffer orphans the GL storage first, so GL never waits for draws still reading the old
// data and never sees them change.
#pragma once

#include <epoxy/gl.h>

#include <memory>

#include "Platform/Gfx/GL/GlContext.h"
#include "Platform/Gfx/GfxResourceCore.h"

namespace Platform {

// ============================================================================================
// GlBufferObject: one GL buffer and its uploads.
// ============================================================================================
class GlBufferObject {
public:
    GlBufferObject(std::shared_ptr<GlContext> context, std::uint32_t length, bool dynamic);
    ~GlBufferObject();
    GlBufferObject(const GlBufferObject&) = delete;
    GlBufferObject& operator=(const GlBufferObject&) = delete;

    GLuint Name() const { return m_name; }
    void Upload(const std::uint8_t* data, std::uint32_t length, std::uint32_t offset, std::uint32_t size,
                bool discard);

private:
    std::shared_ptr<GlContext> m_context;
    GLuint m_name = 0;
    GLenum m_usage;
};

class GlVertexBuffer final : public GfxVertexBufferCore {
public:
    GlVertexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, std::uint32_t length,
                   std::uint32_t usage, std::uint32_t fvf, GfxPool pool);
    GLuint Name() const { return m_buffer.Name(); }

protected:
    void OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard) override;

private:
    GlBufferObject m_buffer;
};

class GlIndexBuffer final : public GfxIndexBufferCore {
public:
    GlIndexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, std::uint32_t length,
                  std::uint32_t usage, GfxPool pool);
    GLuint Name() const { return m_buffer.Name(); }

protected:
    void OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard) override;

private:
    GlBufferObject m_buffer;
};

}  // namespace Platform
