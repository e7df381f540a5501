/*
 * Carries out the device's fixed-function state and drawing calls with OpenGL. The base class
 * keeps the state and reports what changed as dirty bits; PrepareDraw turns those bits into
 * pipeline, sampler, texture and uniform updates before each draw. Clears, copies and presents
 * change GL state behind the draws, so they leave bits in m_dirty that make the next draw set it
 * again. Work goes through a shared context that must be current first. GlSystem makes one context
 * early to learn the caps, then gives it to the first device.
 */
#include "Platform/GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Platform/GlFormats.h"
#include "Platform/GlResources.h"

namespace Platform {
namespace {
// Vertex attribute locations of the fixed-function program.
enum Attribute : GLuint { AttribPosition, AttribNormal, AttribDiffuse, AttribSpecular, AttribTex0, AttribTex1, AttribCount };

// Always and any value outside the enumeration share the default, so an unknown function lets
// everything pass.
GLenum CompareToGl(std::uint32_t value)
{
    switch (static_cast<GfxCompare>(value)) {
    case GfxCompare::Never: return GL_NEVER;
    case GfxCompare::Less: return GL_LESS;
    case GfxCompare::Equal: return GL_EQUAL;
    case GfxCompare::LessEqual: return GL_LEQUAL;
    case GfxCompare::Greater: return GL_GREATER;
    case GfxCompare::NotEqual: return GL_NOTEQUAL;
    case GfxCompare::GreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The caller chooses what an unknown factor becomes. ApplyPipeline passes one for the source and
// zero for the destination, which together amount to a plain overwrite.
GLenum BlendToGl(std::uint32_t value, GLenum fallback)
{
    switch (static_cast<GfxBlend>(value)) {
    case GfxBlend::Zero: return GL_ZERO;
    case GfxBlend::One: return GL_ONE;
    case GfxBlend::SrcColor: return GL_SRC_COLOR;
    case GfxBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case GfxBlend::SrcAlpha: return GL_SRC_ALPHA;
    case GfxBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlend::DestAlpha: return GL_DST_ALPHA;
    case GfxBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case GfxBlend::DestColor: return GL_DST_COLOR;
    case GfxBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case GfxBlend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    }
    return fallback;
}

GLenum BlendOpToGl(std::uint32_t value)
{
    switch (static_cast<GfxBlendOp>(value)) {
    case GfxBlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case GfxBlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case GfxBlendOp::Min: return GL_MIN;
    case GfxBlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum PrimitiveToGl(GfxPrimitive type)
{
    switch (type) {
    case GfxPrimitive::PointList: return GL_POINTS;
    case GfxPrimitive::LineList: return GL_LINES;
    case GfxPrimitive::LineStrip: return GL_LINE_STRIP;
    case GfxPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case GfxPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Wrap has its own case so that the fall-through can mean clamping: an unknown mode does not
// repeat the texture.
GLint AddressToGl(std::uint32_t value)
{
    switch (static_cast<GfxTextureAddress>(value)) {
    case GfxTextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case GfxTextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case GfxTextureAddress::Border: return GL_CLAMP_TO_BORDER;
    case GfxTextureAddress::Wrap: return GL_REPEAT;
    }
    return GL_CLAMP_TO_EDGE;  // mirror-once and unknown modes
}

// GL folds Direct3D's two settings into one value: min picks the filter within a level, mip the
// one between levels. Linear with a mip filter of Point gives GL_LINEAR_MIPMAP_NEAREST. With no
// mip filter the plain forms keep sampling to the base level. Anisotropic is treated as linear in
// both places.
GLint MinFilterToGl(std::uint32_t min, std::uint32_t mip)
{
    const bool linear = static_cast<GfxTextureFilter>(min) == GfxTextureFilter::Linear ||
                        static_cast<GfxTextureFilter>(min) == GfxTextureFilter::Anisotropic;
    switch (static_cast<GfxTextureFilter>(mip)) {
    case GfxTextureFilter::Point:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case GfxTextureFilter::Linear:
    case GfxTextureFilter::Anisotropic:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLint MagFilterToGl(std::uint32_t mag)
{
    const auto filter = static_cast<GfxTextureFilter>(mag);
    return filter == GfxTextureFilter::Linear || filter == GfxTextureFilter::Anisotropic ? GL_LINEAR : GL_NEAREST;
}

// Takes alpha from the top byte but writes it last: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ColorToFloats(GfxColor color, float* out)
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

void ValueToFloats(const GfxColorValue& value, float* out)
{
    out[0] = value.r;
    out[1] = value.g;
    out[2] = value.b;
    out[3] = value.a;
}

void MatrixToFloats(const SPMatrix& matrix, float* out) { std::memcpy(out, matrix.m, sizeof(matrix.m)); }

// The inverse transpose of the upper 3x3 of a matrix, which carries normals (row layout).
void NormalMatrix(const SPMatrix& worldView, float* out)
{
    // Translation and the fourth column are cleared so that the 4x4 inverse acts on the upper 3x3
    // alone; normals are directions and must not move with the object.
    SPMatrix linear = worldView;
    linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0f;
    linear.m[0][3] = linear.m[1][3] = linear.m[2][3] = 0.0f;
    linear.m[3][3] = 1.0f;
    SPMatrix inverse;
    // A matrix without an inverse, such as one that scales an axis to zero, falls back to the
    // identity so that the output is still defined.
    if (!MatrixInverse(linear, inverse))
        inverse = MatrixIdentity();
    // Swapping the indices does the transposing. A scale of 2 along x leaves 0.5 there, which
    // keeps normals perpendicular to the stretched surface.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[row * 3 + column] = inverse.m[column][row];
}

// The colour source a material colour takes, after Direct3D's fall-back to the material.
std::int32_t ColorSource(const GfxStateBlock& state, GfxRenderState which, bool hasDiffuse, bool hasSpecular)
{
    // The results are the numbers of GfxMaterialSource: 0 the material, 1 the vertex diffuse, 2
    // the vertex specular. With ColorVertex off the vertex colours are ignored even when present.
    if (state.Render(GfxRenderState::ColorVertex) == 0)
        return 0;
    const auto source = static_cast<GfxMaterialSource>(state.Render(which));
    if (source == GfxMaterialSource::Color1 && hasDiffuse)
        return 1;
    if (source == GfxMaterialSource::Color2 && hasSpecular)
        return 2;
    return 0;
}

// Compares bytes, not values, so 0.0 and -0.0 count as different; that costs no more than one
// needless version step. T has to be a plain block of data without pointers to follow.
template <class T>
bool Differs(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}
}  // namespace

// ============================================================================================
// GlDevice
// ============================================================================================
GlDevice::GlDevice(std::shared_ptr<GlContext> context, const GfxCaps& caps)
    : GfxDeviceCore(std::make_shared<GfxResourceHome>(), caps), m_context(std::move(context))
{
}

GlDevice::~GlDevice()
{
    // GL names belong to a context, so they can be deleted only while it is current.
    if (!m_context->MakeCurrent())
        return;
    GlStateCache& cache = m_context->Cache();
    if (m_fixedFunction)
        m_fixedFunction->Delete(cache);
    // GL may give a deleted name to a later buffer, and ApplyAttributes compares sources by name,
    // so the context must drop this one first.
    m_context->ForgetBuffer(m_userBuffer);
    glDeleteBuffers(1, &m_userBuffer);
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    // Deleting a bound sampler resets its unit to 0 in GL; binding 0 here brings the cache into
    // line with that.
    for (int unit = 0; unit < static_cast<int>(m_samplers.size()); ++unit)
        cache.BindSampler(unit, 0);
    cache.BindVertexArray(0);
    glDeleteVertexArrays(1, &m_vertexArray);
}

GfxCaps GlDevice::CapsFor(const GlContext& context)
{
    GfxCaps caps;
    caps.devCaps = GfxDevCaps::HwTransformAndLight;
    // Gives 0xFFFF0200. The vertex shader version keeps its default of 0, so the caps offer no
    // vertex shaders.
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
    // These three are counted in the context, where the state calls and uploads take place, and
    // replace whatever the base class reports for them.
    statistics.stateCommands = m_context->Cache().Commands();
    statistics.uploads = m_context->Uploads();
    statistics.uploadBytes = m_context->UploadBytes();
    return statistics;
}

HResult GlDevice::BackendCreate(const GfxPresentParameters& params)
{
    if (!m_context->MakeCurrent())
        return HR_GFX_NOT_AVAILABLE;
    GlStateCache& cache = m_context->Cache();
    // The vertex array comes first because the attribute arrays enabled here and the pointers set
    // later are stored in the one that is bound.
    glGenVertexArrays(1, &m_vertexArray);
    cache.BindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_userBuffer);
    // A bound sampler object overrides the texture's own parameters. Each unit keeps its sampler
    // while the device lives, so changing a texture does not disturb the filtering of its stage.
    glGenSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    for (int unit = 0; unit < static_cast<int>(m_samplers.size()); ++unit)
        cache.BindSampler(unit, m_samplers[static_cast<std::size_t>(unit)]);
    glEnableVertexAttribArray(AttribPosition);
    // What a vertex without the element reads: no normal, white diffuse, black specular.
    glVertexAttrib3f(AttribNormal, 0.0f, 0.0f, 0.0f);
    // GL reads these constants while an attribute's array is disabled, which is the case
    // ApplyAttributes sets up for an element the vertex format lacks.
    glVertexAttrib4f(AttribDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(AttribSpecular, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib2f(AttribTex0, 0.0f, 0.0f);
    glVertexAttrib2f(AttribTex1, 0.0f, 0.0f);
    // Without shader code this builds the program for the fixed-function pipeline.
    m_fixedFunction = GlProgram::Build(nullptr, nullptr);
    if (!m_fixedFunction)
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    // The window is touched last, so a failure in the GL set-up above leaves its mode as it was.
    return ApplyWindowMode(params);
}

HResult GlDevice::BackendReset(const GfxPresentParameters& params)
{
    // Every group of state is sent again at the next draw, since the targets have been made anew.
    m_dirty = GfxDirty::All;
    return ApplyWindowMode(params);
}

HResult GlDevice::ApplyWindowMode(const GfxPresentParameters& params)
{
    // Every interval but Immediate, Default included, waits for one refresh.
    m_swapInterval = params.presentationInterval == GfxPresentInterval::Immediate ? 0 : 1;
    // Matches neither 0 nor 1, so the next present is certain to set the interval.
    m_appliedSwapInterval = -1;
    m_window = static_cast<SDL_Window*>(params.deviceWindow);
    if (m_window == nullptr)
        return HR_OK;
    // A window without GL cannot show the device's pictures.
    const bool usable = m_context->MakeCurrentOn(m_window);
    // Restored before the result is looked at, so the device's own context is the one asked for on
    // both paths.
    m_context->MakeCurrent();
    if (!usable)
        return HR_GFX_NOT_AVAILABLE;
    const bool fullScreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (params.windowed) {
        // Called only for a window that really is full screen; a windowed one keeps its state.
        if (fullScreen)
            SDL_SetWindowFullscreen(m_window, 0);
        return HR_OK;
    }
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(params.backBufferWidth);
    wanted.h = static_cast<int>(params.backBufferHeight);
    wanted.refresh_rate = static_cast<int>(params.fullScreenRefreshRate);
    // Two-byte back buffers such as R5G6B5 ask for a 16-bit mode, all others for a 32-bit one.
    wanted.format = GfxFormatBlockBytes(params.backBufferFormat) == 2 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    SDL_DisplayMode closest{};
    // SDL returns a negative index on failure; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(m_window));
    // When SDL finds no mode close enough, the window keeps the display mode it had and full
    // screen is still attempted.
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr)
        SDL_SetWindowDisplayMode(m_window, &closest);
    // A real mode change is tried first. If it is refused, the window covers the desktop at its
    // present resolution and BackendPresent stretches the picture to fit; the call fails only when
    // both are refused.
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return HR_GFX_NOT_AVAILABLE;
    return HR_OK;
}

bool GlDevice::BackendWindowSize(void* window, std::uint32_t* width, std::uint32_t* height)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), &w, &h);
    // A window without a usable size is a failure, and the outputs are left unwritten.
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
    if (!m_context->MakeCurrent())
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    // GL keeps old errors until they are read, and returns one per call. Draining them first
    // ensures that the out-of-memory test below speaks of this texture and not of earlier work.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto made = std::make_shared<GlTexture>(m_context, ResourceHome(), width, height, levels, usage, format, pool,
                                            implicit, gl);
    // The new texture is still held by made alone, so returning here destroys it and leaves the
    // caller's pointer as it was.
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
    // Old errors are cleared as in MakeTexture, so that an earlier failure is not blamed on this
    // buffer.
    while (glGetError() != GL_NO_ERROR) {
    }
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
    // The same clearing as for vertex buffers, for the same reason.
    while (glGetError() != GL_NO_ERROR) {
    }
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
    // A pixel shader becomes a whole GlProgram, which ApplyProgram uses in place of the
    // fixed-function one. Building it now makes a bad shader fail at creation and not in the
    // middle of a frame.
    std::unique_ptr<GlProgram> program = GlProgram::Build(&code, errors);
    if (!program)
        return HR_GFX_DRIVER_INTERNAL_ERROR;
    *shader = std::make_shared<GlPixelShader>(m_context, ResourceHome(), std::move(program));
    return HR_OK;
}

// ------------------------------------------------------------------------------------------
// State into GL
// ------------------------------------------------------------------------------------------
void GlDevice::ApplyTargets()
{
    // A render target must be set, as it is used without a check. The depth surface may be missing
    // and is then passed on as name 0.
    const GfxSurfaceCore* target = CurrentRenderTarget();
    const GfxSurfaceCore* depth = CurrentDepthStencil();
    const auto& color = static_cast<const GlTexture&>(target->Texture());
    const auto* depthTexture = depth ? &static_cast<const GlTexture&>(depth->Texture()) : nullptr;
    m_context->BindDrawTargets(color.Name(), static_cast<GLint>(target->Level()),
                               depthTexture ? depthTexture->Name() : 0, depthTexture && depthTexture->HasStencil());
    const GfxViewport& viewport = State().viewport;
    GlStateCache& cache = m_context->Cache();
    // The y goes through unflipped because render targets keep their top row first, as Direct3D
    // does.
    cache.Viewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
                   static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    cache.DepthRange(viewport.minZ, viewport.maxZ);
}

void GlDevice::ApplyPipeline()
{
    const GfxStateBlock& state = State();
    GlStateCache& cache = m_context->Cache();
    // ZEnable alone is not enough: without a depth surface there is nothing to test against.
    const bool depth = state.Render(GfxRenderState::ZEnable) != 0 && CurrentDepthStencil() != nullptr;
    cache.Enable(GL_DEPTH_TEST, depth);
    // With the depth test off GL neither compares nor writes depth, so the function and mask can
    // keep their old values until it is on again.
    if (depth) {
        cache.DepthFunc(CompareToGl(state.Render(GfxRenderState::ZFunc)));
        cache.DepthMask(state.Render(GfxRenderState::ZWriteEnable) != 0);
    }
    const bool blend = state.Render(GfxRenderState::AlphaBlendEnable) != 0;
    cache.Enable(GL_BLEND, blend);
    if (blend) {
        // Unknown factors fall back to one and zero, so the source simply replaces the
        // destination.
        cache.BlendFunc(BlendToGl(state.Render(GfxRenderState::SrcBlend), GL_ONE),
                        BlendToGl(state.Render(GfxRenderState::DestBlend), GL_ZERO));
        cache.BlendEquation(BlendOpToGl(state.Render(GfxRenderState::BlendOp)));
    }
    // With the upper-left origin GL negates the window-space area, so a triangle clockwise on
    // Direct3D's y-down screen counts as GL_CW: culling CCW keeps the GL_CW ones as front faces.
    const auto cull = static_cast<GfxCull>(state.Render(GfxRenderState::CullMode));
    cache.Enable(GL_CULL_FACE, cull == GfxCull::CW || cull == GfxCull::CCW);
    if (cull == GfxCull::CW || cull == GfxCull::CCW) {
        cache.CullFace(GL_BACK);
        cache.FrontFace(cull == GfxCull::CCW ? GL_CW : GL_CCW);
    }
    const std::uint32_t mask = state.Render(GfxRenderState::ColorWriteEnable);
    // Bits 1, 2, 4 and 8 are red, green, blue and alpha; a mask of 7 leaves the target's alpha
    // untouched.
    cache.ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    // BackendClear switches the scissor on to limit itself to the viewport; draws must not inherit
    // it.
    cache.Enable(GL_SCISSOR_TEST, false);
}

// cached is the slot that mirrors this parameter in the sampler object, and a call reaches GL only
// when the two differ. These calls bypass the state cache, so they are added to its command count
// by hand.
void GlDevice::SetSamplerParameter(int unit, GLenum name, GLint value, GLint& cached)
{
    if (cached == value)
        return;
    cached = value;
    glSamplerParameteri(m_samplers[static_cast<std::size_t>(unit)], name, value);
    m_context->Cache().Count();
}

void GlDevice::ApplySamplers()
{
    const GfxStateBlock& state = State();
    for (int unit = 0; unit < static_cast<int>(kGfxMaxTextureStages); ++unit) {
        const auto sampler = static_cast<std::uint32_t>(unit);
        // Slots 0 to 3 of values are the two wrap modes, the minifying and the magnifying filter.
        // A slot must stay with its parameter, or a change could be taken for a repeat and
        // skipped.
        SamplerParameters& cached = m_samplerParameters[sampler];
        const GLuint name = m_samplers[sampler];
        SetSamplerParameter(unit, GL_TEXTURE_WRAP_S, AddressToGl(state.Sampler(sampler, GfxSamplerState::AddressU)),
                            cached.values[0]);
        SetSamplerParameter(unit, GL_TEXTURE_WRAP_T, AddressToGl(state.Sampler(sampler, GfxSamplerState::AddressV)),
                            cached.values[1]);
        SetSamplerParameter(unit, GL_TEXTURE_MIN_FILTER,
                            MinFilterToGl(state.Sampler(sampler, GfxSamplerState::MinFilter),
                                          state.Sampler(sampler, GfxSamplerState::MipFilter)),
                            cached.values[2]);
        SetSamplerParameter(unit, GL_TEXTURE_MAG_FILTER, MagFilterToGl(state.Sampler(sampler, GfxSamplerState::MagFilter)),
                            cached.values[3]);
        // The state word holds the bits of a float, not an integer: 0x3F800000 is a bias of 1.0. A
        // numeric cast would give a huge bias.
        const float bias = std::bit_cast<float>(state.Sampler(sampler, GfxSamplerState::MipMapLodBias));
        if (cached.lodBias != bias) {
            cached.lodBias = bias;
            glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, bias);
            m_context->Cache().Count();
        }
        // Direct3D's MaxMipLevel names the most detailed level allowed, which in GL is the
        // smallest level of detail: a value of 2 keeps levels 0 and 1 from being used.
        const auto minLod = static_cast<float>(state.Sampler(sampler, GfxSamplerState::MaxMipLevel));
        if (cached.minLod != minLod) {
            cached.minLod = minLod;
            glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, minLod);
            m_context->Cache().Count();
        }
        std::array<float, 4> border;
        ColorToFloats(state.Sampler(sampler, GfxSamplerState::BorderColor), border.data());
        if (cached.border != border) {
            cached.border = border;
            glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, border.data());
            m_context->Cache().Count();
        }
    }
}

void GlDevice::ApplyTextures()
{
    GlStateCache& cache = m_context->Cache();
    for (std::uint32_t stage = 0; stage < kGfxMaxTextureStages; ++stage) {
        // The cast goes by way of GfxTextureCore. It relies on the textures bound to this device
        // coming from MakeTexture, which makes a GlTexture each time.
        const auto* texture = static_cast<const GlTexture*>(static_cast<GfxTextureCore*>(BoundTexture(stage)));
        // An empty stage is bound to 0, so that the previous texture does not linger on the unit.
        cache.BindTexture(static_cast<int>(stage), texture ? texture->Name() : 0);
    }
}

void GlDevice::UpdateVertexUniforms()
{
    const GfxStateBlock& state = State();
    GlVertexUniforms uniforms;
    // Vectors are rows here, so the transform applied first stands on the left: world, then view.
    const SPMatrix worldView = MatrixMultiply(state.world, state.view);
    MatrixToFloats(worldView, uniforms.worldView);
    MatrixToFloats(state.projection, uniforms.projection);
    NormalMatrix(worldView, uniforms.normalMatrix);
    const GfxViewport& viewport = state.viewport;
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    // Pixel centres: Direct3D's lie on integer screen coordinates, GL's half a pixel further.
    uniforms.screenToNdc[0] = 2.0f / width;
    // Negative because screen y grows downwards and normalised y upwards.
    uniforms.screenToNdc[1] = -2.0f / height;
    // The offset that goes with the scale in [0]. For a viewport 800 wide at x = 0 it is 0.5 * 2 /
    // 800 - 1 = -0.99875, so screen x = 0 lands half a pixel in from the left edge, on the centre
    // of GL's first pixel.
    uniforms.screenToNdc[2] = (0.5f - static_cast<float>(viewport.x)) * 2.0f / width - 1.0f;
    uniforms.screenToNdc[3] = 1.0f - (0.5f - static_cast<float>(viewport.y)) * 2.0f / height;
    // The same half pixel for vertices that go through the matrices: the normalised range is 2
    // wide, so at 800 pixels one pixel is 0.0025 and half of it 1 / 800.
    uniforms.pixelOffset[0] = 1.0f / width;
    uniforms.pixelOffset[1] = -1.0f / height;
    uniforms.pretransformed = (state.fvf & GfxFvf::XyzRhw) != 0;
    uniforms.hasNormal = (state.fvf & GfxFvf::Normal) != 0;
    // The block is built afresh and compared whole, so setting a matrix to the value it had leaves
    // the version as it was.
    if (Differs(uniforms, m_uniforms.vertex)) {
        m_uniforms.vertex = uniforms;
        ++m_uniforms.vertexVersion;
    }
}

void GlDevice::UpdateLightUniforms()
{
    const GfxStateBlock& state = State();
    const bool hasDiffuse = (state.fvf & GfxFvf::Diffuse) != 0;
    const bool hasSpecular = (state.fvf & GfxFvf::Specular) != 0;
    GlLightUniforms uniforms;
    // Pre-transformed vertices are already on the screen and bring their own colours, so they are
    // not lit even when Lighting is on.
    uniforms.lighting = state.Render(GfxRenderState::Lighting) != 0 && (state.fvf & GfxFvf::XyzRhw) == 0;
    uniforms.diffuseSource = ColorSource(state, GfxRenderState::DiffuseMaterialSource, hasDiffuse, hasSpecular);
    uniforms.ambientSource = ColorSource(state, GfxRenderState::AmbientMaterialSource, hasDiffuse, hasSpecular);
    uniforms.specularSource = ColorSource(state, GfxRenderState::SpecularMaterialSource, hasDiffuse, hasSpecular);
    uniforms.emissiveSource = ColorSource(state, GfxRenderState::EmissiveMaterialSource, hasDiffuse, hasSpecular);
    uniforms.specularEnable = state.Render(GfxRenderState::SpecularEnable) != 0;
    uniforms.localViewer = state.Render(GfxRenderState::LocalViewer) != 0;
    uniforms.normalizeNormals = state.Render(GfxRenderState::NormalizeNormals) != 0;
    ValueToFloats(state.material.diffuse, uniforms.materialDiffuse);
    ValueToFloats(state.material.ambient, uniforms.materialAmbient);
    ValueToFloats(state.material.specular, uniforms.materialSpecular);
    ValueToFloats(state.material.emissive, uniforms.materialEmissive);
    uniforms.materialPower = state.material.power;
    ColorToFloats(state.Render(GfxRenderState::Ambient), uniforms.globalAmbient);
    // Enabled lights are packed to the front: with lights 0 and 5 on, they take slots 0 and 1 and
    // the count is 2. A slot number is therefore not the light's index.
    std::int32_t count = 0;
    for (std::uint32_t index = 0; index < kGfxMaxLights; ++index) {
        if (!state.lightEnabled[index])
            continue;
        const GfxLight& light = state.lights[index];
        float* position = uniforms.lightPosition[count];
        if (light.type == GfxLightType::Directional) {
            // Lighting works in view space. The direction is turned round to point towards the
            // light, and normalised because the caller's vector may have any length.
            const SPVector3 toLight = -Vec3Normalize(Vec3TransformNormal(light.direction, state.view));
            uniforms.lightDirection[count][0] = toLight.x;
            uniforms.lightDirection[count][1] = toLight.y;
            uniforms.lightDirection[count][2] = toLight.z;
            // The fourth component tells the kinds apart: 0 for a directional light, 1 for one
            // with a position.
            position[3] = 0.0f;
        } else {
            const SPVector3 at = Vec3TransformCoord(light.position, state.view);
            position[0] = at.x;
            position[1] = at.y;
            position[2] = at.z;
            position[3] = 1.0f;
        }
        ValueToFloats(light.diffuse, uniforms.lightDiffuse[count]);
        ValueToFloats(light.specular, uniforms.lightSpecular[count]);
        ValueToFloats(light.ambient, uniforms.lightAmbient[count]);
        uniforms.lightAttenuation[count][0] = light.attenuation0;
        uniforms.lightAttenuation[count][1] = light.attenuation1;
        uniforms.lightAttenuation[count][2] = light.attenuation2;
        // The range shares the vector with the three attenuation factors.
        uniforms.lightAttenuation[count][3] = light.range;
        ++count;
    }
    uniforms.lightCount = count;
    if (Differs(uniforms, m_uniforms.light)) {
        m_uniforms.light = uniforms;
        ++m_uniforms.lightVersion;
    }
}

void GlDevice::UpdatePixelUniforms()
{
    const GfxStateBlock& state = State();
    GlPixelUniforms uniforms;
    for (std::uint32_t stage = 0; stage < kGfxMaxTextureStages; ++stage) {
        const auto get = [&](GfxStageState which) {
            return static_cast<std::int32_t>(state.Stage(stage, which));
        };
        uniforms.colorOp[stage] = get(GfxStageState::ColorOp);
        uniforms.colorArg0[stage] = get(GfxStageState::ColorArg0);
        uniforms.colorArg1[stage] = get(GfxStageState::ColorArg1);
        uniforms.colorArg2[stage] = get(GfxStageState::ColorArg2);
        uniforms.alphaOp[stage] = get(GfxStageState::AlphaOp);
        uniforms.alphaArg0[stage] = get(GfxStageState::AlphaArg0);
        uniforms.alphaArg1[stage] = get(GfxStageState::AlphaArg1);
        uniforms.alphaArg2[stage] = get(GfxStageState::AlphaArg2);
        // The low 16 bits choose the coordinate pair; the high half is masked off. Vertices carry
        // two pairs at most, so anything but 1 selects pair 0.
        uniforms.texCoordIndex[stage] = (state.Stage(stage, GfxStageState::TexCoordIndex) & 0xFFFF) == 1 ? 1 : 0;
        uniforms.hasTexture[stage] = BoundTexture(stage) != nullptr;
        // Direct3D 9 skips a stage (and those after it) whose first colour argument is a texture
        // that is not there, unless it only selects the second argument.
        const bool readsMissingTexture = !uniforms.hasTexture[stage] &&
                                         (uniforms.colorArg1[stage] & 0xF) == static_cast<std::int32_t>(GfxTextureArg::Texture) &&
                                         uniforms.colorOp[stage] != static_cast<std::int32_t>(GfxTextureOp::SelectArg2);
        // The 0xF mask above removes the modifiers, so a complemented texture argument (0x12)
        // still counts as the texture. Only this copy is disabled: the state keeps its operation,
        // which returns once a texture is bound and the block is built again.
        if (readsMissingTexture)
            uniforms.colorOp[stage] = static_cast<std::int32_t>(GfxTextureOp::Disable);
    }
    ColorToFloats(state.Render(GfxRenderState::TextureFactor), uniforms.textureFactor);
    uniforms.specularAdd = state.Render(GfxRenderState::SpecularEnable) != 0;
    uniforms.alphaTest = state.Render(GfxRenderState::AlphaTestEnable) != 0;
    uniforms.alphaFunc = static_cast<std::int32_t>(state.Render(GfxRenderState::AlphaFunc));
    // The reference stays on the 0 to 255 scale of the render state and is not divided like the
    // colours.
    uniforms.alphaRef = static_cast<float>(state.Render(GfxRenderState::AlphaRef) & 0xFF);
    // The length is that of the uniform array, so the state's array must hold at least as much.
    std::memcpy(uniforms.psConstants, state.pixelShaderConstants.data(), sizeof(uniforms.psConstants));
    if (Differs(uniforms, m_uniforms.pixel)) {
        m_uniforms.pixel = uniforms;
        ++m_uniforms.pixelVersion;
    }
}

void GlDevice::ApplyProgram()
{
    GlProgram* program = m_fixedFunction.get();
    // A bound pixel shader replaces the whole program, its vertex half included.
    if (GfxPixelShader* shader = BoundPixelShader())
        program = &static_cast<GlPixelShader*>(shader)->Program();
    m_context->Cache().UseProgram(program->Name());
    // Uniform values belong to a program and are written to the one in use, so this follows
    // UseProgram. It runs for every draw because the program may have changed while the state did
    // not.
    program->Apply(m_uniforms, m_context->Cache());
}

void GlDevice::PrepareDraw()
{
    // m_dirty carries bits that clears and copies took from the base class without acting on them,
    // as well as bits they set themselves. Both sets are needed, or a state change made before a
    // clear would be lost.
    const std::uint32_t dirty = m_dirty | TakeDirty();
    m_dirty = 0;
    // Not tied to a dirty bit, so each draw names its targets and viewport whatever was bound in
    // between.
    ApplyTargets();
    if (dirty & (GfxDirty::RenderStates | GfxDirty::Targets))
        ApplyPipeline();
    if (dirty & GfxDirty::Samplers)
        ApplySamplers();
    if (dirty & GfxDirty::Textures)
        ApplyTextures();
    // Streams counts here because the vertex format decides whether positions are pre-transformed
    // and whether there is a normal.
    if (dirty & (GfxDirty::Transforms | GfxDirty::Viewport | GfxDirty::Targets | GfxDirty::Streams))
        UpdateVertexUniforms();
    // Transforms matter to lights because their positions and directions are stored in view space;
    // the vertex format decides which colour sources exist and whether lighting applies.
    if (dirty & (GfxDirty::Transforms | GfxDirty::Lights | GfxDirty::Material | GfxDirty::RenderStates |
                 GfxDirty::Streams))
        UpdateLightUniforms();
    // Textures is included because a missing texture can disable a stage, and the render states
    // because they hold the alpha test and the texture factor.
    if (dirty & (GfxDirty::StageStates | GfxDirty::Textures | GfxDirty::RenderStates | GfxDirty::PsConstants))
        UpdatePixelUniforms();
    ApplyProgram();
}

void GlDevice::ApplyAttributes(GLuint buffer, std::uintptr_t offset, std::uint32_t stride)
{
    const std::uint32_t fvf = State().fvf;
    const GlContext::AttributeSource wanted{buffer, offset, stride, fvf};
    // The pointers refer to a buffer by name and survive new storage for it, so successive
    // BackendDrawUp calls with one format and stride can stop here.
    if (m_context->Attributes() == wanted)
        return;
    GlStateCache& cache = m_context->Cache();
    // glVertexAttribPointer captures the buffer bound at the time of the call, so the binding has
    // to come first.
    cache.BindArrayBuffer(buffer);
    const auto gstride = static_cast<GLsizei>(stride);
    std::uintptr_t at = offset;
    // Each call moves at past its element, so the calls below must follow the order of the
    // elements in the vertex. For Mesh the offsets come out as 0, 12, 24, 28, 32 and 40.
    const auto pointer = [&](GLuint attribute, GLint size, GLenum type, GLboolean normalized, std::uintptr_t bytes) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, size, type, normalized, gstride, reinterpret_cast<const void*>(at));
        at += bytes;
        cache.Count(2);
    };
    // The shader then reads the constant set in BackendCreate, and at does not move.
    const auto absent = [&](GLuint attribute) {
        glDisableVertexAttribArray(attribute);
        cache.Count();
    };
    // Position is present in every format. The colours below use GL_BGRA because they lie in
    // memory as B, G, R, A, and normalising turns a byte of 255 into 1.0.
    if (fvf & GfxFvf::XyzRhw)
        pointer(AttribPosition, 4, GL_FLOAT, GL_FALSE, 16);
    else
        pointer(AttribPosition, 3, GL_FLOAT, GL_FALSE, 12);
    (fvf & GfxFvf::Normal) ? pointer(AttribNormal, 3, GL_FLOAT, GL_FALSE, 12) : absent(AttribNormal);
    (fvf & GfxFvf::Diffuse) ? pointer(AttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4) : absent(AttribDiffuse);
    (fvf & GfxFvf::Specular) ? pointer(AttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4) : absent(AttribSpecular);
    const std::uint32_t texCount = (fvf & GfxFvf::TexCountMask) >> GfxFvf::TexCountShift;
    texCount >= 1 ? pointer(AttribTex0, 2, GL_FLOAT, GL_FALSE, 8) : absent(AttribTex0);
    texCount >= 2 ? pointer(AttribTex1, 2, GL_FLOAT, GL_FALSE, 8) : absent(AttribTex1);
    // Noted only once all the pointers are set, so that the early return above compares with what
    // GL really holds.
    m_context->Attributes() = wanted;
}

