// Platform-internal: the OpenGL 3.3 core device. Surfaces are textures stored top row first. The
// back buffer is drawn straight into the device window's framebuffer (bottom row first, so with
// the clip origin at the lower left) while the window shows it unscaled and keeps what its format
// and the depth surface keep; the auto depth surface then is the window's depth buffer. Otherwise
// the device draws into a framebuffer of its own and Present copies the back buffer, flipped and
// scaled to fit at its own proportions between black bars, into the window. Full screen is the
// desktop's: the display keeps its mode. Without a device window it draws offscreen. State
// reaches GL only at a draw, a clear or a copy, and only what differs from what GL already has.
//
// Its life and resources are in GlDevice.cpp, the state upload in GlDeviceStates.cpp, the
// draws, clears, copies and presents in GlDeviceDraws.cpp.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>

#include "Platform/Gfx/GL/GlContext.h"
#include "Platform/Gfx/GL/GlFixedFunction.h"
#include "Platform/Gfx/GL/GlFormats.h"
#include "Platform/Gfx/GL/GlProgramCache.h"
#include "Platform/Gfx/GfxDeviceCore.h"

struct SDL_Window;

namespace Platform {

class GlDevice final : public GfxDeviceCore {
public:
    GlDevice(std::shared_ptr<GlContext> context, const GfxCaps& caps);
    ~GlDevice() override;

    GfxStatistics Statistics() const override;

    // The caps of a GL device on this context.
    static GfxCaps CapsFor(const GlContext& context);

protected:
    HResult BackendCreate(const GfxPresentParameters& params) override;
    HResult BackendReset(const GfxPresentParameters& params) override;
    HResult MakeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                        GfxFormat format, GfxPool pool, bool implicit, std::shared_ptr<GfxTextureCore>* texture) override;
    HResult MakeVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                             std::shared_ptr<GfxVertexBufferCore>* buffer) override;
    HResult MakeIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxPool pool,
                            std::shared_ptr<GfxIndexBufferCore>* buffer) override;
    HResult MakePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                            std::string* errors) override;
    void BackendClear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil) override;
    void BackendPresent(bool keepPicture) override;
    void BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                            std::uint32_t indexCount, std::uint32_t firstVertex, std::uint32_t vertexCount) override;
    void BackendDrawUp(GfxPrimitive type, std::uint32_t vertexCount, const void* vertices,
                       std::uint32_t stride) override;
    void BackendStretchRect(GfxSurfaceCore& source, const GfxRect& sourceRect, GfxSurfaceCore& dest,
                            const GfxRect& destRect, GfxTextureFilter filter) override;
    bool BackendWindowSize(void* window, std::uint32_t* width, std::uint32_t* height) override;

private:
    // What each sampler object was last given; impossible values until the first upload.
    struct SamplerParameters {
        GLint wrapU = -1;
        GLint wrapV = -1;
        GLint minFilter = -1;
        GLint magFilter = -1;
        float lodBias = -1000.0f;
        float minLod = -1000.0f;
        std::array<float, 4> border{-1.0f, -1.0f, -1.0f, -1.0f};
    };

    HResult ApplyWindowMode(const GfxPresentParameters& params);
    // The back buffer shown in the device window, held there or copied into it.
    void ShowInWindow(bool keepPicture);
    void ClearWindowBlack();
    // Everything a draw needs that changed, in GL.
    void PrepareDraw();
    // Binds the targets, in the window or in textures, with the newest pixels of what the
    // operation reads; true when that choice changed.
    bool ApplyTargets(bool readsDepth, bool writesDepth);
    // Whether the window holds the back buffer, decided again at each present.
    void RefreshWindowHold();
    bool WindowCanHold() const;
    void ReadWindowFormat();
    // A rectangle's bottom edge in the window, from its top edge in the back buffer.
    GLint WindowY(std::int32_t top, std::int32_t height) const;
    void ApplyPipeline();
    void ApplyDepthClamp();
    bool DepthTested() const;
    void ApplySamplers();
    void ApplyTextures();
    void UpdateVertexUniforms();
    void UpdateLightUniforms();
    void UpdatePixelUniforms();
    // The keys of the groups that changed, then the program of the state when anything it
    // depends on changed.
    void ApplyProgram(std::uint32_t dirty);
    void ChooseProgram();
    void ApplyAttributes(GLuint buffer, std::uintptr_t offset, std::uint32_t stride);
    // Waits until the frame before the one just presented is drawn.
    void PaceFrames();
    void SetSamplerParameter(int unit, GLenum name, GLint value, GLint& cached);

    std::shared_ptr<GlContext> m_context;
    GlProgramCache m_programs;
    GLuint m_vertexArray = 0;
    GLuint m_userBuffer = 0;  // vertices drawn from user memory
    std::array<GLuint, kGfxMaxTextureStages> m_samplers{};
    std::array<SamplerParameters, kGfxMaxTextureStages> m_samplerParameters;
    GlUniformSet m_uniforms;
    GlProgramKey m_key;
    std::uint64_t m_keyVertexVersion = 0;  // the group versions the key was made from
    std::uint64_t m_keyLightVersion = 0;
    std::uint64_t m_keyPixelVersion = 0;
    GlProgram* m_program = nullptr;  // the program of the current state
    std::uint32_t m_dirty = GfxDirty::All;
    SDL_Window* m_window = nullptr;
    std::uint32_t m_pictureWindowId = 0;  // the window told the back buffer's size; 0 for none
    GlFormat m_windowDepth;  // the window's depth buffer as a texture format; none without one
    GLint m_windowAlphaBits = 0;
    bool m_holdChecked = false;
    bool m_intoWindow = false;  // the current targets are the window's
    int m_swapInterval = 1;
    int m_appliedSwapInterval = -1;
    std::uint64_t m_presentsHeldInWindow = 0;
    GLsync m_lastFrame = nullptr;  // signalled once the last presented frame is drawn
};

}  // namespace Platform
