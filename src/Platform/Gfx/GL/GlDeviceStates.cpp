// The GL device's state upload: before a draw, the states that changed since the last one go to
// GL through the state cache, and the uniform groups of the program are brought up to date.
#include "Platform/Gfx/GL/GlDevice.h"

#include <SDL.h>

#include <bit>
#include <cstring>

#include "Platform/Gfx/GL/GlPixelShader.h"
#include "Platform/Gfx/GL/GlStateValues.h"
#include "Platform/Gfx/GL/GlTexture.h"

namespace Platform {
namespace {
// Writes four floats in the order r, g, b, a.
void ValueToFloats(const GfxColorValue& value, float* out)
{
    out[0] = value.r;
    out[1] = value.g;
    out[2] = value.b;
    out[3] = value.a;
}

// Copies the elements in their stored order, without transposing; out must have room for the whole
// matrix.
void MatrixToFloats(const SPMatrix& matrix, float* out) { std::memcpy(out, matrix.m, sizeof(matrix.m)); }

// The normal matrix: the 3x3 part of the inverse of the whole world-view matrix, transposed
// (row layout). Direct3D inverts all of it, so a projective world matrix bends the normals.
void NormalMatrix(const SPMatrix& worldView, float* out)
{
    // The inverse transpose keeps normals at right angles to a surface under uneven scaling: a
    // scale of 2 along x gives a factor of 0.5 for the normal's x.
    SPMatrix inverse;
    MatrixInverse(worldView, inverse);  // the identity when there is none
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[row * 3 + column] = inverse.m[column][row];
}

// The colour source a material colour takes, after Direct3D's fall-back to the material.
std::int32_t ColorSource(const GfxStateBlock& state, GfxRenderState which, bool hasDiffuse, bool hasSpecular)
{
    // The result is 0 for the material, 1 for the vertex's diffuse and 2 for its specular colour.
    // A source the vertex format lacks falls back to 0; otherwise a vertex without diffuse would
    // be lit with the constant white set in BackendCreate.
    if (state.Render(GfxRenderState::ColorVertex) == 0)
        return 0;
    const auto source = static_cast<GfxMaterialSource>(state.Render(which));
    if (source == GfxMaterialSource::Color1 && hasDiffuse)
        return 1;
    if (source == GfxMaterialSource::Color2 && hasSpecular)
        return 2;
    return 0;
}

// Compares raw bytes, so T must be a plain struct without pointers to its data. Values that are
// equal but stored differently, such as 0.0 and -0.0, count as different, which costs an extra
// upload and nothing else.
template <class T>
bool Differs(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}
}  // namespace

bool GlDevice::WindowCanHold() const
{
    // The context may be attached to another window, or to none, and its framebuffer is then not
    // this window's.
    if (m_window == nullptr || m_context->DeviceWindow() != m_window)
        return false;
    // Measured in pixels, as the back buffer is. An 800x600 back buffer in a 1600x1200 drawable is
    // not held, and ShowInWindow scales it instead.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    const auto& back = static_cast<const GlTexture&>(*BackBuffer());
    if (width != static_cast<int>(back.Width(0)) || height != static_cast<int>(back.Height(0)))
        return false;
    // X8R8G8B8 has no alpha to lose, so any window will do; A8R8G8B8 needs a window that stores at
    // least 8 bits of it.
    const bool keepsFormat = back.Format() == GfxFormat::X8R8G8B8 ||
                             (back.Format() == GfxFormat::A8R8G8B8 && m_windowAlphaBits >= 8);
    // Without an auto depth surface the window's depth buffer does not matter. With one the
    // formats must be the same, as its pixels may have to move between the window and the texture.
    const auto* depth = static_cast<const GlTexture*>(AutoDepth());
    return keepsFormat && (depth == nullptr || depth->InternalFormat() == m_windowDepth.internalFormat);
}

void GlDevice::RefreshWindowHold()
{
    // Set before the early return too, so that a refusal also stands until ShowInWindow or
    // BackendReset clears the flag; otherwise each draw would query the window again.
    m_holdChecked = true;
    if (!WindowCanHold()) {
        m_context->ReleaseWindowHold();
        return;
    }
    const auto& back = static_cast<const GlTexture&>(*BackBuffer());
    const auto* depth = static_cast<const GlTexture*>(AutoDepth());
    m_context->HoldInWindow(back.Name(), depth ? depth->Name() : 0, depth && depth->HasStencil(),
                            static_cast<GLsizei>(back.Width(0)), static_cast<GLsizei>(back.Height(0)));
}

// With a back buffer 600 high, a rectangle at top 100 and 200 high has its bottom edge at 600 -
// 100 - 200 = 300. A height of 0 converts a single edge, as BackendStretchRect needs: 100 becomes
// 500. The back buffer's height serves for the window because a held one has exactly the window's
// size.
GLint GlDevice::WindowY(std::int32_t top, std::int32_t height) const
{
    return static_cast<GLint>(BackBuffer()->Height(0)) - top - height;
}

// Runs at each draw and clear. Order matters: choose the side, bring the newest pixels there,
// bind, then record the write.
bool GlDevice::ApplyTargets(bool readsDepth, bool writesDepth)
{
    if (!m_holdChecked)
        RefreshWindowHold();
    const GfxSurfaceCore* target = CurrentRenderTarget();
    const GfxSurfaceCore* depth = CurrentDepthStencil();
    const auto& color = static_cast<const GlTexture&>(target->Texture());
    const auto* depthTexture = depth ? &static_cast<const GlTexture&>(depth->Texture()) : nullptr;
    const GLuint depthName = depthTexture ? depthTexture->Name() : 0;
    // GL cannot combine the window's buffers with texture attachments in one framebuffer. If
    // either the colour or the depth surface is not held, both are therefore drawn in their
    // textures.
    const bool intoWindow =
        m_context->HeldInWindow(color.Name()) && (depth == nullptr || m_context->HeldInWindow(depthName));
    const GlContext::Side side = intoWindow ? GlContext::Side::Window : GlContext::Side::Texture;
    // Colour is brought even for a plain draw, since the draw may cover just part of the target
    // and the rest must be right. Depth is brought when the operation reads it.
    m_context->BringTo(color.Name(), side);
    if (readsDepth)
        m_context->BringTo(depthName, side);
    GlStateCache& cache = m_context->Cache();
    const GfxViewport& viewport = State().viewport;
    const auto width = static_cast<GLsizei>(viewport.width);
    const auto height = static_cast<GLsizei>(viewport.height);
    if (intoWindow) {
        cache.BindDrawFramebuffer(0);
        // The window's rows run from the bottom up, so the viewport's y is turned over by WindowY.
        // Textures keep the top row first, and with the upper-left origin they take the Direct3D y
        // as it is.
        cache.ClipOrigin(GL_LOWER_LEFT);
        cache.Viewport(static_cast<GLint>(viewport.x), WindowY(static_cast<std::int32_t>(viewport.y), height), width,
                       height);
    } else {
        m_context->BindDrawTargets(color.Name(), static_cast<GLint>(target->Level()), depthName,
                                   depthTexture && depthTexture->HasStencil());
        cache.ClipOrigin(GL_UPPER_LEFT);
        cache.Viewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), width, height);
    }
    cache.DepthRange(viewport.minZ, viewport.maxZ);
    // After BringTo, because from here on the chosen side counts as the one with the newest
    // pixels.
    m_context->WroteOn(color.Name(), side);
    if (writesDepth)
        m_context->WroteOn(depthName, side);
    // The callers answer true by marking the targets dirty, so that what depends on them is
    // applied again.
    const bool changed = intoWindow != m_intoWindow;
    m_intoWindow = intoWindow;
    return changed;
}

