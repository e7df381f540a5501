/*
 * Loads and compiles effect files, binds textures to their numbered parameters, and shares each
 * loaded effect by name. GetEffect returns a live entry or runs Load, which reads the file,
 * compiles it, then picks a technique and gathers the texture parameters. Fallback happens at two
 * levels: Load replaces a file it cannot read, while the cache replaces an effect whose Load
 * failed. The cache holds raw pointers, so each effect removes its own entry when it dies.
 */
#include "Render/PEffect.h"

#include <algorithm>
#include <string>

#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Render/PRender.h"
#include "Render/PTexture.h"

using namespace Platform;

CPEffectCache* CPEffectCache::Instance = nullptr;

namespace {

constexpr const char* kSourceFile = "PEffect";
// These numbers go into the log as the line of the failure; the second also tells Compile that it
// is handling the default effect.
constexpr int kLineEffectFailed = 53;
constexpr int kLineDefaultFailed = 73;
constexpr const char* kFolder = "Data\\Effects\\";
constexpr const char* kDefaultEffect = "_default.fx";
constexpr const char* kErrorEffect = "error.fx";

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPEffect
// ---------------------------------------------------------------------------------------------
CPEffect::~CPEffect()
{
    if (CPEffectCache::Instance)
        CPEffectCache::Instance->RemoveEffect(this);
    m_effect.reset();
}

bool CPEffect::Load(const std::string& name)
{
    m_name = name;
    CPFileReader file(kFolder + name, false);
    if (Succeeded(file.Load())) {
        // A file that was read but does not compile fails here without trying the default effect,
        // which leaves the choice of "error.fx" to GetEffect.
        if (!Compile(file.Data(), file.Size(), kLineEffectFailed))
            return false;
    } else {
        CPFileReader fallback(std::string(kFolder) + kDefaultEffect, false);
        if (Failed(fallback.Load()) || !Compile(fallback.Data(), fallback.Size(), kLineDefaultFailed))
            return false;
    }
    SelectTechniqueAndParameters();
    return true;
}

// Compiles the file for the renderer's device; a failure is logged with the line given, and
// the fallback's failure also with the compiler's message.
bool CPEffect::Compile(const char* data, int size, int failureLine)
{
    GfxDevice* device = CPRender::Instance ? CPRender::Instance->GetDevice() : nullptr;
    std::string errors;
    HResult result = GfxCreateEffect(device, data, static_cast<std::uint32_t>(size > 0 ? size : 0), &m_effect, &errors);
    // An effect that has no technique to draw with did not compile in any way that counts.
    GfxEffectHandle technique;
    // The search starts from an empty handle, meaning from the first technique. It runs only after
    // a successful creation, when m_effect is set.
    if (Succeeded(result) && Failed(m_effect->FindNextValidTechnique(GfxEffectHandle(), &technique)))
        result = HR_GFX_INVALID_DATA;
    if (Succeeded(result))
        return true;
    LogDXError(kSourceFile, result, GfxResults(), failureLine);
    if (failureLine == kLineDefaultFailed)
        CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", errors.c_str());
    // Creation may have succeeded with no usable technique, so the effect is dropped to keep
    // Compiled() null after a failure.
    m_effect.reset();
    return false;
}

// The first technique is the one to draw with; a first technique whose shader did not compile
// gives way to the next valid one, which a compiled effect always has.
void CPEffect::SelectTechniqueAndParameters()
{
    GfxEffectHandle technique;
    // The result needs no check, because Compile has already made the same search and rejected
    // effects where it fails.
    m_effect->FindNextValidTechnique(GfxEffectHandle(), &technique);
    m_effect->SetTechnique(technique);
    m_textureParameters.clear();
    for (int i = 0;; ++i) {
        const std::string name = "tex" + std::to_string(i);
        const GfxEffectHandle parameter = m_effect->GetParameterByName(GfxEffectHandle(), name.c_str());
        // Numbering must be unbroken: with tex0, tex1 and tex3 the loop stops at tex2 and only the
        // first two are collected.
        if (!parameter)
            break;
        m_textureParameters.push_back(parameter);
    }
}

void CPEffect::SetTextures(const CPTextureBlock& block)
{
    if (!m_effect)
        return;
    // With three parameters and two textures, tex0 and tex1 are set and tex2 keeps what it had;
    // surplus textures are ignored.
    const std::size_t count = std::min(m_textureParameters.size(), static_cast<std::size_t>(block.Count()));
    for (std::size_t i = 0; i < count; ++i)
        m_effect->SetTexture(m_textureParameters[i], block.Texture(static_cast<int>(i))->Texture());
}

void CPEffect::OnLostDevice()
{
    if (m_effect)
        m_effect->OnLostDevice();
}

void CPEffect::OnResetDevice()
{
    if (m_effect)
        m_effect->OnResetDevice();
}

// ---------------------------------------------------------------------------------------------
// CPEffectCache
// ---------------------------------------------------------------------------------------------
CPEffectCache::CPEffectCache() { Instance = this; }

CPEffectCache::~CPEffectCache()
{
    // The entries are not references, so clearing them destroys no effect. Effects that die after
    // Instance is null skip their removal.
    m_effects.clear();
    if (Instance == this)
        Instance = nullptr;
}

CPPtr<CPEffect> CPEffectCache::GetEffect(const std::string& name)
{
    if (auto found = m_effects.find(name); found != m_effects.end())
        return CPPtr<CPEffect>(found->second);
    CPPtr<CPEffect> effect = MakeManaged<CPEffect>();
    if (!effect->Load(name)) {
        // A fresh object takes the failed one's place. The old one's destructor calls
        // RemoveEffect, which finds nothing because no entry has been stored yet.
        effect = MakeManaged<CPEffect>();
        effect->Load(kErrorEffect);
    }
    // Stored under the requested name even if "error.fx" was loaded, so a broken file is not
    // compiled again while this effect lives.
    m_effects[name] = effect.Get();
    return effect;
}

void CPEffectCache::RemoveEffect(const CPEffect* effect)
{
    // Searched by pointer because the effect's own name may differ from its key: a broken file's
    // entry holds an effect named "error.fx".
    for (auto entry = m_effects.begin(); entry != m_effects.end(); ++entry) {
        if (entry->second == effect) {
            m_effects.erase(entry);
            return;
        }
    }
}
