// Materials: the unit of drawing state, a render order (the layer) with an effect and a texture
// block. The material cache shares them: the same order, effect file and texture names in the same
// order give the very same material. A material is also where the frame's geometry groups meet
// the render queue: its first group of a frame files it in the renderer's queue.
//
// The cache owns the texture manager and the effect cache.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "Core/ManagedObject.h"

class CPEffect;
class CPIVBlock;
class CPTextureBlock;

// ---------------------------------------------------------------------------------------------
// CPMaterial
// ---------------------------------------------------------------------------------------------
class CPMaterial : public CPManagedObject {
public:
    int ObjectSize() const override { return static_cast<int>(sizeof(CPMaterial)); }
    // "CPMaterial - " and the effect's file name.
    std::string ClassName() const override;

    // Made only by CPMaterialCache::GetMaterial.
    CPMaterial(int order, const CPPtr<CPEffect>& effect, const CPPtr<CPTextureBlock>& textures);

    // Appends a geometry group of this frame (no reference); the first one while the material
    // is not queued files it in the renderer's queue.
    void AddBlock(CPIVBlock* block);
    void ClearBlocks() { m_blocks.clear(); }

    int Order() const { return m_order; }
    const CPPtr<CPEffect>& Effect() const { return m_effect; }
    const CPPtr<CPTextureBlock>& Textures() const { return m_textures; }
    const std::vector<CPIVBlock*>& Blocks() const { return m_blocks; }
    bool IsQueued() const { return m_queued; }
    // The renderer clears it when it drops the material's queue node.
    void SetQueued(bool queued) { m_queued = queued; }

protected:
    // Leaves the cache's list, then lets the texture block and the effect go.
    ~CPMaterial() override;

private:
    CPPtr<CPEffect> m_effect;
    CPPtr<CPTextureBlock> m_textures;
    std::vector<CPIVBlock*> m_blocks;
    int m_order;
    bool m_queued = false;
};

// ---------------------------------------------------------------------------------------------
// CPMaterialCache
// ---------------------------------------------------------------------------------------------
class CPMaterialCache {
public:
    static CPMaterialCache* Instance;

    // Sets Instance and creates the texture manager, then the effect cache.
    CPMaterialCache();
    // Deletes the texture manager, then the effect cache; live materials stay, unlisted.
    virtual ~CPMaterialCache();
    CPMaterialCache(const CPMaterialCache&) = delete;
    CPMaterialCache& operator=(const CPMaterialCache&) = delete;

    // The material of that order, effect file and texture names; never empty: missing files
    // give the fallback effect and textures.
    CPPtr<CPMaterial> GetMaterial(int order, const std::string& effectFile, const std::vector<std::string>& textures);
    // Empties every material's list of geometry groups; run once the main loop has ended.
    void ClearQueues();
    // Called by a dying material.
    void RemoveMaterial(CPMaterial* material);

    const std::list<CPMaterial*>& Materials() const { return m_materials; }

private:
    std::list<CPMaterial*> m_materials;  // creation order, no references
};