// A depth test without a depth surface counts as off, whatever ZEnable says.
bool GlDevice::DepthTested() const
{
    return State().Render(GfxRenderState::ZEnable) != 0 && CurrentDepthStencil() != nullptr;
}

void GlDevice::ApplyPipeline()
{
    const GfxStateBlock& state = State();
    GlStateCache& cache = m_context->Cache();
    const bool depth = DepthTested();
    cache.Enable(GL_DEPTH_TEST, depth);
    // While the test is off GL neither tests nor writes depth, so the function and the mask can
    // keep their old values.
    if (depth) {
        cache.DepthFunc(CompareToGl(state.Render(GfxRenderState::ZFunc)));
        cache.DepthMask(state.Render(GfxRenderState::ZWriteEnable) != 0);
    }
    const bool blend = state.Render(GfxRenderState::AlphaBlendEnable) != 0;
    cache.Enable(GL_BLEND, blend);
    // The factors and the equation have no effect while blending is off and are left as they were.
    if (blend) {
        cache.BlendFunc(BlendToGl(state.Render(GfxRenderState::SrcBlend), GL_ONE),
                        BlendToGl(state.Render(GfxRenderState::DestBlend), GL_ZERO));
        cache.BlendEquation(BlendOpToGl(state.Render(GfxRenderState::BlendOp)));
    }
    // With the upper-left origin GL negates the window-space area, so a triangle clockwise on
    // Direct3D's y-down screen counts as GL_CW: culling CCW keeps the GL_CW ones as front faces.
    // In the window (lower-left origin, the picture the right way up) the same triangles are GL_CW.
    const auto cull = static_cast<GfxCull>(state.Render(GfxRenderState::CullMode));
    cache.Enable(GL_CULL_FACE, cull == GfxCull::CW || cull == GfxCull::CCW);
    if (cull == GfxCull::CW || cull == GfxCull::CCW) {
        // The back face is culled in both modes; what changes is the winding that counts as front.
        // Culling CW makes GL_CCW the front, so clockwise triangles are dropped.
        cache.CullFace(GL_BACK);
        cache.FrontFace(cull == GfxCull::CCW ? GL_CW : GL_CCW);
    }
    // Bit 1 is red, 2 green, 4 blue and 8 alpha: a mask of 7 writes the colour and leaves the
    // target's alpha alone.
    const std::uint32_t mask = state.Render(GfxRenderState::ColorWriteEnable);
    cache.ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    // BackendClear leaves the scissor on at its own rectangle and marks the render states dirty,
    // which brings the next draw here to switch it off.
    cache.Enable(GL_SCISSOR_TEST, false);
}

