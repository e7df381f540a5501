/*
 * Turns a shrunken copy of the back buffer into a glow and adds it to the picture. Init loads the
 * effects first and, only when both loaded, makes the targets. Each frame BeginCapture has to come
 * before Apply, which uses up the capture by drawing over it. Any failure on the way leaves a
 * pointer null, so Ready turns false and both frame calls return at once. OnLostDevice empties
 * everything, and the glow needs a new Init after it.
 */
#include "Render/Bloom.h"

#include "Core/FileReader.h"
#include "Core/Log.h"

using namespace Platform;

namespace {

constexpr const char* kSourceFile = "Bloom";
constexpr const char* kBloomEffect = "data/effects/bloom.fx";
constexpr const char* kBloom2Effect = "data/effects/bloom2.fx";
constexpr GfxColor kWhite = 0xFFFFFFFFu;

// Four corners make the strip's two triangles. They are read straight from the caller's memory, so
// the vertex format must already be set, which SetStates does for Apply.
void DrawQuad(GfxDevice& device, const SPScreenQuad& quad)
{
    device.DrawPrimitiveUP(GfxPrimitive::TriangleStrip, 2, quad.data(), sizeof(SPScreenVertex));
}

void SetLinearFilters(GfxDevice& device)
{
    for (std::uint32_t sampler = 0; sampler < 2; ++sampler) {
        device.SetSamplerState(sampler, GfxSamplerState::MagFilter, GfxTextureFilter::Linear);
        device.SetSamplerState(sampler, GfxSamplerState::MinFilter, GfxTextureFilter::Linear);
        device.SetSamplerState(sampler, GfxSamplerState::MipFilter, GfxTextureFilter::Linear);
    }
}

}  // namespace

// The 1024 by 768 screen quad is only a starting size; CreateTargets replaces it with the back
// buffer's own.
CPBloom::CPBloom()
    : m_smallQuad(ScreenQuad(kTargetWidth, kTargetHeight, kWhite)), m_screenQuad(ScreenQuad(1024, 768, kWhite))
{
}

bool CPBloom::Ready() const
{
    // m_depth needs no test: CreateTargets gives up before making either small surface when the
    // depth surface cannot be had.
    return m_enabled && m_device && m_bloom.effect && m_bloom2.effect && m_surfaceA && m_surfaceB && m_backBuffer;
}

// ---------------------------------------------------------------------------------------------
// Initialisation and release
// ---------------------------------------------------------------------------------------------
HResult CPBloom::Init(GfxDevice* device)
{
    m_device = device;
    if (!m_device)
        return HR_FAIL;
    // The glow needs both effects; without them it costs nothing, not even its targets.
    const bool bloomLoaded = Succeeded(LoadEffect(kBloomEffect, m_bloom));
    const bool bloom2Loaded = Succeeded(LoadEffect(kBloom2Effect, m_bloom2));
    if (bloomLoaded && bloom2Loaded)
        CreateTargets();
    // Success even when an effect or a target failed: Ready, not this result, tells whether the
    // glow will draw.
    return HR_OK;
}

// Resets the effect on failure so that Ready sees it. Texture handles are appended, so the pass
// must come in empty, as OnLostDevice leaves it.
HResult CPBloom::LoadEffect(const char* path, Pass& pass)
{
    CPFileReader file(path, false);
    const HResult read = file.Load();
    if (Failed(read))
        return read;
    std::string errors;
    const HResult made = GfxCreateEffect(m_device, file.Data(), static_cast<std::uint32_t>(file.Size()),
                                         &pass.effect, &errors);
    if (Failed(made)) {
        LogDXError(kSourceFile, made, GfxResults());
        pass.effect.reset();
        return made;
    }
    GfxEffectHandle technique;
    const HResult found = pass.effect->FindNextValidTechnique(GfxEffectHandle(), &technique);
    if (Failed(found)) {
        // A pass whose shaders did not build cannot draw; the compiler's words say why.
        LogDXError(kSourceFile, found, GfxResults());
        CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", errors.c_str());
        pass.effect.reset();
        return found;
    }
    pass.effect->SetTechnique(technique);
    GfxEffectDesc desc;
    pass.effect->GetDesc(&desc);
    for (std::uint32_t i = 0; i < desc.parameters; ++i) {
        const GfxEffectHandle parameter = pass.effect->GetParameter(GfxEffectHandle(), i);
        if (!parameter)
            break;
        GfxParameterDesc parameterDesc;
        if (Succeeded(pass.effect->GetParameterDesc(parameter, &parameterDesc)) &&
            parameterDesc.type == GfxParameterType::Texture)
            pass.textures.push_back(parameter);
    }
    return HR_OK;
}

// The two small targets in the back buffer's format; the screen quad spans the back buffer.
void CPBloom::CreateTargets()
{
    if (!CheckDXResult(kSourceFile, m_device->GetRenderTarget(0, &m_backBuffer), GfxResults()) ||
        !CheckDXResult(kSourceFile, m_device->GetDepthStencilSurface(&m_depth), GfxResults()))
        return;
    GfxSurfaceDesc desc;
    m_backBuffer->GetDesc(&desc);
    m_screenQuad = ScreenQuad(static_cast<float>(desc.width), static_cast<float>(desc.height), kWhite);
    // The second target is not tried once the first has failed. Either failure drops the effects
    // and the device too, so nothing half made is kept.
    if (Failed(CreateTarget(m_targetA, m_surfaceA, desc.format)) ||
        Failed(CreateTarget(m_targetB, m_surfaceB, desc.format)))
        OnLostDevice();
}

