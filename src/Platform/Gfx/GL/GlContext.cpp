/*
 * Sets up one GL context on a hidden window, keeps it current on the right drawable and takes it
 * down again. Create hands the context out only after its checks pass; on an early return the
 * destructor undoes the steps that the members record as done. Later calls go through MakeCurrent,
 * whose quick path trusts the two file-wide variables, so code that changes the current context
 * must update them as well. Attachments and attribute sources are remembered to skip repeated GL
 * calls, which is why objects must be forgotten before they are deleted.
 */
#include "Platform/Gfx/GL/GlContext.h"

#include <SDL.h>
#include <malloc.h>

#include "Platform/DriverModules.h"
#include "Platform/GfxResult.h"

namespace Platform {
namespace {
// The drawable and context last made current, so that making them current again costs nothing.
SDL_Window* g_currentWindow = nullptr;
void* g_currentContext = nullptr;

bool SdlVideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// The record changes only after SDL succeeds, so a failed switch is not remembered as current.
bool MakeCurrentNow(SDL_Window* window, void* context)
{
    if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) != 0)
        return false;
    g_currentWindow = window;
    g_currentContext = context;
    return true;
}

bool MakeCurrentIfChanged(SDL_Window* window, void* context)
{
    return (g_currentWindow == window && g_currentContext == context) || MakeCurrentNow(window, context);
}

// 256 << 20 is 268,435,456 bytes, or 256 MiB, which fits the int that mallopt takes.
constexpr int kKeptHeap = 256 << 20;

// The version is major times ten plus minor, so 45 is GL 4.5, where clip control became core. A
// context must be current for either question.
bool HasClipControl() { return epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"); }
}  // namespace

HResult GlContext::Create(std::shared_ptr<GlContext>* context)
{
    context->reset();
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<GlContext> made(new GlContext);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return HR_GFX_NOT_AVAILABLE;
    // From here on the destructor owes SDL one SDL_QuitSubSystem; before this point it returns at
    // once.
    made->m_videoStarted = true;
    // The software rasteriser allocates its frame's bins while drawing and frees them at the
    // present; the heap keeps that memory for the next frame instead of giving it back to the
    // system and faulting it in again every frame.
    mallopt(M_TRIM_THRESHOLD, kKeptHeap);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    made->m_window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (made->m_window == nullptr)
        return HR_GFX_NOT_AVAILABLE;
    made->m_context = SDL_GL_CreateContext(made->m_window);
    if (made->m_context == nullptr || !made->MakeCurrent())
        return HR_GFX_NOT_AVAILABLE;
    PinGraphicsDriverModules();
    if (epoxy_gl_version() < 33 || !HasClipControl())
        return HR_GFX_NOT_AVAILABLE;
    // Direct3D's clip space: depth 0..1, and surfaces stored top row first.
    made->m_cache.ClipOrigin(GL_UPPER_LEFT);
    // Rows are packed without padding: 5 pixels of 3 bytes take 15 bytes, where GL's default
    // alignment of 4 would expect 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGenFramebuffers(1, &made->m_readFramebuffer);
    glGenFramebuffers(1, &made->m_drawFramebuffer);
    made->m_hasRgb565 = epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &made->m_maxTextureSize);
    *context = std::move(made);
    return HR_OK;
}

GlContext::~GlContext()
{
    if (!m_videoStarted)
        return;
    if (!SdlVideoUp())  // SDL was shut down under us: the process is ending
        return;
    if (m_context != nullptr) {
        // Framebuffers can be deleted only with their context current. If Create stopped before
        // making them, the names are 0, which GL ignores.
        if (MakeCurrent()) {
            const GLuint framebuffers[] = {m_readFramebuffer, m_drawFramebuffer};
            glDeleteFramebuffers(2, framebuffers);
        }
        SDL_GL_MakeCurrent(nullptr, nullptr);
        // A later context or window could get the same address, and a stale record would then make
        // MakeCurrentIfChanged skip a switch it needs.
        g_currentWindow = nullptr;
        g_currentContext = nullptr;
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    }
    if (m_window != nullptr)
        SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::BindDrawTargets(GLuint color, GLint colorLevel, GLuint depth, bool depthHasStencil)
{
    // The attachment calls below act on whichever framebuffer is bound for drawing, so this must
    // come first even when the attachments turn out unchanged.
    m_cache.BindDrawFramebuffer(m_drawFramebuffer);
    if (m_drawColor != color || m_drawColorLevel != colorLevel) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, colorLevel);
        m_drawColor = color;
        m_drawColorLevel = colorLevel;
        m_cache.Count();
    }
    if (m_drawDepth != depth || m_drawDepthHasStencil != depthHasStencil) {
        // Detach first so that a depth-only surface never leaves a stale stencil attachment.
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if (depth != 0)
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER,
                                   depthHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   GL_TEXTURE_2D, depth, 0);
        m_drawDepth = depth;
        m_drawDepthHasStencil = depthHasStencil;
        m_cache.Count(2);
    }
}

void GlContext::ForgetTexture(GLuint texture)
{
    m_cache.ForgetTexture(texture);
    if (HeldInWindow(texture))
        m_heldColor = m_heldDepth = {};
    // Deleting a texture detaches it only from framebuffers bound at that moment, so the drawing
    // framebuffer is bound and cleared by hand. Zeroing the record makes a new texture with the
    // same name attach afresh.
    if (m_drawColor == texture || m_drawDepth == texture) {
        m_cache.BindDrawFramebuffer(m_drawFramebuffer);
        if (m_drawColor == texture) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            m_drawColor = 0;
        }
        if (m_drawDepth == texture) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            m_drawDepth = 0;
        }
    }
}

void GlContext::ForgetBuffer(GLuint buffer)
{
    m_cache.ForgetBuffer(buffer);
    // Otherwise a new buffer given this name could match the old source, and its attributes would
    // not be pointed again.
    if (m_attributes.buffer == buffer)
        m_attributes = {};
}

bool GlContext::MakeCurrent()
{
    if (!SdlVideoUp())
        return false;
    // A destroyed device window leaves no context current; the own window takes over.
    if (m_deviceWindow != nullptr && SDL_GetWindowFromID(m_deviceWindowId) != m_deviceWindow) {
        // The stored pointer is only compared, never followed, because the window may be gone. The
        // ID settles it, as a new window at the same address has another ID.
        m_deviceWindow = nullptr;
        return MakeCurrentNow(m_window, m_context);
    }
    return MakeCurrentIfChanged(m_deviceWindow != nullptr ? m_deviceWindow : m_window, m_context);
}

bool GlContext::UseWindow(SDL_Window* window)
{
    m_deviceWindow = nullptr;
    if (!SdlVideoUp())
        return false;
    // The switch is made without asking the record, so a new window at an old one's address is not
    // taken for current. On failure the own window takes over and the result is false; for a null
    // window that fallback is the request itself.
    if (window == nullptr || !MakeCurrentNow(window, m_context)) {
        MakeCurrentNow(m_window, m_context);
        return window == nullptr;
    }
    m_deviceWindow = window;
    m_deviceWindowId = SDL_GetWindowID(window);
    return true;
}

}  // namespace Platform
