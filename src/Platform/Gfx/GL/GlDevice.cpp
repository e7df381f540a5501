/*
 * Sets up, resets and tears down an OpenGL rendering device and makes its textures, buffers and
 * pixel shaders. BackendCreate makes the GL objects the draws share (a vertex array, a buffer for
 * user vertices, one sampler per texture unit, the programs) and then, like BackendReset, goes
 * through ApplyWindowMode, which attaches the window and reads its depth and alpha format.
 * MakeTexture gives that depth format to the implicit depth surface, so the window mode has to be
 * applied before that surface is made. Failures come back as HResult codes, with the caller's
 * output pointer left untouched.
 */
#include "Platform/Gfx/GL/GlDevice.h"

#include <SDL.h>

#include "Platform/Gfx/GL/GlBuffers.h"
#include "Platform/Gfx/GL/GlFormats.h"
#include "Platform/Gfx/GL/GlPixelShader.h"
#include "Platform/Gfx/GL/GlTexture.h"
#include "Platform/WindowPicture.h"

namespace Platform {
namespace {
// Errors left by earlier calls, so that the next check sees only its own.
void DiscardGlErrors()
{
    // GL can hold several error flags at once and glGetError clears one per call, hence the loop.
    while (glGetError() != GL_NO_ERROR) {
    }
}
}  // namespace

// Makes no GL call: the GL objects wait for BackendCreate, where a failure can be returned.
GlDevice::GlDevice(std::shared_ptr<GlContext> context, const GfxCaps& caps)
    : GfxDeviceCore(std::make_shared<GfxResourceHome>(), caps), m_context(std::move(context))
{
}

GlDevice::~GlDevice()
{
    // Needs no GL, so it comes before the early return and runs even when the context cannot be
    // made current.
    SetWindowPicture(m_pictureWindowId, 0, 0);
    if (!m_context->MakeCurrent())
        return;
    // Null when nothing was presented yet, which glDeleteSync ignores; the deletes of zero names
    // below are ignored likewise.
    glDeleteSync(m_lastFrame);
    GlStateCache& cache = m_context->Cache();
    m_programs.Delete(cache);
    // Before the name is freed: GL may hand the same name out again, and a remembered one would
    // pass for the new buffer.
    m_context->ForgetBuffer(m_userBuffer);
    glDeleteBuffers(1, &m_userBuffer);
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    // Deleting a sampler unbinds it in GL; this keeps the cache from going on with names that no
    // longer exist.
    for (int unit = 0; unit < static_cast<int>(m_samplers.size()); ++unit)
        cache.BindSampler(unit, 0);
    cache.BindVertexArray(0);
    glDeleteVertexArrays(1, &m_vertexArray);
    m_context->UseWindow(nullptr);
}

GfxCaps GlDevice::CapsFor(const GlContext& context)
{
    // Static because the constructor already wants the caps. The texture limit is the context's
    // own; the lights and stages are the sizes of the arrays the state upload fills.
    GfxCaps caps;
    caps.devCaps = GfxDevCaps::HwTransformAndLight;
    caps.pixelShaderVersion = GfxPixelShaderVersion(2, 0);
    caps.maxTextureWidth = static_cast<std::uint32_t>(context.MaxTextureSize());
    caps.maxTextureHeight = static_cast<std::uint32_t>(context.MaxTextureSize());
    caps.maxActiveLights = kGfxMaxLights;
    caps.maxTextureBlendStages = kGfxMaxTextureStages;
    caps.maxSimultaneousTextures = kGfxMaxTextureStages;
    return caps;
}

GfxStatistics GlDevice::Statistics() const
{
    GfxStatistics statistics = GfxDeviceCore::Statistics();
    // The command and upload counts are kept by the context and its cache, not by the device.
    statistics.stateCommands = m_context->Cache().Commands();
    statistics.uploads = m_context->Uploads();
    statistics.uploadBytes = m_context->UploadBytes();
    statistics.programsBuilt = m_programs.ProgramsBuilt();
    statistics.presentsHeldInWindow = m_presentsHeldInWindow;
    statistics.locksInPlace = m_context->LocksInPlace();
    return statistics;
}

HResult GlDevice::BackendCreate(const GfxPresentParameters& params)
{
    if (!m_context->MakeCurrent())
        return HR_GFX_NOT_AVAILABLE;
    GlStateCache& cache = m_context->Cache();
    // The core profile draws nothing without a bound vertex array, and the attribute switches
    // below are stored in it, so it is bound first.
    glGenVertexArrays(1, &m_vertexArray);
    cache.BindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_userBuffer);
    glGenSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    // Sampler i stays bound to unit i from here to the destructor, so ApplySamplers changes
    // parameters and no bindings.
    for (int unit = 0; unit < static_cast<int>(m_samplers.size()); ++unit)
        cache.BindSampler(unit, m_samplers[static_cast<std::size_t>(unit)]);
    glEnableVertexAttribArray(GlAttribute::Position);
    // What a vertex without the element reads: no normal, white diffuse, black specular.
    glVertexAttrib3f(GlAttribute::Normal, 0.0f, 0.0f, 0.0f);
    // These constants belong to the context, not to the vertex array. They come into use when
    // ApplyAttributes disables an attribute's array.
    glVertexAttrib4f(GlAttribute::Diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(GlAttribute::Specular, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib2f(GlAttribute::Tex0, 0.0f, 0.0f);
    glVertexAttrib2f(GlAttribute::Tex1, 0.0f, 0.0f);
    if (!m_programs.Create())
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    return ApplyWindowMode(params);
}

HResult GlDevice::BackendReset(const GfxPresentParameters& params)
{
    // The next draw uploads its states afresh, and the cleared m_holdChecked makes the next
    // ApplyTargets decide again whether the window can hold the back buffer.
    m_dirty = GfxDirty::All;
    m_context->ReleaseWindowHold();
    m_holdChecked = false;
    return ApplyWindowMode(params);
}

HResult GlDevice::ApplyWindowMode(const GfxPresentParameters& params)
{
    // Every interval other than Immediate waits for one refresh.
    m_swapInterval = params.presentationInterval == GfxPresentInterval::Immediate ? 0 : 1;
    // A value m_swapInterval never takes, so that the next ShowInWindow sets the interval whatever
    // it was before.
    m_appliedSwapInterval = -1;
    m_window = static_cast<SDL_Window*>(params.deviceWindow);
    // Cleared ahead of the early returns: a device without a window must not keep the format of
    // the one before.
    m_windowDepth = {};
    m_windowAlphaBits = 0;
    // The former window is told before its id is forgotten.
    SetWindowPicture(m_pictureWindowId, 0, 0);
    m_pictureWindowId = 0;
    if (m_window == nullptr)
        return m_context->UseWindow(nullptr) ? HR_OK : HR_GFX_NOT_AVAILABLE;
    // A window without GL cannot show the device's pictures.
    if (!m_context->UseWindow(m_window))
        return HR_GFX_NOT_AVAILABLE;
    // Only after UseWindow, since it queries the framebuffer of the window now attached.
    ReadWindowFormat();
    m_pictureWindowId = SDL_GetWindowID(m_window);
    SetWindowPicture(m_pictureWindowId, static_cast<int>(params.backBufferWidth),
                     static_cast<int>(params.backBufferHeight));
    // SDL's desktop full-screen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test finds
    // both kinds.
    const bool fullScreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (params.windowed) {
        if (fullScreen)
            SDL_SetWindowFullscreen(m_window, 0);
        return HR_OK;
    }
    // The display keeps its mode: a flat panel would stretch another one out of proportion, so
    // a back buffer of another size is scaled into the desktop at its own (ShowInWindow).
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return HR_GFX_NOT_AVAILABLE;
    return HR_OK;
}

void GlDevice::ReadWindowFormat()
{
    // The queries ask about the draw framebuffer, and 0 is the window's.
    m_context->Cache().BindDrawFramebuffer(0);
    GLint alpha = 0, depth = 0, stencil = 0, depthType = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                          &alpha);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE,
                                          &depthType);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencil);
    // A buffer the window does not have answers with an error and leaves its size at 0.
    DiscardGlErrors();
    m_windowAlphaBits = alpha;
    m_windowDepth = {};
    // With a floating-point depth buffer or none, m_windowDepth stays empty. WindowCanHold then
    // refuses a back buffer that has an auto depth surface.
    if (depthType != GL_UNSIGNED_NORMALIZED)
        return;
    // GL copies depth between framebuffers only when the formats match, so the sizes must name the
    // exact one: 24 and 8 bits give the packed format, 24 and 0 give GL_DEPTH_COMPONENT24.
    if (depth == 24 && stencil == 8)
        m_windowDepth = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, false};
    else if (depth == 32)
        m_windowDepth = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false, false};
    else if (depth == 24)
        m_windowDepth = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false, false};
    else if (depth == 16)
        m_windowDepth = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false, false};
}