HResult CPBloom::CreateTarget(std::shared_ptr<GfxTexture>& texture, std::shared_ptr<GfxSurface>& surface,
                              GfxFormat format)
{
    HResult result = m_device->CreateTexture(kTargetWidth, kTargetHeight, 1, GfxUsage::RenderTarget, format,
                                             GfxPool::Default, &texture);
    // The surface is level 0 of the texture itself, so what is drawn into it is what a later pass
    // samples.
    if (Succeeded(result))
        result = texture->GetSurfaceLevel(0, &surface);
    CheckDXResult(kSourceFile, result, GfxResults());
    return result;
}

void CPBloom::OnLostDevice()
{
    m_surfaceA.reset();
    m_targetA.reset();
    m_surfaceB.reset();
    m_targetB.reset();
    m_depth.reset();
    m_backBuffer.reset();
    ReleaseEffects();
}

void CPBloom::ReleaseEffects()
{
    m_bloom = Pass();
    m_bloom2 = Pass();
    m_device = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------
void CPBloom::BeginCapture()
{
    if (!Ready())
        return;
    // Null rectangles take both surfaces whole: a 1024 by 768 back buffer shrinks by 4 each way to
    // 256 by 192. Until this copy, surface A still holds the previous glow.
    m_device->StretchRect(m_backBuffer.get(), nullptr, m_surfaceA.get(), nullptr, GfxTextureFilter::Linear);
}

void CPBloom::Apply()
{
    if (!Ready())
        return;
    GfxDevice& d = *m_device;
    SetStates();
    // A to B, then B back to A: each effect reads one target and draws into the other.
    RunPass(m_bloom, m_targetA, m_surfaceB.get());
    RunPass(m_bloom2, m_targetB, m_surfaceA.get());

    d.SetDepthStencilSurface(m_depth.get());
    // RunPass left surface A as the render target; it has to be replaced before m_targetA can be
    // sampled.
    d.SetRenderTarget(0, m_backBuffer.get());
    d.SetRenderState(GfxRenderState::AlphaBlendEnable, 1u);
    // One times the source plus one times the destination: glow 0.25 over 0.5 gives 0.75, and
    // black glow changes nothing.
    d.SetRenderState(GfxRenderState::SrcBlend, GfxBlend::One);
    d.SetRenderState(GfxRenderState::DestBlend, GfxBlend::One);
    d.SetTexture(0, m_targetA.get());
    DrawQuad(d, m_screenQuad);
    // Textures are bound through effects only; the glow's target goes out of stage 0 again.
    d.SetTexture(0, nullptr);
    RestoreStates();
}

void CPBloom::RunPass(Pass& pass, const std::shared_ptr<GfxTexture>& source, GfxSurface* target)
{
    GfxEffect& effect = *pass.effect;
    m_device->SetRenderTarget(0, target);
    std::uint32_t passes = 0;
    if (Failed(effect.Begin(&passes, 0)))
        return;
    // Bound before BeginPass: in D3DX effects a parameter changed inside an open pass is not
    // applied without CommitChanges.
    for (const GfxEffectHandle parameter : pass.textures)
        effect.SetTexture(parameter, source);
    for (std::uint32_t i = 0; i < passes; ++i) {
        // A pass that did not begin must not be ended; the others still draw.
        if (Failed(effect.BeginPass(i)))
            continue;
        DrawQuad(*m_device, m_smallQuad);
        effect.EndPass();
    }
    effect.End();
}

void CPBloom::SetStates()
{
    GfxDevice& d = *m_device;
    d.SetTextureStageState(0, GfxStageState::AlphaOp, GfxTextureOp::Modulate);
    d.SetRenderState(GfxRenderState::ZEnable, 0u);
    d.SetRenderState(GfxRenderState::FogEnable, 0u);
    d.SetRenderState(GfxRenderState::BlendOp, GfxBlendOp::Add);
    d.SetRenderState(GfxRenderState::Lighting, 0u);
    d.SetRenderState(GfxRenderState::ZWriteEnable, 0u);
    SetLinearFilters(d);
    d.SetFVF(GfxFvf::ScreenQuad);
    // Without clamping, linear filtering at the picture's edge would mix in texels from the
    // opposite edge.
    d.SetSamplerState(0, GfxSamplerState::AddressU, GfxTextureAddress::Clamp);
    d.SetSamplerState(0, GfxSamplerState::AddressV, GfxTextureAddress::Clamp);
    d.SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::Modulate);
}

// Writes fixed values rather than ones saved by SetStates, so a change to the renderer's usual
// states has to be repeated here. The blend factors stay at One and One; code that turns blending
// on afterwards must choose its own.
void CPBloom::RestoreStates()
{
    GfxDevice& d = *m_device;
    d.SetSamplerState(0, GfxSamplerState::AddressU, GfxTextureAddress::Wrap);
    d.SetSamplerState(0, GfxSamplerState::AddressV, GfxTextureAddress::Wrap);
    d.SetRenderState(GfxRenderState::AlphaBlendEnable, 0u);
    d.SetRenderState(GfxRenderState::ZEnable, 1u);
    d.SetRenderState(GfxRenderState::FogEnable, 0u);
    d.SetRenderState(GfxRenderState::Lighting, 1u);
    d.SetRenderState(GfxRenderState::ZWriteEnable, 1u);
    d.SetTextureStageState(0, GfxStageState::AlphaOp, GfxTextureOp::Disable);
    SetLinearFilters(d);
    d.SetFVF(kVertexFvf);
}
