/*
 * Keeps a copy of the GL state last sent and drops calls that would change nothing. The setters
 * share one pattern: compare with the stored value, return if equal, otherwise store it, send it
 * and add one to m_commands. The copy is right only while changes to these states go through here
 * on the context it belongs to; a raw GL call would leave it stale and later calls could be
 * wrongly skipped. The Forget methods keep it true when objects are deleted, since GL may hand a
 * freed name out again.
 */
#include "Platform/Gfx/GL/GlStateCache.h"

namespace Platform {

// The default branch stands for GL_SCISSOR_TEST. A further capability needs its own slot and case
// first, or it would share the scissor slot and the two would hide each other's changes.
int GlStateCache::CapabilityIndex(GLenum capability)
{
    switch (capability) {
    case GL_DEPTH_TEST:
        return CapDepthTest;
    case GL_BLEND:
        return CapBlend;
    case GL_CULL_FACE:
        return CapCullFace;
    case GL_DEPTH_CLAMP:
        return CapDepthClamp;
    default:
        return CapScissorTest;
    }
}

void GlStateCache::Enable(GLenum capability, bool on)
{
    // The slot holds -1, 0 or 1, so the unknown -1 matches neither bool and the first call for a
    // capability goes out.
    int& current = m_enabled[CapabilityIndex(capability)];
    if (current == static_cast<int>(on))
        return;
    current = on;
    on ? glEnable(capability) : glDisable(capability);
    ++m_commands;
}

void GlStateCache::DepthFunc(GLenum func)
{
    if (m_depthFunc == func)
        return;
    m_depthFunc = func;
    glDepthFunc(func);
    ++m_commands;
}

void GlStateCache::DepthMask(bool write)
{
    if (m_depthMask == static_cast<int>(write))
        return;
    m_depthMask = write;
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    ++m_commands;
}

void GlStateCache::BlendFunc(GLenum source, GLenum dest)
{
    if (m_blendSource == source && m_blendDest == dest)
        return;
    m_blendSource = source;
    m_blendDest = dest;
    glBlendFunc(source, dest);
    ++m_commands;
}

void GlStateCache::BlendEquation(GLenum mode)
{
    if (m_blendEquation == mode)
        return;
    m_blendEquation = mode;
    glBlendEquation(mode);
    ++m_commands;
}

void GlStateCache::CullFace(GLenum face)
{
    if (m_cullFace == face)
        return;
    m_cullFace = face;
    glCullFace(face);
    ++m_commands;
}

void GlStateCache::FrontFace(GLenum mode)
{
    if (m_frontFace == mode)
        return;
    m_frontFace = mode;
    glFrontFace(mode);
    ++m_commands;
}

void GlStateCache::ColorMask(bool red, bool green, bool blue, bool alpha)
{
    // One bit per channel makes the four flags a single number to compare: red and alpha give 1 +
    // 8 = 9. Masks run from 0 to 15, so the starting -1 matches none.
    const int mask = (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0);
    if (m_colorMask == mask)
        return;
    m_colorMask = mask;
    glColorMask(red, green, blue, alpha);
    ++m_commands;
}

void GlStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const std::array<GLint, 4> wanted{x, y, width, height};
    if (m_viewport == wanted)
        return;
    m_viewport = wanted;
    glViewport(x, y, width, height);
    ++m_commands;
}

void GlStateCache::DepthRange(float nearValue, float farValue)
{
    const std::array<float, 2> wanted{nearValue, farValue};
    if (m_depthRange == wanted)
        return;
    m_depthRange = wanted;
    glDepthRange(nearValue, farValue);
    ++m_commands;
}

void GlStateCache::ClipOrigin(GLenum origin)
{
    if (m_clipOrigin == origin)
        return;
    m_clipOrigin = origin;
    // glClipControl sets origin and depth mode together. The depth mode is constant here, so
    // comparing the origin alone is enough.
    glClipControl(origin, GL_ZERO_TO_ONE);
    ++m_commands;
}

