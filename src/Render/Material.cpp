/*
 * Shares materials by order, effect and texture block, and collects the geometry groups that use
 * each one. GetMaterial first obtains the effect and the texture block from their own caches, then
 * looks for a live material holding the same pair. The cache lists raw pointers, so callers'
 * references alone keep a material alive and its destructor must take it off the list.
 */
#include "Render/Material.h"

#include <algorithm>

#include "Render/PEffect.h"
#include "Render/PRender.h"
#include "Render/PTexture.h"

CPMaterialCache* CPMaterialCache::Instance = nullptr;

// ---------------------------------------------------------------------------------------------
// CPMaterial
// ---------------------------------------------------------------------------------------------
CPMaterial::CPMaterial(int order, const CPPtr<CPEffect>& effect, const CPPtr<CPTextureBlock>& textures)
    : m_effect(effect), m_textures(textures), m_order(order)
{
}

CPMaterial::~CPMaterial()
{
    // A material can outlive the cache, in which case there is no list to leave.
    if (CPMaterialCache::Instance)
        CPMaterialCache::Instance->RemoveMaterial(this);
    m_blocks.clear();
    m_textures = nullptr;
    m_effect = nullptr;
}

std::string CPMaterial::ClassName() const
{
    return "CPMaterial - " + (m_effect ? m_effect->Name() : std::string());
}

void CPMaterial::AddBlock(CPIVBlock* block)
{
    m_blocks.push_back(block);
    // The renderer of the moment: a material may outlive the renderer it was made under.
    if (!m_queued && CPRender::Instance) {
        CPRender::Instance->AddMaterial(this);
        // Set only once the material is filed: later groups don't file it twice, and with no
        // renderer the flag stays false so the next group tries again.
        m_queued = true;
    }
}

// ---------------------------------------------------------------------------------------------
// CPMaterialCache
// ---------------------------------------------------------------------------------------------
CPMaterialCache::CPMaterialCache()
{
    Instance = this;
    // Neither pointer is kept here; the destructor reaches both objects through their Instance
    // members.
    new CPTextureManager;
    new CPEffectCache;
}

CPMaterialCache::~CPMaterialCache()
{
    delete CPTextureManager::Instance;
    delete CPEffectCache::Instance;
    m_materials.clear();
    if (Instance == this)
        Instance = nullptr;
}

CPPtr<CPMaterial> CPMaterialCache::GetMaterial(int order, const std::string& effectFile,
                                               const std::vector<std::string>& textures)
{
    const CPPtr<CPEffect> effect = CPEffectCache::Instance->GetEffect(effectFile);
    const CPPtr<CPTextureBlock> block = CPTextureManager::Instance->GetTextureBlock(textures);
    for (CPMaterial* material : m_materials) {
        // Effects and blocks are compared by identity, not by content. Two different missing
        // effect files therefore give two materials, since the effect cache makes a separate
        // fallback effect for each name.
        if (material->Order() == order && material->Effect() == effect && material->Textures() == block)
            return CPPtr<CPMaterial>(material);
    }
    CPPtr<CPMaterial> made = MakeManaged<CPMaterial>(order, effect, block);
    m_materials.push_back(made.Get());
    return made;
}

void CPMaterialCache::ClearQueues()
{
    for (CPMaterial* material : m_materials)
        material->ClearBlocks();
}

void CPMaterialCache::RemoveMaterial(CPMaterial* material)
{
    const auto found = std::find(m_materials.begin(), m_materials.end(), material);
    if (found != m_materials.end())
        m_materials.erase(found);
}
