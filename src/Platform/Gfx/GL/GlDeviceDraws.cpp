// The GL device's work: draws, clears, copies between surfaces and presents, each after the
// states it needs are in GL.
#include "Platform/Gfx/GL/GlDevice.h"

#include <SDL.h>

#include "Platform/Gfx/GL/GlBuffers.h"
#include "Platform/Gfx/GL/GlStateValues.h"
#include "Platform/Gfx/GL/GlTexture.h"
#include "Platform/WindowPicture.h"

namespace Platform {
namespace {
// A frame that takes longer to draw is waited for no more: the next present waits for the next one.
constexpr GLuint64 kFrameWaitLimit = 1'000'000'000;  // nanoseconds
}  // namespace

void GlDevice::BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                                  std::uint32_t indexCount, std::uint32_t firstVertex, std::uint32_t vertexCount)
{
    if (!m_context->MakeCurrent())
        return;
    PrepareDraw();
    auto* vertices = static_cast<GlVertexBuffer*>(static_cast<GfxVertexBufferCore*>(BoundStream()));
    auto* indices = static_cast<GlIndexBuffer*>(static_cast<GfxIndexBufferCore*>(BoundIndices()));
    // Only what the draw reads reaches GL.
    const std::uint32_t stride = StreamStride();
    vertices->Prepare(StreamOffset() + firstVertex * stride, StreamOffset() + (firstVertex + vertexCount) * stride);
    indices->Prepare(startIndex * 2, (startIndex + indexCount) * 2);
    ApplyAttributes(vertices->Name(), StreamOffset(), StreamStride());
    m_context->Cache().BindElementBuffer(indices->Name());
    glDrawElementsBaseVertex(PrimitiveToGl(type), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex) * 2), baseVertex);
}

void GlDevice::BackendDrawUp(GfxPrimitive type, std::uint32_t vertexCount, const void* vertices, std::uint32_t stride)
{
    if (!m_context->MakeCurrent())
        return;
    PrepareDraw();
    const std::size_t bytes = static_cast<std::size_t>(vertexCount) * stride;
    m_context->Cache().BindArrayBuffer(m_userBuffer);
    // Fresh storage for every draw: earlier draws keep theirs.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
    m_context->CountUpload(bytes);
    ApplyAttributes(m_userBuffer, 0, stride);
    glDrawArrays(PrimitiveToGl(type), 0, static_cast<GLsizei>(vertexCount));
}