void GlDevice::ApplyDepthClamp()
{
    // Direct3D does not clip pre-transformed vertices against the depth range while Z is off.
    m_context->Cache().Enable(GL_DEPTH_CLAMP, !DepthTested() && (State().fvf & GfxFvf::XyzRhw) != 0);
}

// The cached value is a reference into m_samplerParameters. It starts at -1, which no value
// uploaded here equals, so the first call reaches GL.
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
    // One dirty flag covers the samplers of all stages, so all are walked, and the cached values
    // hold back what did not change: a new AddressU on one stage costs one GL call.
    for (int unit = 0; unit < static_cast<int>(kGfxMaxTextureStages); ++unit) {
        const auto sampler = static_cast<std::uint32_t>(unit);
        SamplerParameters& cached = m_samplerParameters[sampler];
        const GLuint name = m_samplers[sampler];
        SetSamplerParameter(unit, GL_TEXTURE_WRAP_S, AddressToGl(state.Sampler(sampler, GfxSamplerState::AddressU)),
                            cached.wrapU);
        SetSamplerParameter(unit, GL_TEXTURE_WRAP_T, AddressToGl(state.Sampler(sampler, GfxSamplerState::AddressV)),
                            cached.wrapV);
        // GL has one setting for what Direct3D splits into the minifying and the mip filter, so a
        // change of either one can change it.
        SetSamplerParameter(unit, GL_TEXTURE_MIN_FILTER,
                            MinFilterToGl(state.Sampler(sampler, GfxSamplerState::MinFilter),
                                          state.Sampler(sampler, GfxSamplerState::MipFilter)),
                            cached.minFilter);
        SetSamplerParameter(unit, GL_TEXTURE_MAG_FILTER, FilterToGl(static_cast<GfxTextureFilter>(state.Sampler(sampler, GfxSamplerState::MagFilter))),
                            cached.magFilter);
        // The state is a 32-bit integer that carries the bits of a float: 0xBF000000 means -0.5. A
        // numeric cast would give a huge number instead.
        const float bias = std::bit_cast<float>(state.Sampler(sampler, GfxSamplerState::MipMapLodBias));
        if (cached.lodBias != bias) {
            cached.lodBias = bias;
            glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, bias);
            m_context->Cache().Count();
        }
        // MaxMipLevel names the largest level that may be used, which is a lower limit on GL's
        // level of detail: with 2, levels 0 and 1 are not sampled.
        const auto minLod = static_cast<float>(state.Sampler(sampler, GfxSamplerState::MaxMipLevel));
        if (cached.minLod != minLod) {
            cached.minLod = minLod;
            glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, minLod);
            m_context->Cache().Count();
        }
        std::array<float, 4> border;
        ColorToFloats(state.Sampler(sampler, GfxSamplerState::BorderColor), border.data());
        // Compared and sent as a whole, since GL takes the four components in one call.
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
        // An empty stage binds texture 0. The shader learns of it through hasTexture in
        // UpdatePixelUniforms, which is why a texture change triggers both functions.
        const auto* texture = static_cast<const GlTexture*>(static_cast<GfxTextureCore*>(BoundTexture(stage)));
        cache.BindTexture(static_cast<int>(stage), texture ? texture->Name() : 0);
    }
}