void GlStateCache::Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const std::array<GLint, 4> wanted{x, y, width, height};
    if (m_scissor == wanted)
        return;
    m_scissor = wanted;
    glScissor(x, y, width, height);
    ++m_commands;
}

void GlStateCache::UseProgram(GLuint program)
{
    if (m_program == program)
        return;
    m_program = program;
    glUseProgram(program);
    ++m_commands;
}

void GlStateCache::BindVertexArray(GLuint array)
{
    if (m_vertexArray == array)
        return;
    m_vertexArray = array;
    // The element buffer binding belongs to the vertex array, so after a switch the old value says
    // nothing about the new array. Marking it unknown makes the next BindElementBuffer go out.
    // Callers must therefore bind the vertex array first and the element buffer second.
    m_elementBuffer = 0xFFFFFFFFu;
    glBindVertexArray(array);
    ++m_commands;
}

void GlStateCache::BindArrayBuffer(GLuint buffer)
{
    if (m_arrayBuffer == buffer)
        return;
    m_arrayBuffer = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    ++m_commands;
}

void GlStateCache::BindElementBuffer(GLuint buffer)
{
    if (m_elementBuffer == buffer)
        return;
    m_elementBuffer = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    ++m_commands;
}

void GlStateCache::BindDrawFramebuffer(GLuint framebuffer)
{
    if (m_drawFramebuffer == framebuffer)
        return;
    m_drawFramebuffer = framebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    ++m_commands;
}

void GlStateCache::BindReadFramebuffer(GLuint framebuffer)
{
    if (m_readFramebuffer == framebuffer)
        return;
    m_readFramebuffer = framebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    ++m_commands;
}

void GlStateCache::ActiveTexture(int unit)
{
    if (m_activeUnit == unit)
        return;
    m_activeUnit = unit;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    ++m_commands;
}

// The unit must be from 0 to kUnits - 1, as it indexes the array unchecked. When the texture is
// already bound this returns before touching the active unit, so callers can't rely on the unit
// being active afterwards. A change can count as two commands, one for the unit and one for the
// texture.
void GlStateCache::BindTexture(int unit, GLuint texture)
{
    if (m_textures[unit] == texture)
        return;
    ActiveTexture(unit);
    m_textures[unit] = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    ++m_commands;
}

void GlStateCache::BindTextureForEdit(GLuint texture)
{
    // Comes before the early return because glTex* calls act on the active unit. With the texture
    // already on unit 7 but unit 2 active from a draw, returning first would let the caller edit
    // unit 2's texture.
    ActiveTexture(kUploadUnit);
    if (m_textures[kUploadUnit] == texture)
        return;
    m_textures[kUploadUnit] = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    ++m_commands;
}

void GlStateCache::BindSampler(int unit, GLuint sampler)
{
    if (m_samplers[unit] == sampler)
        return;
    m_samplers[unit] = sampler;
    // glBindSampler takes the unit itself, so the active unit plays no part.
    glBindSampler(static_cast<GLuint>(unit), sampler);
    ++m_commands;
}

void GlStateCache::ForgetTexture(GLuint texture)
{
    // GL puts 0 in place of a deleted texture on the units of the current context, and this
    // mirrors it. One texture can sit on several units, so the loop doesn't stop at the first
    // match.
    for (GLuint& bound : m_textures)
        if (bound == texture)
            bound = 0;
}

void GlStateCache::ForgetBuffer(GLuint buffer)
{
    if (m_arrayBuffer == buffer)
        m_arrayBuffer = 0;
    if (m_elementBuffer == buffer)
        m_elementBuffer = 0;
}

void GlStateCache::ForgetProgram(GLuint program)
{
    // Unlike textures and buffers, a deleted program stays in use until another replaces it, so 0
    // would be untrue. The unknown value makes the next UseProgram go out, even for a new program
    // given the same name.
    if (m_program == program)
        m_program = 0xFFFFFFFFu;
}

}  // namespace Platform