void GlDevice::BackendClear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil)
{
    if (!m_context->MakeCurrent())
        return;
    m_dirty |= TakeDirty();
    const bool depth = (flags & (GfxClear::ZBuffer | GfxClear::Stencil)) != 0;
    if (ApplyTargets(depth, depth))
        m_dirty |= GfxDirty::Targets;
    GlStateCache& cache = m_context->Cache();
    const GfxViewport& viewport = State().viewport;
    const auto width = static_cast<GLsizei>(viewport.width);
    const auto height = static_cast<GLsizei>(viewport.height);
    const auto y = static_cast<std::int32_t>(viewport.y);
    // Direct3D clears the viewport only, whatever the write masks.
    cache.Scissor(static_cast<GLint>(viewport.x), m_intoWindow ? WindowY(y, height) : y, width, height);
    cache.Enable(GL_SCISSOR_TEST, true);
    GLbitfield bits = 0;
    if (flags & GfxClear::Target) {
        float rgba[4];
        ColorToFloats(color, rgba);
        cache.ColorMask(true, true, true, true);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GfxClear::ZBuffer) {
        cache.DepthMask(true);
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GfxClear::Stencil) {
        glClearStencil(static_cast<GLint>(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    cache.Count();
    glClear(bits);
    // The masks and the scissor belong to the draws again.
    m_dirty |= GfxDirty::RenderStates;
}

void GlDevice::BackendStretchRect(GfxSurfaceCore& source, const GfxRect& sourceRect, GfxSurfaceCore& dest,
                                  const GfxRect& destRect, GfxTextureFilter filter)
{
    if (!m_context->MakeCurrent())
        return;
    m_dirty |= TakeDirty();
    GlStateCache& cache = m_context->Cache();
    const auto& from = static_cast<const GlTexture&>(source.Texture());
    const auto& to = static_cast<const GlTexture&>(dest.Texture());
    // A held back buffer is read from wherever its newest pixels are, and written in the window.
    const bool fromWindow = m_context->NewestInWindow(from.Name());
    const bool intoWindow = m_context->HeldInWindow(to.Name());
    m_context->BringTo(to.Name(), GlContext::Side::Window);
    GLint sourceTop = sourceRect.top, sourceBottom = sourceRect.bottom;
    GLint destTop = destRect.top, destBottom = destRect.bottom;
    if (fromWindow) {
        cache.BindReadFramebuffer(0);
        sourceTop = WindowY(sourceRect.top, 0);
        sourceBottom = WindowY(sourceRect.bottom, 0);
    } else {
        cache.BindReadFramebuffer(m_context->ReadFramebuffer());
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from.Name(),
                               static_cast<GLint>(source.Level()));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    if (intoWindow) {
        cache.BindDrawFramebuffer(0);
        destTop = WindowY(destRect.top, 0);
        destBottom = WindowY(destRect.bottom, 0);
        m_context->WroteOn(to.Name(), GlContext::Side::Window);
    } else {
        // Colour alone: a depth attachment of another size would clip the copy to the smaller one.
        m_context->BindDrawTargets(to.Name(), static_cast<GLint>(dest.Level()), 0, false);
    }
    cache.Enable(GL_SCISSOR_TEST, false);
    glBlitFramebuffer(sourceRect.left, sourceTop, sourceRect.right, sourceBottom, destRect.left, destTop,
                      destRect.right, destBottom, GL_COLOR_BUFFER_BIT, FilterToGl(filter));
    if (!fromWindow)
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    cache.Count(3);
    m_dirty |= GfxDirty::Targets;
}

void GlDevice::BackendPresent(bool keepPicture)
{
    if (!m_context->MakeCurrent())
        return;
    if (m_window == nullptr || m_context->DeviceWindow() != m_window)
        glFlush();
    else
        ShowInWindow(keepPicture);
    PaceFrames();
}

void GlDevice::ShowInWindow(bool keepPicture)
{
    if (m_appliedSwapInterval != m_swapInterval) {
        SDL_GL_SetSwapInterval(m_swapInterval);
        m_appliedSwapInterval = m_swapInterval;
    }
    // The window may have changed size: whether it holds the next frame is decided anew.
    m_holdChecked = false;
    m_dirty |= GfxDirty::Targets;
    const GlTexture& back = static_cast<const GlTexture&>(*BackBuffer());
    if (m_context->HeldInWindow(back.Name())) {
        m_context->BringTo(back.Name(), GlContext::Side::Window);
        // The swap leaves the window's buffer undefined: a picture kept is copied out before it.
        // The next frame draws over the undefined one, as it may after a discarding present.
        if (keepPicture)
            m_context->BringTo(back.Name(), GlContext::Side::Texture);
        SDL_GL_SwapWindow(m_window);
        if (keepPicture)
            m_context->WroteOn(back.Name(), GlContext::Side::Texture);
        ++m_presentsHeldInWindow;
        return;
    }
    GlStateCache& cache = m_context->Cache();
    cache.BindReadFramebuffer(m_context->ReadFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back.Name(), 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    cache.BindDrawFramebuffer(0);
    cache.Enable(GL_SCISSOR_TEST, false);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    const auto backWidth = static_cast<GLint>(back.Width(0));
    const auto backHeight = static_cast<GLint>(back.Height(0));
    const PictureRect picture = FitPicture(backWidth, backHeight, width, height);
    if (picture.width != width || picture.height != height)
        ClearWindowBlack();
    const GLenum filter = picture.width == backWidth && picture.height == backHeight ? GL_NEAREST : GL_LINEAR;
    // The back buffer is stored top row first; the window's framebuffer bottom row first.
    const GLint top = height - picture.y;
    glBlitFramebuffer(0, 0, backWidth, backHeight, picture.x, top, picture.x + picture.width, top - picture.height,
                      GL_COLOR_BUFFER_BIT, filter);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    SDL_GL_SwapWindow(m_window);
}

// The bars beside a picture of another shape than the window's.
void GlDevice::ClearWindowBlack()
{
    m_context->Cache().ColorMask(true, true, true, true);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_context->Cache().Count();
    // The mask belongs to the draws again.
    m_dirty |= GfxDirty::RenderStates;
}

// A swap need not wait for anything (an offscreen surface's does nothing at all), and then the
// software rasteriser's queue of frames grows without end, each frame holding its memory. As a
// chain of two buffers would, a present lets one frame at most be drawn behind the next one made.
void GlDevice::PaceFrames()
{
    const GLsync presented = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (m_lastFrame != nullptr) {
        glClientWaitSync(m_lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitLimit);
        glDeleteSync(m_lastFrame);
    }
    m_lastFrame = presented;
}

}  // namespace Platform
