/*
 * Builds an effect from parsed effect text and runs its techniques on a graphics device.
 * GfxCreateEffect parses, compiles the pixel shaders and then prepares the techniques, in that
 * order, because preparation checks which shaders exist. To draw, a caller picks a technique,
 * calls Begin, brackets each pass with BeginPass and EndPass, and finishes with End. Begin reads
 * the device's current values into the technique's saved list and End writes them back, while
 * three flags refuse calls made out of order. Handles carry indexes into the parsed source and are
 * checked when passed in.
 */
#include "Platform/Effect.h"

#include <utility>

namespace Platform {

// m_textures takes its size from m_source, as the argument has been moved from by then; this
// relies on m_source being declared before m_textures.
GfxEffect::GfxEffect(GfxDevice* device, EffectSource source)
    : m_device(device), m_source(std::move(source)), m_textures(m_source.textures.size())
{
}

GfxEffect::~GfxEffect() = default;

HResult GfxCreateEffect(GfxDevice* device, const void* data, std::uint32_t size, std::unique_ptr<GfxEffect>* effect,
                        std::string* errors)
{
    if (errors)
        errors->clear();
    // Null data is accepted only with size 0, which leaves the verdict to the parser.
    if (!device || !effect || (!data && size > 0))
        return HR_GFX_INVALID_CALL;
    // Cleared up front, so a parse failure leaves the caller with null and not with an older
    // effect.
    effect->reset();
    EffectSource source;
    std::string messages;
    if (!ParseEffect(static_cast<const char*>(data), size, source, messages)) {
        if (errors)
            *errors = std::move(messages);
        return HR_GFX_INVALID_DATA;
    }
    // The constructor is private, so std::make_unique could not call it; this function is a
    // friend.
    std::unique_ptr<GfxEffect> made(new GfxEffect(device, std::move(source)));
    made->CompileShaders(messages);
    made->m_techniques.resize(made->m_source.techniques.size());
    for (std::size_t i = 0; i < made->m_techniques.size(); ++i)
        made->PrepareTechnique(i);
    if (errors)
        *errors = std::move(messages);
    *effect = std::move(made);
    return HR_OK;
}

void GfxEffect::CompileShaders(std::string& errors)
{
    m_shaders.resize(m_source.shaders.size());
    for (std::size_t i = 0; i < m_shaders.size(); ++i) {
        const EffectShaderSource& shader = m_source.shaders[i];
        std::string log;
        // One failing block does not stop the rest. Its slot stays null, which is how
        // PrepareTechnique finds the techniques it spoils.
        if (Failed(m_device->CreatePixelShader(shader.code, &m_shaders[i], &log))) {
            m_shaders[i].reset();
            errors += "glsl block '" + shader.name + "' does not compile: " + log + "\n";
        }
    }
}

// Gathers each state the technique's passes change, once, and whether its shaders compiled.
void GfxEffect::PrepareTechnique(std::size_t index)
{
    TechniqueRuntime& runtime = m_techniques[index];
    for (const EffectPassSource& pass : m_source.techniques[index].passes) {
        for (const EffectAssignment& a : pass.assignments) {
            switch (a.kind) {
            case EffectStateKind::Texture:
                runtime.boundStages |= 1u << a.index;
                continue;
            case EffectStateKind::PixelShader:
                runtime.setsShader = true;
                // kEffectNoShader is tested first because it stands for no shader and is not an
                // index into m_shaders; such a pass cannot make the technique invalid.
                if (a.value != kEffectNoShader && !m_shaders[a.value])
                    runtime.valid = false;
                continue;
            default:
                break;
            }
            // Kind, state and index together identify a state, so one sampler state set on stages
            // 0 and 1 gets two entries. The value stays 0 until SaveStates reads the device.
            bool known = false;
            for (const SavedState& s : runtime.saved)
                known = known || (s.kind == a.kind && s.state == a.state && s.index == a.index);
            if (!known)
                runtime.saved.push_back({a.kind, a.state, a.index, 0});
        }
    }
}

HResult GfxEffect::GetDesc(GfxEffectDesc* desc) const
{
    if (!desc)
        return HR_GFX_INVALID_CALL;
    desc->parameters = static_cast<std::uint32_t>(m_source.textures.size());
    desc->techniques = static_cast<std::uint32_t>(m_source.techniques.size());
    return HR_OK;
}

bool GfxEffect::ValidTechnique(GfxEffectHandle technique) const
{
    // The kind is tested as well as the index, since a parameter handle with index 0 would
    // otherwise pass for technique 0.
    return technique.IsTechnique() && technique.Index() < m_techniques.size();
}

bool GfxEffect::ValidParameter(GfxEffectHandle parameter) const
{
    return parameter.IsParameter() && parameter.Index() < m_source.textures.size();
}

GfxEffectHandle GfxEffect::GetTechnique(std::uint32_t index) const
{
    return index < m_techniques.size() ? GfxEffectHandle::Technique(index) : GfxEffectHandle();
}

HResult GfxEffect::SetTechnique(GfxEffectHandle technique)
{
    if (m_begun || !ValidTechnique(technique))
        return HR_GFX_INVALID_CALL;
    m_current = technique;
    return HR_OK;
}

HResult GfxEffect::ValidateTechnique(GfxEffectHandle technique) const
{
    if (!ValidTechnique(technique))
        return HR_GFX_INVALID_CALL;
    return m_techniques[technique.Index()].valid ? HR_OK : HR_FAIL;
}

HResult GfxEffect::FindNextValidTechnique(GfxEffectHandle after, GfxEffectHandle* next) const
{
    if (!next || (after && !ValidTechnique(after)))
        return HR_GFX_INVALID_CALL;
    *next = GfxEffectHandle();
    // A handle to technique 1 starts the search at 2 and the null handle starts it at 0, so
    // feeding each result back in visits every valid technique once.
    for (std::uint32_t i = after ? after.Index() + 1 : 0; i < m_techniques.size(); ++i) {
        if (m_techniques[i].valid) {
            *next = GfxEffectHandle::Technique(i);
            return HR_OK;
        }
    }
    return HR_FAIL;
}

GfxEffectHandle GfxEffect::GetParameter(GfxEffectHandle parent, std::uint32_t index) const
{
    if (parent || index >= m_source.textures.size())
        return {};
    return GfxEffectHandle::Parameter(index);
}

GfxEffectHandle GfxEffect::GetParameterByName(GfxEffectHandle parent, const char* name) const
{
    if (parent || !name)
        return {};
    // Searches in index order and the first match wins, so a later duplicate name can be reached
    // only by index.
    for (std::uint32_t i = 0; i < m_source.textures.size(); ++i) {
        if (m_source.textures[i] == name)
            return GfxEffectHandle::Parameter(i);
    }
    return {};
}

HResult GfxEffect::GetParameterDesc(GfxEffectHandle parameter, GfxParameterDesc* desc) const
{
    if (!desc || !ValidParameter(parameter))
        return HR_GFX_INVALID_CALL;
    desc->name = m_source.textures[parameter.Index()];
    desc->parameterClass = GfxParameterClass::Object;
    desc->type = GfxParameterType::Texture;
    return HR_OK;
}

HResult GfxEffect::SetTexture(GfxEffectHandle parameter, const std::shared_ptr<GfxTexture>& texture)
{
    if (!ValidParameter(parameter))
        return HR_GFX_INVALID_CALL;
    m_textures[parameter.Index()] = texture;
    return HR_OK;
}

HResult GfxEffect::Begin(std::uint32_t* passes, std::uint32_t flags)
{
    // SetTechnique has already checked the handle's range, so only the null handle needs ruling
    // out here.
    if (!passes || m_begun || m_lost || !m_current)
        return HR_GFX_INVALID_CALL;
    TechniqueRuntime& technique = m_techniques[m_current.Index()];
    if (!technique.valid)
        return HR_FAIL;
    // Saving comes before m_begun is set: if a read fails, no state has changed and there is
    // nothing for End to undo.
    const HResult saved = SaveStates(technique);
    if (Failed(saved))
        return saved;
    *passes = static_cast<std::uint32_t>(m_source.techniques[m_current.Index()].passes.size());
    m_begun = true;
    return HR_OK;
}

// Runs at each Begin, so End brings back what the device held at that moment. It stops at the
// first state that cannot be read.
HResult GfxEffect::SaveStates(TechniqueRuntime& technique)
{
    for (SavedState& s : technique.saved) {
        HResult hr = HR_OK;
        switch (s.kind) {
        case EffectStateKind::Render:
            hr = m_device->GetRenderState(static_cast<GfxRenderState>(s.state), &s.value);
            break;
        case EffectStateKind::Stage:
            hr = m_device->GetTextureStageState(s.index, static_cast<GfxStageState>(s.state), &s.value);
            break;
        case EffectStateKind::Sampler:
            hr = m_device->GetSamplerState(s.index, static_cast<GfxSamplerState>(s.state), &s.value);
            break;
        default:
            break;
        }
        if (Failed(hr))
            return hr;
    }
    return HR_OK;
}

HResult GfxEffect::BeginPass(std::uint32_t pass)
{
    if (!m_begun || m_inPass)
        return HR_GFX_INVALID_CALL;
    const EffectTechniqueSource& technique = m_source.techniques[m_current.Index()];
    if (pass >= technique.passes.size())
        return HR_GFX_INVALID_CALL;
    // The first failure is what the caller gets, but the remaining assignments are still applied
    // and the pass counts as open either way.
    HResult result = HR_OK;
    for (const EffectAssignment& assignment : technique.passes[pass].assignments) {
        const HResult hr = Apply(assignment);
        if (Failed(hr) && Succeeded(result))
            result = hr;
    }
    m_inPass = true;
    return result;
}

// For textures and pixel shaders `value` is an index into m_textures or m_shaders; for the other
// kinds it goes to the device as it is.
HResult GfxEffect::Apply(const EffectAssignment& a)
{
    switch (a.kind) {
    case EffectStateKind::Render:
        return m_device->SetRenderState(static_cast<GfxRenderState>(a.state), a.value);
    case EffectStateKind::Stage:
        return m_device->SetTextureStageState(a.index, static_cast<GfxStageState>(a.state), a.value);
    case EffectStateKind::Sampler:
        return m_device->SetSamplerState(a.index, static_cast<GfxSamplerState>(a.state), a.value);
    case EffectStateKind::Texture:
        return m_device->SetTexture(a.index, m_textures[a.value].get());
    case EffectStateKind::PixelShader:
        return m_device->SetPixelShader(a.value == kEffectNoShader ? nullptr : m_shaders[a.value].get());
    }
    return HR_GFX_INVALID_CALL;
}

HResult GfxEffect::EndPass()
{
    if (!m_inPass)
        return HR_GFX_INVALID_CALL;
    // The pass's states stay on the device, so a following pass inherits whatever it does not set
    // itself. Only End restores them.
    m_inPass = false;
    return HR_OK;
}

HResult GfxEffect::End()
{
    if (!m_begun)
        return HR_GFX_INVALID_CALL;
    m_inPass = false;
    m_begun = false;
    // m_current is still the technique Begin saved, because SetTechnique is refused while m_begun
    // is set.
    RestoreStates(m_techniques[m_current.Index()]);
    return HR_OK;
}

void GfxEffect::RestoreStates(const TechniqueRuntime& technique)
{
    for (const SavedState& s : technique.saved) {
        switch (s.kind) {
        case EffectStateKind::Render:
            m_device->SetRenderState(static_cast<GfxRenderState>(s.state), s.value);
            break;
        case EffectStateKind::Stage:
            m_device->SetTextureStageState(s.index, static_cast<GfxStageState>(s.state), s.value);
            break;
        case EffectStateKind::Sampler:
            m_device->SetSamplerState(s.index, static_cast<GfxSamplerState>(s.state), s.value);
            break;
        default:
            break;
        }
    }
    for (std::uint32_t stage = 0; stage < kGfxMaxTextureStages; ++stage) {
        // With boundStages 5 (binary 101), stages 0 and 2 are unbound and the others are left
        // alone.
        if (technique.boundStages & (1u << stage))
            m_device->SetTexture(stage, nullptr);
    }
    if (technique.setsShader)
        m_device->SetPixelShader(nullptr);
}

HResult GfxEffect::OnLostDevice()
{
    // With m_begun cleared, a late End is refused and cannot write old values to the device.
    m_begun = false;
    m_inPass = false;
    m_lost = true;
    return HR_OK;
}

HResult GfxEffect::OnResetDevice()
{
    // The current technique, textures and shaders were kept through the loss, so Begin works again
    // without another SetTechnique.
    m_lost = false;
    return HR_OK;
}

}  // namespace Platform