// ------------------------------------------------------------------------------------------
// Work
// ------------------------------------------------------------------------------------------
void GlDevice::BackendDrawIndexed(GfxPrimitive type, std::int32_t baseVertex, std::uint32_t startIndex,
                                  std::uint32_t indexCount)
{
    if (!m_context->MakeCurrent())
        return;
    PrepareDraw();
    // Both buffers must be bound by now, since they are used without a check.
    const auto* vertices = static_cast<const GlVertexBuffer*>(static_cast<GfxVertexBufferCore*>(BoundStream()));
    const auto* indices = static_cast<const GlIndexBuffer*>(static_cast<GfxIndexBufferCore*>(BoundIndices()));
    ApplyAttributes(vertices->Name(), StreamOffset(), StreamStride());
    // The element buffer binding is part of the vertex array, which BackendCreate bound.
    m_context->Cache().BindElementBuffer(indices->Name());
    // GL wants a byte offset and the indices are 16-bit, so start index 6 becomes 12. baseVertex
    // is added to each index after it is read.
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
    // The stride is the caller's, not that of the bound stream, and the vertices start at the
    // beginning of the buffer.
    ApplyAttributes(m_userBuffer, 0, stride);
    glDrawArrays(PrimitiveToGl(type), 0, static_cast<GLsizei>(vertexCount));
}

