// The GL context's back buffer held in the device window: which side has the newest pixels, and
// the flipped copies between the window's framebuffer and the textures.
#include "Platform/Gfx/GL/GlContext.h"

#include <utility>

namespace Platform {

void GlContext::HoldInWindow(GLuint color, GLuint depth, bool depthHasStencil, GLsizei width, GLsizei height)
{
    // An unchanged hold returns early to keep its record of the newest side; starting over would
    // mark both sides equal and lose a pending copy.
    if (m_heldColor.texture == color && m_heldDepth.texture == depth && m_heldWidth == width &&
        m_heldHeight == height)
        return;
    // The copies back need the old names and size, so this comes before they are replaced.
    ReleaseWindowHold();
    m_heldColor = {color, Side::Both};
    m_heldDepth = {depth, Side::Both};
    m_heldDepthHasStencil = depthHasStencil;
    m_heldWidth = width;
    m_heldHeight = height;
}

void GlContext::ReleaseWindowHold()
{
    BringTo(m_heldColor.texture, Side::Texture);
    BringTo(m_heldDepth.texture, Side::Texture);
    m_heldColor = m_heldDepth = {};
}

bool GlContext::HeldInWindow(GLuint texture) const
{
    // A missing surface is stored as 0, so texture 0 must be ruled out or it would match an empty
    // slot.
    return texture != 0 && (texture == m_heldColor.texture || texture == m_heldDepth.texture);
}

bool GlContext::NewestInWindow(GLuint texture) const
{
    const HeldSurface* held = Held(texture);
    return held != nullptr && held->newest == Side::Window;
}

const GlContext::HeldSurface* GlContext::Held(GLuint texture) const
{
    if (!HeldInWindow(texture))
        return nullptr;
    return texture == m_heldColor.texture ? &m_heldColor : &m_heldDepth;
}

GlContext::HeldSurface* GlContext::Held(GLuint texture)
{
    // std::as_const picks the const overload; without it this function would call itself forever.
    // Casting const away is allowed because the object here is not const.
    return const_cast<HeldSurface*>(std::as_const(*this).Held(texture));
}

// The context must be current. If the window is newest, asking for Texture copies once and marks
// both sides equal, so asking again does nothing.
void GlContext::BringTo(GLuint texture, Side side)
{
    HeldSurface* held = Held(texture);
    if (held == nullptr || held->newest == side || held->newest == Side::Both)
        return;
    CopyHeld(*held, side);
    held->newest = Side::Both;
}

void GlContext::WroteOn(GLuint texture, Side side)
{
    // No pixels move here. A write that covers only part of the surface needs BringTo for that
    // side first, or newer pixels on the other side are lost.
    if (HeldSurface* held = Held(texture))
        held->newest = side;
}

void GlContext::CopyHeld(const HeldSurface& held, Side to)
{
    // The surface is told by its address, so `held` must be the member itself and not a copy.
    const bool depth = &held == &m_heldDepth;
    const GLbitfield mask = !depth                 ? GL_COLOR_BUFFER_BIT
                            : m_heldDepthHasStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                                   : GL_DEPTH_BUFFER_BIT;
    // A blit is clipped by the scissor test, which would leave part of the surface uncopied.
    m_cache.Enable(GL_SCISSOR_TEST, false);
    if (to == Side::Window) {
        const GLenum attachment = !depth                 ? GL_COLOR_ATTACHMENT0
                                  : m_heldDepthHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                         : GL_DEPTH_ATTACHMENT;
        m_cache.BindReadFramebuffer(m_readFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, held.texture, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        m_cache.BindDrawFramebuffer(0);
        // The target's y runs from the height down to 0, which flips the image: at height 600, row
        // 0 lands on row 599. Depth and stencil blits accept only GL_NEAREST.
        glBlitFramebuffer(0, 0, m_heldWidth, m_heldHeight, 0, m_heldHeight, m_heldWidth, 0, mask, GL_NEAREST);
        // The read framebuffer is shared with other copies, so it must not keep this texture
        // attached.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    } else {
        // Both held textures together: the drawing framebuffer is complete at their size.
        BindDrawTargets(m_heldColor.texture, 0, m_heldDepth.texture, m_heldDepthHasStencil);
        m_cache.BindReadFramebuffer(0);
        glBlitFramebuffer(0, 0, m_heldWidth, m_heldHeight, 0, m_heldHeight, m_heldWidth, 0, mask, GL_NEAREST);
    }
    m_cache.Count(3);
}

}  // namespace Platform
