// Platform-internal: the GL device's vertex and index buffers. A buffer keeps its contents in
// system memory (GfxBufferCore). A static buffer sends the written range at Unlock. A dynamic
// one sends only what draws read, when they read it: after a discarding unlock the first range
// sent invalidates the GL storage (no wait for draws still reading the old data, which never see
// it change), and each later range goes unsynchronised beside the ones already sent, as
// no-overwrite locks promise. So a fill of 50,000 vertices into a buffer of 65,536 sends 50,000.
// A dynamic write-only vertex buffer is locked straight in its GL storage instead, mapped with
// the lock's promises, so a fill is written once; its bytes still count as sent when a draw
// first reads them, as the copies would be.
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
    // A buffer `inPlace` is dynamic and written only through Map.
    GlBufferObject(std::shared_ptr<GlContext> context, std::uint32_t length, bool dynamic, bool inPlace = false);
    ~GlBufferObject();
    GlBufferObject(const GlBufferObject&) = delete;
    GlBufferObject& operator=(const GlBufferObject&) = delete;

    GLuint Name() const { return m_name; }
    bool InPlace() const { return m_inPlace; }
    // The bytes [offset, offset + size) of `data` were written; `discard`: the rest is undefined.
    void Upload(const std::uint8_t* data, std::uint32_t offset, std::uint32_t size, bool discard);
    // A draw reads the bytes [begin, end) of `data`: GL gets what it does not have yet.
    void Prepare(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end);
    // Maps [offset, offset + size) of the storage for a lock with `flags`; null when GL cannot.
    std::uint8_t* Map(std::uint32_t offset, std::uint32_t size, std::uint32_t flags);
    void Unmap();

private:
    // Sends [begin, end) and whatever lies between it and what GL has, which then covers it all;
    // with `rewrite` the part GL had goes again too.
    void Send(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end, bool rewrite);
    void Write(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end, bool synchronised);

    std::shared_ptr<GlContext> m_context;
    GLuint m_name = 0;
    bool m_dynamic;
    bool m_inPlace;  // nothing to copy, only to count
    // Dynamic buffers: the range GL holds as the system copy has it, and whether the storage is
    // to be invalidated before the next write.
    std::uint32_t m_validBegin = 0;
    std::uint32_t m_validEnd = 0;
    bool m_invalidate = false;
};

class GlVertexBuffer final : public GfxVertexBufferCore {
public:
    GlVertexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, std::uint32_t length,
                   std::uint32_t usage, std::uint32_t fvf, GfxPool pool);
    GLuint Name() const { return m_buffer.Name(); }
    // A draw reads the bytes [begin, end).
    void Prepare(std::uint32_t begin, std::uint32_t end) { m_buffer.Prepare(Data(), begin, end); }

protected:
    void OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard) override;
    HResult OnMap(std::uint32_t offset, std::uint32_t size, std::uint32_t flags, std::uint8_t** mapped) override;
    void OnUnmap(std::uint32_t offset, std::uint32_t size, std::uint32_t flags) override;

private:
    GlBufferObject m_buffer;
};

class GlIndexBuffer final : public GfxIndexBufferCore {
public:
    GlIndexBuffer(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, std::uint32_t length,
                  std::uint32_t usage, GfxPool pool);
    GLuint Name() const { return m_buffer.Name(); }
    // A draw reads the bytes [begin, end).
    void Prepare(std::uint32_t begin, std::uint32_t end) { m_buffer.Prepare(Data(), begin, end); }

protected:
    void OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard) override;

private:
    GlBufferObject m_buffer;
};

}  // namespace Platform