void GlDevice::BackendClear(std::uint32_t flags, GfxColor color, float z, std::uint32_t stencil)
{
    if (!m_context->MakeCurrent())
        return;
    // A clear applies only the targets, so the bits taken here are kept for the next draw.
    m_dirty |= TakeDirty();
    ApplyTargets();
    GlStateCache& cache = m_context->Cache();
    const GfxViewport& viewport = State().viewport;
    // Direct3D clears the viewport only, whatever the write masks.
    cache.Scissor(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
                  static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    // glClear is not limited by the GL viewport; the scissor rectangle has to do that.
    cache.Enable(GL_SCISSOR_TEST, true);
    GLbitfield bits = 0;
    if (flags & GfxClear::Target) {
        float rgba[4];
        ColorToFloats(color, rgba);
        // GL applies the colour mask to clears too, so it is opened for this one.
        cache.ColorMask(true, true, true, true);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GfxClear::ZBuffer) {
        // The depth mask would hold back the clear in the same way.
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
    // Pending changes are kept for the next draw, as in BackendClear.
    m_dirty |= TakeDirty();
    GlStateCache& cache = m_context->Cache();
    const auto& from = static_cast<const GlTexture&>(source.Texture());
    const auto& to = static_cast<const GlTexture&>(dest.Texture());
    // Colour alone: a depth attachment of another size would clip the copy to the smaller one.
    m_context->BindDrawTargets(to.Name(), static_cast<GLint>(dest.Level()), 0, false);
    cache.BindReadFramebuffer(m_context->ReadFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from.Name(),
                           static_cast<GLint>(source.Level()));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // A preceding clear may have left the scissor on, and it would cut the copy.
    cache.Enable(GL_SCISSOR_TEST, false);
    const GLenum glFilter = filter == GfxTextureFilter::Linear || filter == GfxTextureFilter::Anisotropic ? GL_LINEAR : GL_NEAREST;
    glBlitFramebuffer(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom, destRect.left, destRect.top,
                      destRect.right, destRect.bottom, GL_COLOR_BUFFER_BIT, glFilter);
    // Detaching the source stops the read framebuffer from keeping it alive after its release.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    cache.Count(3);
    // The draw targets now point at the destination, so the next draw has to treat them as
    // changed.
    m_dirty |= GfxDirty::Targets;
}

void GlDevice::BackendPresent()
{
    if (!m_context->MakeCurrent())
        return;
    // An offscreen device has nothing to show; the flush just sends the queued commands on their
    // way.
    if (m_window == nullptr) {
        glFlush();
        return;
    }
    if (!m_context->MakeCurrentOn(m_window))
        return;
    // The interval is set while the window is current, because SDL applies it to the current
    // context, and only when it has changed.
    if (m_appliedSwapInterval != m_swapInterval) {
        SDL_GL_SetSwapInterval(m_swapInterval);
        m_appliedSwapInterval = m_swapInterval;
    }
    GlStateCache& cache = m_context->Cache();
    const GlTexture& back = static_cast<const GlTexture&>(*BackBuffer());
    cache.BindReadFramebuffer(m_context->ReadFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back.Name(), 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Framebuffer 0 is the window's own.
    cache.BindDrawFramebuffer(0);
    cache.Enable(GL_SCISSOR_TEST, false);
    int width = 0, height = 0;
    // Asked in pixels: on a high-density display these can outnumber the units of
    // SDL_GetWindowSize.
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    const auto backWidth = static_cast<GLint>(back.Width(0));
    const auto backHeight = static_cast<GLint>(back.Height(0));
    // At equal size each pixel is copied exactly; otherwise, as with 800x600 shown at 1600x1200,
    // the picture is smoothed.
    const GLenum filter = width == backWidth && height == backHeight ? GL_NEAREST : GL_LINEAR;
    // The back buffer is stored top row first; the window's framebuffer bottom row first.
    glBlitFramebuffer(0, 0, backWidth, backHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, filter);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    SDL_GL_SwapWindow(m_window);
    // The swap needs the window current; the device's own context is taken back after it.
    m_context->MakeCurrent();
    m_dirty |= GfxDirty::Targets;
}

// ============================================================================================
// GlSystem
// ============================================================================================
std::unique_ptr<GlSystem> GlSystem::Create()
{
    std::shared_ptr<GlContext> context;
    if (Failed(GlContext::Create(&context)))
        return nullptr;
    std::unique_ptr<GlSystem> system(new GlSystem);
    // The caps need a live context for the texture size limit, so they are read before the context
    // is moved into the spare.
    system->m_caps = GlDevice::CapsFor(*context);
    system->m_spareContext = std::move(context);
    return system;
}

HResult GlSystem::CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed)
{
    return GfxDisplayFormatPairValid(display, backBuffer, windowed) ? HR_OK : HR_GFX_NOT_AVAILABLE;
}

HResult GlSystem::GetDeviceCaps(GfxCaps* caps)
{
    if (caps == nullptr)
        return HR_GFX_INVALID_CALL;
    *caps = m_caps;
    return HR_OK;
}

namespace {
// The display modes of the first display in a format's depth, smallest first.
std::vector<GfxDisplayMode> DisplayModes(GfxFormat format)
{
    std::vector<GfxDisplayMode> modes;
    // A mode is matched by pixel size alone, so R5G6B5 and X1R5G5B5 get the same list, each
    // labelled with the format asked for. A format of unknown size gets none.
    const std::uint32_t wantedBytes = GfxFormatBlockBytes(format);
    if (wantedBytes == 0)
        return modes;
    // SDL gives a negative count on failure, which skips the loop and returns an empty list.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        // SDL reports 24 bits for modes without alpha, and they count as four bytes here.
        const std::uint32_t bytes = SDL_BITSPERPIXEL(mode.format) > 16 ? 4 : 2;
        if (bytes != wantedBytes)
            continue;
        modes.push_back({static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                         static_cast<std::uint32_t>(mode.refresh_rate), format});
    }
    // Ordering by width, height and then refresh rate gives an index the same meaning in each call
    // while the display's modes stay the same.
    std::sort(modes.begin(), modes.end(), [](const GfxDisplayMode& a, const GfxDisplayMode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.refreshRate < b.refreshRate;
    });
    return modes;
}
}  // namespace

std::uint32_t GlSystem::GetAdapterModeCount(GfxFormat format)
{
    return static_cast<std::uint32_t>(DisplayModes(format).size());
}

HResult GlSystem::EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode)
{
    // Built again by the same function that GetAdapterModeCount uses, so indices below that count
    // are good for the same format.
    const std::vector<GfxDisplayMode> modes = DisplayModes(format);
    if (mode == nullptr || index >= modes.size())
        return HR_GFX_INVALID_CALL;
    *mode = modes[index];
    return HR_OK;
}

HResult GlSystem::CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                               std::unique_ptr<GfxDevice>* device)
{
    if (device == nullptr || params == nullptr)
        return HR_GFX_INVALID_CALL;
    // The old device is released before the flags are checked, so a refusal for bad flags also
    // leaves the pointer empty.
    device->reset();
    constexpr std::uint32_t processing = GfxBehaviour::HardwareVertexProcessing | GfxBehaviour::SoftwareVertexProcessing;
    if ((behaviourFlags & processing) == 0 || (behaviourFlags & processing) == processing)
        return HR_GFX_INVALID_CALL;
    // The first device takes the context made with the system. Moving it out leaves the member
    // null, so later devices create their own.
    std::shared_ptr<GlContext> context = std::move(m_spareContext);
    if (!context && Failed(GlContext::Create(&context)))
        return HR_GFX_NOT_AVAILABLE;
    auto made = std::make_unique<GlDevice>(std::move(context), m_caps);
    const HResult hr = made->Initialize(params);
    // The failed device is destroyed on return, and the spare context is not put back; the next
    // attempt creates a new one.
    if (Failed(hr))
        return hr;
    *device = std::move(made);
    return HR_OK;
}

}  // namespace Platform
