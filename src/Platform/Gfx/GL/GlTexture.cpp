/*
 * Backs a texture with a GL texture object, with LevelData as the copy in system memory. The
 * constructor allocates the levels, OnUpload sends changed pixels from the copy to GL, and
 * OnReadBack fetches them the other way. GL work starts by making the context current and is
 * skipped if that fails. BringTo and WroteOn tell the context which side is about to be read or
 * was written, so they belong before the transfer.
 */
#include "Platform/Gfx/GL/GlTexture.h"

#include <vector>

namespace Platform {

GlTexture::GlTexture(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, std::uint32_t width,
                     std::uint32_t height, std::uint32_t levels, std::uint32_t usage, GfxFormat format, GfxPool pool,
                     bool implicit, const GlFormat& gl)
    : GfxTextureCore(std::move(home), width, height, levels, usage, format, pool, implicit),
      m_context(std::move(context)),
      m_gl(gl)
{
    // A failure here leaves the object without a GL texture; the other methods test m_name for 0
    // before they touch GL.
    if (!m_context->MakeCurrent())
        return;
    glGenTextures(1, &m_name);
    m_context->Cache().BindTextureForEdit(m_name);
    for (std::uint32_t level = 0; level < levels; ++level) {
        const auto w = static_cast<GLsizei>(Width(level));
        const auto h = static_cast<GLsizei>(Height(level));
        if (m_gl.compressed) {
            // Compressed levels are created from the copy's bytes, and GL demands that the size
            // match the level's blocks exactly. The other branch passes null, which allocates
            // storage with undefined contents until an upload.
            std::vector<std::uint8_t>& data = LevelData(level);
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), m_gl.internalFormat, w, h, 0,
                                   static_cast<GLsizei>(data.size()), data.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(m_gl.internalFormat), w, h, 0,
                         m_gl.format, m_gl.type, nullptr);
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000, and a mipmapped filter would then treat a shorter chain
    // as incomplete. Four levels give a maximum of 3. levels must be at least 1, or the
    // subtraction wraps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    // For formats whose alpha must read as one, the swizzle makes shaders see 1 whatever the
    // stored fourth channel holds.
    if (m_gl.alphaIsOne)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
}

GlTexture::~GlTexture()
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    // Forgotten while the name is still valid: once deleted, GL may give the same name to a new
    // texture, and a stale cache entry would skip binding it.
    m_context->ForgetTexture(m_name);
    glDeleteTextures(1, &m_name);
}

void GlTexture::OnReadBack(std::uint32_t level)
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    m_context->BringTo(m_name, GlContext::Side::Texture);
    GlStateCache& cache = m_context->Cache();
    cache.BindReadFramebuffer(m_context->ReadFramebuffer());
    // Desktop GL 3.3 can read a texture through a framebuffer, so the level is attached to the
    // context's read framebuffer and fetched with glReadPixels. The data vector must already hold
    // the whole level, as GL writes into it without knowing its size.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, static_cast<GLint>(level));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    std::vector<std::uint8_t>& data = LevelData(level);
    glReadPixels(0, 0, static_cast<GLsizei>(Width(level)), static_cast<GLsizei>(Height(level)), m_gl.format,
                 m_gl.type, data.data());
    // Detaches the texture, so the shared framebuffer doesn't keep referring to it after the read.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

void GlTexture::OnUpload(std::uint32_t level, const GfxRect& rect)
{
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    // The lock read the newest pixels back first: the texture now has them alone.
    m_context->WroteOn(m_name, GlContext::Side::Texture);
    m_context->Cache().BindTextureForEdit(m_name);
    const std::vector<std::uint8_t>& data = LevelData(level);
    const auto glLevel = static_cast<GLint>(level);
    // Compressed data is sent as a whole level and rect is ignored, which avoids having to align
    // the rectangle to block edges.
    if (m_gl.compressed) {
        glCompressedTexSubImage2D(GL_TEXTURE_2D, glLevel, 0, 0, static_cast<GLsizei>(Width(level)),
                                  static_cast<GLsizei>(Height(level)), m_gl.internalFormat,
                                  static_cast<GLsizei>(data.size()), data.data());
        m_context->CountUpload(data.size());
        return;
    }
    const std::uint32_t pitch = GfxFormatPitch(Format(), Width(level));
    const std::uint32_t bytesPerPixel = GfxFormatBlockBytes(Format());
    // Byte offset of the rectangle's top left pixel in the level. With a pitch of 256, 4 bytes a
    // pixel, top 2 and left 3, it is 2 * 256 + 3 * 4 = 524.
    const std::size_t start = static_cast<std::size_t>(rect.top) * pitch + static_cast<std::size_t>(rect.left) * bytesPerPixel;
    // The rectangle can be narrower than the level, but its rows lie a full level width apart in
    // memory. The row length, in pixels, makes GL step by that width instead of the rectangle's.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(Width(level)));
    glTexSubImage2D(GL_TEXTURE_2D, glLevel, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    m_gl.format, m_gl.type, data.data() + start);
    // Row length is context-wide state that GlStateCache doesn't track. Left set, it would skew
    // later uploads that expect tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Counts the rectangle's own bytes, not the level's: 10 by 4 pixels at 4 bytes make 160.
    m_context->CountUpload(static_cast<std::uint64_t>(rect.bottom - rect.top) * (rect.right - rect.left) * bytesPerPixel);
}

}  // namespace Platform