void GlDevice::UpdateVertexUniforms()
{
    const GfxStateBlock& state = State();
    GlVertexUniforms uniforms;
    // World first, then view. Lights are brought into the same view space by UpdateLightUniforms.
    const SPMatrix worldView = MatrixMultiply(state.world, state.view);
    MatrixToFloats(worldView, uniforms.worldView);
    MatrixToFloats(state.projection, uniforms.projection);
    NormalMatrix(worldView, uniforms.normalMatrix);
    const GfxViewport& viewport = state.viewport;
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    // Pixel centres: Direct3D's lie on integer screen coordinates, GL's half a pixel further.
    uniforms.screenToNdc[0] = 2.0f / width;
    // Negative because screen y grows downwards and GL's normalised y upwards. The clip origin set
    // by ApplyTargets takes care of the row order, so these values are the same for the window and
    // for textures.
    uniforms.screenToNdc[1] = -2.0f / height;
    // A scale of 2/width and this offset map a screen coordinate to -1..1. With x 0 and width 800,
    // screen 0 gives 0.5 * 2 / 800 - 1 = -0.99875, the centre of the first pixel.
    uniforms.screenToNdc[2] = (0.5f - static_cast<float>(viewport.x)) * 2.0f / width - 1.0f;
    uniforms.screenToNdc[3] = 1.0f - (0.5f - static_cast<float>(viewport.y)) * 2.0f / height;
    // Half a pixel in normalised coordinates, which span 2 across the viewport: 1/800 = 0.00125
    // for a width of 800, to the right and, by the minus sign, downwards.
    uniforms.pixelOffset[0] = 1.0f / width;
    uniforms.pixelOffset[1] = -1.0f / height;
    uniforms.pretransformed = (state.fvf & GfxFvf::XyzRhw) != 0;
    uniforms.hasNormal = (state.fvf & GfxFvf::Normal) != 0;
    // The version moves only when the contents differ, so setting a state to the value it already
    // has causes no further work in ApplyProgram.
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
    // Pre-transformed vertices are already on the screen and are not lit, even with Lighting on.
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
    // Counts the enabled lights and is also the next free slot. Lights 0 and 3 enabled fill slots
    // 0 and 1 with a count of 2, so the arrays have no gaps.
    std::int32_t count = 0;
    for (std::uint32_t index = 0; index < kGfxMaxLights; ++index) {
        if (!state.lightEnabled[index])
            continue;
        const GfxLight& light = state.lights[index];
        float* position = uniforms.lightPosition[count];
        if (light.type == GfxLightType::Directional) {
            // Direct3D's direction points away from the light, so it is negated to point towards
            // it. It is transformed as a vector, without the view's translation, and normalised in
            // case the view scales.
            const SPVector3 toLight = -Vec3Normalize(Vec3TransformNormal(light.direction, state.view));
            uniforms.lightDirection[count][0] = toLight.x;
            uniforms.lightDirection[count][1] = toLight.y;
            uniforms.lightDirection[count][2] = toLight.z;
            // The fourth component tells the kinds apart: 0 for a directional light, whose
            // direction is filled in, and 1 for one whose position is.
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
        // The range travels in the fourth component, behind the three attenuation factors.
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
        // Stage states are stored unsigned, while the uniforms are signed integers.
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
        // The low 16 bits hold the set, and the higher ones are dropped. Index 1 gives the second
        // set and everything else the first: 0x10001 becomes 1, and 2 becomes 0.
        uniforms.texCoordIndex[stage] = (state.Stage(stage, GfxStageState::TexCoordIndex) & 0xFFFF) == 1 ? 1 : 0;
        uniforms.hasTexture[stage] = BoundTexture(stage) != nullptr;
        // Direct3D 9 skips a stage (and those after it) whose first colour argument is a texture
        // that is not there, unless it only selects the second argument.
        const bool readsMissingTexture = !uniforms.hasTexture[stage] &&
                                         (uniforms.colorArg1[stage] & 0xF) == static_cast<std::int32_t>(GfxTextureArg::Texture) &&
                                         uniforms.colorOp[stage] != static_cast<std::int32_t>(GfxTextureOp::SelectArg2);
        // Changes the uniform copy, not the state block, so the stage's own operation returns once
        // a texture is bound.
        if (readsMissingTexture)
            uniforms.colorOp[stage] = static_cast<std::int32_t>(GfxTextureOp::Disable);
    }
    ColorToFloats(state.Render(GfxRenderState::TextureFactor), uniforms.textureFactor);
    uniforms.specularAdd = state.Render(GfxRenderState::SpecularEnable) != 0;
    uniforms.alphaTest = state.Render(GfxRenderState::AlphaTestEnable) != 0;
    uniforms.alphaFunc = static_cast<std::int32_t>(state.Render(GfxRenderState::AlphaFunc));
    // Kept on the scale 0 to 255, with higher bits dropped: 0x180 becomes 128.
    uniforms.alphaRef = static_cast<float>(state.Render(GfxRenderState::AlphaRef) & 0xFF);
    // The size comes from the uniform array, so the state block's array must be at least as large.
    std::memcpy(uniforms.psConstants, state.pixelShaderConstants.data(), sizeof(uniforms.psConstants));
    if (Differs(uniforms, m_uniforms.pixel)) {
        m_uniforms.pixel = uniforms;
        ++m_uniforms.pixelVersion;
    }
}

// Turns the uniform groups into a program key and looks for another program only when the key or
// the pixel shader changed. It has to run after the Update functions, whose versions it compares.
void GlDevice::ApplyProgram(std::uint32_t dirty)
{
    bool changed = m_program == nullptr || (dirty & GfxDirty::PixelShader) != 0;
    if (m_keyVertexVersion != m_uniforms.vertexVersion || m_keyLightVersion != m_uniforms.lightVersion) {
        const GlVertexKey key = GlVertexKey::From(m_uniforms.vertex, m_uniforms.light);
        // Compared before the old key is overwritten. Many new values, such as a moved matrix, may
        // leave the key as it was, and then the program stays.
        changed = changed || !(key == m_key.vertex);
        m_key.vertex = key;
        m_keyVertexVersion = m_uniforms.vertexVersion;
        m_keyLightVersion = m_uniforms.lightVersion;
    }
    if (m_keyPixelVersion != m_uniforms.pixelVersion) {
        const GlPixelKey key = GlPixelKey::From(m_uniforms.pixel);
        changed = changed || !(key == m_key.pixel);
        m_key.pixel = key;
        m_keyPixelVersion = m_uniforms.pixelVersion;
    }
    if (changed)
        ChooseProgram();
    // Made current before its uniforms are applied. GL keeps uniform values per program, so this
    // runs even when no group changed: the program may not be the one of the draw before.
    m_context->Cache().UseProgram(m_program->Name());
    m_program->Apply(m_uniforms, m_context->Cache());
}

void GlDevice::ChooseProgram()
{
    // A bound pixel shader is combined with a program for the vertex key alone, as it replaces the
    // stage states; without one the whole key decides. m_program does not own what it points to.
    if (GfxPixelShader* shader = BoundPixelShader())
        m_program = &static_cast<GlPixelShader*>(shader)->ProgramFor(m_key.vertex, m_programs);
    else
        m_program = &m_programs.FixedFunction(m_key);
}

void GlDevice::PrepareDraw()
{
    // Joins what the core reports with what clears, copies, presents and resets left in m_dirty.
    std::uint32_t dirty = m_dirty | TakeDirty();
    m_dirty = 0;
    const bool depthTested = DepthTested();
    // Not tied to a dirty flag: each draw must have the newest pixels on its side and must be
    // recorded as a write. Depth counts as written only when it is tested as well, as GL does not
    // write it otherwise.
    if (ApplyTargets(depthTested, depthTested && State().Render(GfxRenderState::ZWriteEnable) != 0))
        dirty |= GfxDirty::Targets;
    // A new target matters here because DepthTested also looks at the depth surface.
    if (dirty & (GfxDirty::RenderStates | GfxDirty::Targets))
        ApplyPipeline();
    // Streams are included since the clamp depends on the vertex format.
    if (dirty & (GfxDirty::RenderStates | GfxDirty::Targets | GfxDirty::Streams))
        ApplyDepthClamp();
    if (dirty & GfxDirty::Samplers)
        ApplySamplers();
    if (dirty & GfxDirty::Textures)
        ApplyTextures();
    if (dirty & (GfxDirty::Transforms | GfxDirty::Viewport | GfxDirty::Targets | GfxDirty::Streams))
        UpdateVertexUniforms();
    if (dirty & (GfxDirty::Transforms | GfxDirty::Lights | GfxDirty::Material | GfxDirty::RenderStates |
                 GfxDirty::Streams))
        UpdateLightUniforms();
    // Textures belong here for hasTexture, and render states for the texture factor, the alpha
    // test and the specular term.
    if (dirty & (GfxDirty::StageStates | GfxDirty::Textures | GfxDirty::RenderStates | GfxDirty::PsConstants))
        UpdatePixelUniforms();
    // Last, as it needs the final uniform versions. The flags are passed on for the pixel shader
    // bit.
    ApplyProgram(dirty);
}

void GlDevice::ApplyAttributes(GLuint buffer, std::uintptr_t offset, std::uint32_t stride)
{
    const std::uint32_t fvf = State().fvf;
    const GlContext::AttributeSource wanted{buffer, offset, stride, fvf};
    // The vertex array keeps the layout and the buffer of each attribute, so repeated draws from
    // one source skip the setup. New contents in the same buffer need none either.
    if (m_context->Attributes() == wanted)
        return;
    GlStateCache& cache = m_context->Cache();
    // glVertexAttribPointer records the buffer bound at that moment, so the binding has to come
    // first.
    cache.BindArrayBuffer(buffer);
    const auto gstride = static_cast<GLsizei>(stride);
    // Walks through one vertex in the fixed order of the format, so the calls below must keep
    // their order. Position, normal and one texture set lie at 0, 12 and 24, with 32 bytes in all.
    std::uintptr_t at = offset;
    const auto pointer = [&](GLuint attribute, GLint size, GLenum type, GLboolean normalized, std::uintptr_t bytes) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, size, type, normalized, gstride, reinterpret_cast<const void*>(at));
        at += bytes;
        cache.Count(2);
    };
    // Does not advance the offset, as the element takes no room in the vertex. The attribute then
    // reads its constant from BackendCreate.
    const auto absent = [&](GLuint attribute) {
        glDisableVertexAttribArray(attribute);
        cache.Count();
    };
    // Pre-transformed positions carry a fourth float, which moves what follows from byte 12 to
    // byte 16.
    if (fvf & GfxFvf::XyzRhw)
        pointer(GlAttribute::Position, 4, GL_FLOAT, GL_FALSE, 16);
    else
        pointer(GlAttribute::Position, 3, GL_FLOAT, GL_FALSE, 12);
    (fvf & GfxFvf::Normal) ? pointer(GlAttribute::Normal, 3, GL_FLOAT, GL_FALSE, 12) : absent(GlAttribute::Normal);
    (fvf & GfxFvf::Diffuse) ? pointer(GlAttribute::Diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4) : absent(GlAttribute::Diffuse);
    (fvf & GfxFvf::Specular) ? pointer(GlAttribute::Specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4) : absent(GlAttribute::Specular);
    const std::uint32_t texCount = (fvf & GfxFvf::TexCountMask) >> GfxFvf::TexCountShift;
    // Two floats per set. Sets beyond the second are not read; the stride steps over them.
    texCount >= 1 ? pointer(GlAttribute::Tex0, 2, GL_FLOAT, GL_FALSE, 8) : absent(GlAttribute::Tex0);
    texCount >= 2 ? pointer(GlAttribute::Tex1, 2, GL_FLOAT, GL_FALSE, 8) : absent(GlAttribute::Tex1);
    // Recorded once the setup is complete, for the comparison at the next draw.
    m_context->Attributes() = wanted;
}

}  // namespace Platform
