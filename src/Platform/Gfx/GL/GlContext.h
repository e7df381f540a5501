// Platform-internal: one OpenGL 3.3 core context with the GL state a device and its resources
// share. The context is made on a small hidden window of its own and is current on it until its
// device presents to a window; from then on it stays current on that window, since a switch of
// drawables makes the driver set the window's buffers up again at every present. When that
// window goes (or the device does), the hidden window takes over again, so resources that
// outlive their device (or the game window) can still delete their GL objects. Resources hold
// the context, so it lives until the last of them is gone.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Gfx/GL/GlStateCache.h"
#include "Platform/Result.h"

struct SDL_Window;

namespace Platform {

class GlContext {
public:
    // A new context (SDL video is started for it); HR_GFX_NOT_AVAILABLE without GL 3.3 and
    // clip control.
    static HResult Create(std::shared_ptr<GlContext>* context);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes the context current on its drawable (the device window while it lives, else its own
    // window); false once SDL video is gone (process exit), when no GL call may be made any more.
    bool MakeCurrent();
    // Makes a device window the drawable and the context current on it (null: the context's own
    // window again); false when the window has no GL, which leaves the own window the drawable.
    bool UseWindow(SDL_Window* window);
    // The device window the context is current on; null once it has gone.
    SDL_Window* DeviceWindow() const { return m_deviceWindow; }

    GlStateCache& Cache() { return m_cache; }
    // A framebuffer for reading back and copying surfaces.
    GLuint ReadFramebuffer() const { return m_readFramebuffer; }
    // Attaches a colour level and a depth texture (0: none) to the drawing framebuffer and
    // binds it for drawing.
    void BindDrawTargets(GLuint color, GLint colorLevel, GLuint depth, bool depthHasStencil);
    // Where the vertex attributes were last pointed: a buffer, a byte offset, a stride, a format.
    struct AttributeSource {
        GLuint buffer = 0;
        std::uintptr_t offset = 0;
        std::uint32_t stride = 0;
        std::uint32_t fvf = 0;
        bool operator==(const AttributeSource&) const = default;
    };
    AttributeSource& Attributes() { return m_attributes; }
    // The back buffer and depth surface a device draws straight into its window's framebuffer,
    // which stores the bottom row first. The newest pixels of each may be in the window or in
    // the texture; they are copied across, flipped, only when the other side is used.
    enum class Side : std::uint8_t { Both, Window, Texture };
    void HoldInWindow(GLuint color, GLuint depth, bool depthHasStencil, GLsizei width, GLsizei height);
    // The newest pixels go back into the textures, which stop being held.
    void ReleaseWindowHold();
    bool HeldInWindow(GLuint texture) const;
    // Whether the window alone has the newest pixels of a held texture.
    bool NewestInWindow(GLuint texture) const;
    // Makes `side` have the newest pixels of a held texture; nothing for other textures.
    void BringTo(GLuint texture, Side side);
    // A held texture was written on `side` alone.
    void WroteOn(GLuint texture, Side side);

    // A GL object is going away: out of every binding, attachment and attribute source.
    void ForgetTexture(GLuint texture);
    void ForgetBuffer(GLuint buffer);
    // Whether 16-bit R5G6B5 storage exists (GL 4.1 or ES2 compatibility).
    bool HasRgb565() const { return m_hasRgb565; }
    std::int32_t MaxTextureSize() const { return m_maxTextureSize; }

    // Uploads to GL buffers and textures.
    void CountUpload(std::uint64_t bytes)
    {
        ++m_uploads;
        m_uploadBytes += bytes;
    }
    std::uint64_t Uploads() const { return m_uploads; }
    std::uint64_t UploadBytes() const { return m_uploadBytes; }
    // Buffer locks mapped straight in GL's storage.
    void CountLockInPlace() { ++m_locksInPlace; }
    std::uint64_t LocksInPlace() const { return m_locksInPlace; }

private:
    struct HeldSurface {
        GLuint texture = 0;
        Side newest = Side::Both;
    };

    GlContext() = default;
    // The held surface of a texture; null for a texture not held.
    const HeldSurface* Held(GLuint texture) const;
    HeldSurface* Held(GLuint texture);
    void CopyHeld(const HeldSurface& held, Side to);

    SDL_Window* m_window = nullptr;
    SDL_Window* m_deviceWindow = nullptr;
    std::uint32_t m_deviceWindowId = 0;  // tells a window still alive from one gone
    void* m_context = nullptr;
    bool m_videoStarted = false;
    GlStateCache m_cache;
    GLuint m_readFramebuffer = 0;
    GLuint m_drawFramebuffer = 0;
    GLuint m_drawColor = 0;
    GLint m_drawColorLevel = 0;
    GLuint m_drawDepth = 0;
    bool m_drawDepthHasStencil = false;
    AttributeSource m_attributes;
    HeldSurface m_heldColor;
    HeldSurface m_heldDepth;
    bool m_heldDepthHasStencil = false;
    GLsizei m_heldWidth = 0;
    GLsizei m_heldHeight = 0;
    bool m_hasRgb565 = false;
    std::int32_t m_maxTextureSize = 0;
    std::uint64_t m_uploads = 0;
    std::uint64_t m_uploadBytes = 0;
    std::uint64_t m_locksInPlace = 0;
};

}  // namespace Platform