bool GlDevice::BackendWindowSize(void* window, std::uint32_t* width, std::uint32_t* height)
{
    // Zero from the start, so that a query that fails ends in false and leaves the outputs alone.
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), &w, &h);
    if (w <= 0 || h <= 0)
        return false;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    return true;
}

HResult GlDevice::MakeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                              GfxFormat format, GfxPool pool, bool implicit, std::shared_ptr<GfxTextureCore>* texture)
{
    GlFormat gl;
    if (!GlFormatFor(format, m_context->HasRgb565(), &gl))
        return HR_GFX_NOT_AVAILABLE;
    // The auto depth surface takes the window's depth format, so that its pixels can move between
    // the two; it needs the stencil it was asked for.
    const bool windowDepth = m_windowDepth.internalFormat != GL_NONE &&
                             (format != GfxFormat::D24S8 || m_windowDepth.format == GL_DEPTH_STENCIL);
    // With a 24/8 window an implicit D16 surface becomes GL_DEPTH24_STENCIL8. An implicit D24S8
    // one on a window without stencil keeps its own format, and the picture is then copied at
    // present.
    if (implicit && GfxFormatIsDepth(format) && windowDepth)
        gl = m_windowDepth;
    if (!m_context->MakeCurrent())
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    // An older out-of-memory error would otherwise be blamed on this texture.
    DiscardGlErrors();
    auto made = std::make_shared<GlTexture>(m_context, ResourceHome(), width, height, levels, usage, format, pool,
                                            implicit, gl);
    if (glGetError() == GL_OUT_OF_MEMORY || made->Name() == 0)
        return HR_GFX_OUT_OF_VIDEO_MEMORY;
    *texture = std::move(made);
    return HR_OK;
}

