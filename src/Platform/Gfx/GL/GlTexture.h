// Platform-internal: a GL texture with all its levels; also the back buffer and the depth
// surface. The levels live in system memory (GfxTextureCore); an unlock uploads the written
// rectangle and a lock of a render target reads its pixels back first.
#pragma once

#include <epoxy/gl.h>

#include <memory>

#include "Platform/Gfx/GL/GlContext.h"
#include "Platform/Gfx/GL/GlFormats.h"
#include "Platform/Gfx/GfxResourceCore.h"

namespace Platform {

class GlTexture final : public GfxTextureCore {
public:
    GlTexture(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, std::uint32_t width,
              std::uint32_t height, std::uint32_t levels, std::uint32_t usage, GfxFormat format, GfxPool pool,
              bool implicit, const GlFormat& gl);
    ~GlTexture() override;

    GLuint Name() const { return m_name; }
    GLenum InternalFormat() const { return m_gl.internalFormat; }
    bool HasStencil() const { return Format() == GfxFormat::D24S8; }

protected:
    void OnReadBack(std::uint32_t level) override;
    void OnUpload(std::uint32_t level, const GfxRect& rect) override;

private:
    std::shared_ptr<GlContext> m_context;
    GlFormat m_gl;
    GLuint m_name = 0;
};

}  // namespace Platform
