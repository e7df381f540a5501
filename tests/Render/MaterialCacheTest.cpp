/*
 * Checks that the material cache hands out one shared material for a given layer order, effect
 * name and ordered texture list, and drops it once nobody holds it. The tests start a renderer
 * over a few small effects and textures, request materials and compare them, their effects and
 * their texture blocks. Adding a block to a material queues it in a tree of layer, effect and
 * texture nodes, which is then read back through the renderer. The cache is a global instance, and
 * deleting it also ends the texture manager and the effect cache, so a test that deletes it must
 * put a new one back.
 */
#include <gtest/gtest.h>

#include "Render/PEffect.h"
#include "Render/PTexture.h"
#include "RenderFixture.h"

namespace {

class MaterialCacheTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        PutEffect("holey.fx", kPlainEffect);
        PutEffect("error.fx", kPlainEffect);
        PutTexture("error.tga", Tga(255, 0, 255));
        PutTexture("bark.tga", Tga(1, 2, 3));
        PutTexture("leaf.tga", Tga(4, 5, 6));
        StartedRenderer();
    }
    CPMaterialCache& Cache() { return *CPMaterialCache::Instance; }
};

TEST_F(MaterialCacheTest, SameRequestSameMaterial)
{
    const CPPtr<CPMaterial> tree = Cache().GetMaterial(20, "holey.fx", {"bark.tga", "leaf.tga"});
    EXPECT_EQ(Cache().GetMaterial(20, "holey.fx", {"bark.tga", "leaf.tga"}), tree);
    EXPECT_EQ(tree->ClassName(), "CPMaterial - holey.fx");

    // Layer 21 instead of 20 gives another material, yet the effect and the texture block are
    // shared with the first one.
    const CPPtr<CPMaterial> otherOrder = Cache().GetMaterial(21, "holey.fx", {"bark.tga", "leaf.tga"});
    EXPECT_FALSE(otherOrder == tree);
    EXPECT_EQ(otherOrder->Effect(), tree->Effect());
    EXPECT_EQ(otherOrder->Textures(), tree->Textures());

    // The order of the textures is part of the request: the same two files swapped make a
    // different material.
    EXPECT_FALSE(Cache().GetMaterial(20, "holey.fx", {"leaf.tga", "bark.tga"}) == tree);
}

TEST_F(MaterialCacheTest, EmptyTextureListsShareTheEmptyBlock)
{
    const CPPtr<CPMaterial> a = Cache().GetMaterial(30, "holey.fx", {});
    const CPPtr<CPMaterial> b = Cache().GetMaterial(31, "missing.fx", {});
    EXPECT_EQ(a->Textures(), b->Textures());
    EXPECT_EQ(a->Textures(), m_renderer->GetShadowMaterial()->Textures());
    EXPECT_EQ(b->Effect()->Name(), "error.fx");  // neither the file nor "_default.fx" exists
}

TEST_F(MaterialCacheTest, AnUnusedMaterialLeavesTheList)
{
    CPPtr<CPMaterial> material = Cache().GetMaterial(40, "holey.fx", {"bark.tga"});
    const std::size_t listed = Cache().Materials().size();
    // The last reference has to go before the collection, or the material would stay listed.
    material = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(Cache().Materials().size(), listed - 1);
    EXPECT_EQ(CPTextureManager::Instance->Textures().count("bark.tga"), 0u);  // its texture went too

    material = Cache().GetMaterial(40, "holey.fx", {"bark.tga"});
    EXPECT_EQ(Cache().Materials().size(), listed);
    EXPECT_EQ(Cache().Materials().back(), material.Get());
}

TEST_F(MaterialCacheTest, FirstBlockQueuesTheMaterialOnce)
{
    const CPPtr<CPMaterial> material = Cache().GetMaterial(22, "holey.fx", {"bark.tga"});
    CPIVBlock* const group = reinterpret_cast<CPIVBlock*>(0x10);  // never dereferenced
    material->AddBlock(group);
    // The same group is added twice and kept twice, while the layer still counts one material:
    // only the first block queues it.
    material->AddBlock(group);
    EXPECT_TRUE(material->IsQueued());
    EXPECT_EQ(material->Blocks().size(), 2u);

    const CPLayerNode& layer = m_renderer->GetLayer(22);
    EXPECT_EQ(layer.count, 1);
    ASSERT_EQ(layer.effectNodes.size(), 1u);
    const CPEffectNode& effectNode = *layer.effectNodes.begin()->second;
    EXPECT_EQ(effectNode.effect, material->Effect());
    ASSERT_EQ(effectNode.textureNodes.size(), 1u);
    const CPTextureNode& textureNode = *effectNode.textureNodes.begin()->second;
    EXPECT_EQ(textureNode.material, material);
    EXPECT_EQ(textureNode.textures, material->Textures());

    // A second material of the same effect and textures shares the nodes.
    const CPPtr<CPMaterial> twin = Cache().GetMaterial(22, "holey.fx", {"bark.tga"});
    EXPECT_EQ(twin, material);

    // Clearing empties the block list but leaves the material queued.
    Cache().ClearQueues();
    EXPECT_TRUE(material->Blocks().empty());
    EXPECT_TRUE(material->IsQueued());
}

TEST_F(MaterialCacheTest, NodesAreCounted)
{
    // The counters are running totals shared by all nodes, so the test compares differences and
    // not absolute values.
    const SPNodeCounter before = CPRenderNode::AllNodes();
    const CPPtr<CPMaterial> material = Cache().GetMaterial(23, "holey.fx", {"leaf.tga"});
    // A null block is enough to queue the material and create its nodes.
    material->AddBlock(nullptr);
    const SPNodeCounter after = CPRenderNode::AllNodes();
    EXPECT_EQ(after.added - before.added, 3);  // layer, effect and texture nodes
    EXPECT_EQ(after.live, after.added - after.deleted);
    const SPNodeCounter& layers = CPRenderNode::Nodes(CPRenderNode::Kind::Layer);
    EXPECT_EQ(layers.live, layers.added - layers.deleted);
}

TEST_F(MaterialCacheTest, DeletingTheCacheLeavesLiveMaterialsAlone)
{
    const CPPtr<CPMaterial> material = Cache().GetMaterial(24, "holey.fx", {"leaf.tga"});
    // From here until the new cache below, Instance is null and Cache() must not be called.
    delete CPMaterialCache::Instance;
    EXPECT_EQ(CPMaterialCache::Instance, nullptr);
    EXPECT_EQ(CPTextureManager::Instance, nullptr);
    EXPECT_EQ(CPEffectCache::Instance, nullptr);
    EXPECT_EQ(material->Order(), 24);
    new CPMaterialCache;  // for the fixture's own shutdown
}

}  // namespace