HResult GlDevice::MakeVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, GfxPool pool,
                                   std::shared_ptr<GfxVertexBufferCore>* buffer)
{
    if (!m_context->MakeCurrent())
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    DiscardGlErrors();
    // Checked as in MakeTexture: by the error left behind and by the name.
    auto made = std::make_shared<GlVertexBuffer>(m_context, ResourceHome(), length, usage, fvf, pool);
    if (glGetError() == GL_OUT_OF_MEMORY || made->Name() == 0)
        return HR_GFX_OUT_OF_VIDEO_MEMORY;
    *buffer = std::move(made);
    return HR_OK;
}

HResult GlDevice::MakeIndexBuffer(std::uint32_t length, std::uint32_t usage, GfxPool pool,
                                  std::shared_ptr<GfxIndexBufferCore>* buffer)
{
    if (!m_context->MakeCurrent())
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    DiscardGlErrors();
    auto made = std::make_shared<GlIndexBuffer>(m_context, ResourceHome(), length, usage, pool);
    if (glGetError() == GL_OUT_OF_MEMORY || made->Name() == 0)
        return HR_GFX_OUT_OF_VIDEO_MEMORY;
    *buffer = std::move(made);
    return HR_OK;
}

HResult GlDevice::MakePixelShader(const std::string& code, std::shared_ptr<GfxPixelShader>* shader,
                                  std::string* errors)
{
    if (!m_context->MakeCurrent())
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    const GLuint pixelStage = GlEffectPixelShader(code, errors);
    if (pixelStage == 0)
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    // Linked here with the general vertex shader, so that a shader that cannot link is reported
    // with its errors now and not at a draw.
    std::unique_ptr<GlProgram> general = GlProgram::Link(m_programs.GeneralVertexShader(), pixelStage, errors);
    if (!general) {
        // No GlPixelShader has taken the stage yet, so it is deleted here.
        glDeleteShader(pixelStage);
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    }
    *shader = std::make_shared<GlPixelShader>(m_context, ResourceHome(), pixelStage, std::move(general));
    return HR_OK;
}

}  // namespace Platform
