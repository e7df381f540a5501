// Platform-internal: the GL device's buffers, textures and pixel shaders. A buffer keeps its
// contents in system memory (GfxBufferCore) and sends the written range at Unlock; a discarding
// unlock of a dynamic buffer orphans the GL storage first, so GL never waits for draws still
// reading the old data and never sees them change.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "Platform/GfxResourceCore.h"
#include "Platform/GlContext.h"
#include "Platform/GlFixedFunction.h"
#include "Platform/GlFormats.h"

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

// ============================================================================================
// GlTexture: a GL texture with all its levels; also the back buffer and depth surface.
// ============================================================================================
class GlTexture final : public GfxTextureCore {
public:
    GlTexture(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, std::uint32_t width,
              std::uint32_t height, std::uint32_t levels, std::uint32_t usage, GfxFormat format, GfxPool pool,
              bool implicit, const GlFormat& gl);
    ~GlTexture() override;

    GLuint Name() const { return m_name; }
    bool HasStencil() const { return Format() == GfxFormat::D24S8; }

protected:
    void OnReadBack(std::uint32_t level) override;
    void OnUpload(std::uint32_t level, const GfxRect& rect) override;

private:
    std::shared_ptr<GlContext> m_context;
    GlFormat m_gl;
    GLuint m_name = 0;
};

// ============================================================================================
// GlPixelShader: the program made of the fixed-function vertex stage and the shader's code.
// ============================================================================================
class GlPixelShader final : public GfxPixelShader {
public:
    GlPixelShader(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home,
                  std::unique_ptr<GlProgram> program)
        : m_context(std::move(context)), m_home(std::move(home)), m_program(std::move(program))
    {
    }
    ~GlPixelShader() override;

    GfxPool Pool() const override { return GfxPool::Managed; }
    const GfxResourceHome* Home() const override { return m_home.get(); }
    GlProgram& Program() { return *m_program; }

private:
    std::shared_ptr<GlContext> m_context;
    std::shared_ptr<GfxResourceHome> m_home;
    std::unique_ptr<GlProgram> m_program;
};

}  // namespace Platform
