// The render block on the recording device: what the Add operations file, how groups are packed
// into the pairs (merged ranges, pair switches, groups larger than a pair, a frame that would need
// a third fill), objects drawn alone by chunk, failed locks and a lost device.
#include <gtest/gtest.h>

#include "BatchFixture.h"

using namespace Platform;

namespace {

class RenderBlockTest : public BatchFixture {};

TEST_F(RenderBlockTest, AnInvisibleObjectHidesItsWholeTree)
{
    const CPPtr<CPMaterial> material = Material(20);
    CPPtr<CPGameObject> root = Mesh(material, 4);
    CPPtr<CPGameObject> hidden = Mesh(material, 4);
    CPPtr<CPGameObject> grandchild = Mesh(material, 4);
    hidden->SetVisible(false);
    hidden->AddChild(grandchild);
    root->AddChild(hidden);
    root->AddChild(Mesh(material, 4));

    Block().AddObjectTree(root);
    EXPECT_EQ(Group(material).Objects().size(), 2u);
    Block().Clear();

    root->SetVisible(false);
    Block().AddObjectTree(root);
    Block().AddObjectTreeWithMaterial(Material(16), root);
    EXPECT_EQ(Block().FrameGroupCount(), 0);
}

TEST_F(RenderBlockTest, AListOfTreesFilesWhatEachTreeWouldFileInTheSameOrder)
{
    // Longer than the runs the list is read in, with every kind of root among the meshes.
    const CPPtr<CPMaterial> first = Material(20), second = Material(21);
    std::vector<CPPtr<CPGameObject>> roots;
    for (int i = 0; i < 40; ++i) {
        CPPtr<CPGameObject> root = Mesh(i % 3 == 0 ? second : first, 4);
        if (i % 7 == 0)
            root->AddChild(Mesh(first, 4));
        if (i % 11 == 0)
            root->SetVisible(false);
        roots.push_back(root);
    }
    roots[5] = LightObject({1, 2, 3});
    roots[17] = MakeManaged<CPGameObject>("empty");
    roots[17]->SetKind(CPGameObject::kStaticMesh);
    roots[17]->AddChild(Mesh(second, 4));
    roots[30] = nullptr;

    for (const CPPtr<CPGameObject>& root : roots)
        Block().AddObjectTree(root);
    const std::vector<CPPtr<CPRenderable>> firstOneByOne = Group(first).Objects();
    const std::vector<CPPtr<CPRenderable>> secondOneByOne = Group(second).Objects();
    Block().Clear();
    Block().AddObjectTrees(roots);
    EXPECT_EQ(Group(first).Objects(), firstOneByOne);
    EXPECT_EQ(Group(second).Objects(), secondOneByOne);
    EXPECT_EQ(m_renderer->LightCount(), 2);
}

TEST_F(RenderBlockTest, LightsGoToTheFramesLightListAndOtherKindsAreNotBatched)
{
    Block().AddObject(LightObject({1, 2, 3}));
    ASSERT_EQ(m_renderer->LightCount(), 1);
    EXPECT_EQ(m_renderer->Light(0).position, SPVector3(1, 2, 3));
    for (int i = 0; i < 40; ++i)
        Block().AddObject(LightObject({0, 0, 0}));
    EXPECT_EQ(m_renderer->LightCount(), 30);

    // A particle system, a body-less mesh, a light and a shadowless mesh give no geometry.
    const CPPtr<CPMaterial> shadow = Material(16);
    CPPtr<CPGameObject> particles = Mesh(Material(22), 4);
    particles->SetKind(CPGameObject::kParticleSystem);
    Block().AddObject(particles);
    CPPtr<CPGameObject> bodiless = MakeManaged<CPGameObject>("empty");
    bodiless->SetKind(CPGameObject::kStaticMesh);
    Block().AddObject(bodiless);
    Block().AddObjectWithMaterial(shadow, LightObject({0, 0, 0}));
    CPPtr<CPGameObject> shadowless = Mesh(Material(20), 4);
    shadowless->SetShadow(false);
    Block().AddObjectWithMaterial(shadow, shadowless);
    EXPECT_EQ(Block().FrameGroupCount(), 0);
    EXPECT_EQ(m_renderer->LightCount(), 30);
    Block().AddObjectWithMaterial(shadow, Mesh(Material(20), 4));
    EXPECT_EQ(Block().FrameGroupCount(), 1);
    EXPECT_NE(Block().GroupOf(shadow.Get()), nullptr);
}

TEST_F(RenderBlockTest, ObjectsOfOneMaterialShareOneRangeInOrderOfSubmission)
{
    const CPPtr<CPMaterial> material = Material(20);
    CPPtr<CPGameObject> first = Mesh(material, 4, 1.0f);
    CPPtr<CPGameObject> second = Mesh(material, 5, 2.0f);
    Block().AddObject(first);
    Block().AddObject(second);
    Block().AddObject(first);  // submitted twice, written twice
    Block().Rewrite();

    const CPIVBlock& group = Group(material);
    ASSERT_TRUE(group.IsWritten());
    EXPECT_EQ(group.FirstVertex(), 0);
    EXPECT_EQ(group.VertexCount(), 13);
    EXPECT_EQ(group.IndexCount(), 9);
    const std::vector<std::uint16_t> indices = ReadIndices(group.DeviceIndexBuffer(), 0, 9);
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 3, 4, 5, 8, 9, 10, 12}));
    const std::vector<SPVertex> vertices = ReadVertices(group.DeviceVertexBuffer(), 0, 13);
    EXPECT_EQ(vertices[3].position, SPVector3(3, 1, 0));
    EXPECT_EQ(vertices[4].position, SPVector3(0, 2, 0));
    EXPECT_EQ(vertices[9].position, SPVector3(0, 1, 0));
    EXPECT_FALSE(Block().IsDirty());
    EXPECT_FALSE(Buffer().IsLocked());
}

TEST_F(RenderBlockTest, AGroupThatNoLongerFitsGoesWholeIntoTheOtherPair)
{
    const CPPtr<CPMaterial> large = Material(20);
    const CPPtr<CPMaterial> second = Material(21);
    Block().AddObject(Mesh(large, 40000, 1.0f));
    Block().AddObject(Mesh(second, 30000, 2.0f));
    Block().Rewrite();

    const CPIVBlock& a = Group(large);
    const CPIVBlock& b = Group(second);
    ASSERT_TRUE(a.IsWritten());
    ASSERT_TRUE(b.IsWritten());
    EXPECT_EQ(a.FirstVertex(), 0);
    EXPECT_EQ(b.FirstVertex(), 0);
    EXPECT_EQ(b.VertexCount(), 30000);
    EXPECT_NE(a.DeviceVertexBuffer(), b.DeviceVertexBuffer());
    EXPECT_NE(a.DeviceIndexBuffer(), b.DeviceIndexBuffer());
    EXPECT_EQ(ReadVertices(a.DeviceVertexBuffer(), 39999, 1)[0].position, SPVector3(39999, 1, 0));
    EXPECT_EQ(ReadVertices(b.DeviceVertexBuffer(), 29999, 1)[0].position, SPVector3(29999, 2, 0));
}

TEST_F(RenderBlockTest, AGroupLargerThanAPairDrawsOnlyWhatWasWritten)
{
    const CPPtr<CPMaterial> material = Material(20);
    Block().AddObject(Mesh(material, 40000, 1.0f));
    Block().AddObject(Mesh(material, 40000, 2.0f));  // does not fit beside the first
    Block().AddObject(Mesh(material, 20000, 3.0f));
    Block().AddObject(Mesh(material, 70000, 4.0f));  // fits no pair at all
    Block().Rewrite();

    const CPIVBlock& group = Group(material);
    ASSERT_TRUE(group.IsWritten());
    EXPECT_EQ(group.FirstVertex(), 0);
    EXPECT_EQ(group.VertexCount(), 60000);
    EXPECT_EQ(group.IndexCount(), 6);
    for (const std::uint16_t index : ReadIndices(group.DeviceIndexBuffer(), 0, group.IndexCount()))
        EXPECT_LT(index, 60000);
    const std::vector<SPVertex> written = ReadVertices(group.DeviceVertexBuffer(), 40000, 1);
    EXPECT_EQ(written[0].position, SPVector3(0, 3, 0));
    EXPECT_FALSE(Logged("\n\n\nERROR IN INDICES"));
}

TEST_F(RenderBlockTest, AFrameMakesNoThirdFillOverPairsAlreadyWritten)
{
    const CPPtr<CPMaterial> a = Material(20);
    const CPPtr<CPMaterial> b = Material(21);
    const CPPtr<CPMaterial> c = Material(22);
    Block().AddObject(Mesh(a, 40000, 1.0f));
    Block().AddObject(Mesh(b, 40000, 2.0f));
    Block().AddObject(Mesh(c, 40000, 3.0f));
    Block().AddObject(Mesh(c, 4, 5.0f));
    const std::size_t locks = m_recorder->Count(GfxCall::LockBuffer);
    Block().Rewrite();

    EXPECT_EQ(m_recorder->Count(GfxCall::LockBuffer) - locks, 4u) << "two fills, two buffers each";
    // The third group has no pair of its own left: only what fits beside the second is written.
    const CPIVBlock& third = Group(c);
    ASSERT_TRUE(third.IsWritten());
    EXPECT_EQ(third.DeviceVertexBuffer(), Group(b).DeviceVertexBuffer());
    EXPECT_EQ(third.FirstVertex(), 40000);
    EXPECT_EQ(third.VertexCount(), 4);
    EXPECT_EQ(ReadVertices(Group(a).DeviceVertexBuffer(), 0, 1)[0].position, SPVector3(0, 1, 0));
    EXPECT_EQ(ReadVertices(third.DeviceVertexBuffer(), 40000, 1)[0].position, SPVector3(0, 5, 0));
}

TEST_F(RenderBlockTest, ObjectsDrawnAloneAreListedChunkByChunk)
{
    const CPPtr<CPMaterial> material = Material(20);
    const SPVertex triangle[3] = {};
    const std::uint16_t indices[3] = {0, 1, 2};
    SPRenderChunk* one = m_renderer->CreateRenderBlock("one", triangle, 3, indices, 3);
    SPRenderChunk* two = m_renderer->CreateRenderBlock("two", triangle, 3, indices, 3);
    CPPtr<CPGameObject> a1 = Alone(material, one);
    CPPtr<CPGameObject> b1 = Alone(material, two);
    CPPtr<CPGameObject> a2 = Alone(material, one);
    CPPtr<CPGameObject> chunkless = Alone(material, nullptr);
    for (const auto& object : {a1, b1, chunkless, a2})
        Block().AddObject(object);
    Block().AddObject(Mesh(material, 4));
    Block().Rewrite();

    const CPIVBlock& group = Group(material);
    ASSERT_EQ(group.Alone().size(), 3u);
    EXPECT_EQ(group.VertexCount(), 4);
    const auto position = [&](const CPPtr<CPGameObject>& object) {
        for (std::size_t i = 0; i < group.Alone().size(); ++i)
            if (group.Alone()[i].Get() == object->Body().Get())
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(position(a2), position(a1) + 1);
    EXPECT_NE(position(b1), -1);
}

TEST_F(RenderBlockTest, AFailedLockWritesNothingAndTheFrameDrawsNone)
{
    Frame();
    const CPPtr<CPMaterial> material = Material(20);
    Block().AddObject(Mesh(material, 4));
    m_recorder->Fail(GfxCall::LockBuffer, HR_GFX_INVALID_CALL, 1);
    m_recorder->ClearRecords();
    Frame();
    EXPECT_TRUE(IndexedDraws().empty());
    EXPECT_TRUE(material->Blocks().empty());

    Block().AddObject(Mesh(material, 4));
    Frame();
    EXPECT_EQ(IndexedDraws().size(), 1u);
}

TEST_F(RenderBlockTest, BlocksArentRewrittenWhileTheDeviceIsLost)
{
    Frame();
    const CPPtr<CPMaterial> material = Material(20);
    Block().AddObject(Mesh(material, 4));
    m_recorder->LoseDevice();
    const std::size_t locks = m_recorder->Count(GfxCall::LockBuffer);
    const std::size_t presents = m_recorder->Count(GfxCall::Present);
    Frame();
    EXPECT_EQ(m_recorder->Count(GfxCall::LockBuffer), locks);
    EXPECT_EQ(Block().FrameGroupCount(), 0);
    EXPECT_EQ(m_recorder->Count(GfxCall::Present), presents);

    // Restored, the first frame has nothing written yet; the next draws again.
    m_recorder->MakeResettable();
    m_renderer->RestoreDevice();
    ASSERT_NE(Buffer().VertexBuffer(0), nullptr);
    m_recorder->ClearRecords();
    Block().AddObject(Mesh(material, 4));
    Frame();
    EXPECT_TRUE(IndexedDraws().empty());
    Block().AddObject(Mesh(material, 4));
    Frame();
    EXPECT_EQ(IndexedDraws().size(), 1u);
}

TEST_F(RenderBlockTest, ADeviceLossBetweenPackAndDrawUnwritesTheGroups)
{
    const CPPtr<CPMaterial> material = Material(20);
    Block().AddObject(Mesh(material, 4));
    Block().Rewrite();
    ASSERT_TRUE(Group(material).IsWritten());
    CPDeviceListener::NotifyLost();
    EXPECT_FALSE(Group(material).IsWritten());
    EXPECT_TRUE(Block().IsDirty());
    EXPECT_EQ(Buffer().VertexBuffer(0), nullptr);
    // Rewriting into let-go buffers writes nothing.
    Block().Rewrite();
    EXPECT_FALSE(Group(material).IsWritten());
    CPDeviceListener::NotifyReset();
}

TEST_F(RenderBlockTest, WrongIndicesAreReportedAtUnlock)
{
    const CPPtr<CPMaterial> material = Material(20);
    CPPtr<CPGameObject> object = Mesh(material, 3);
    auto* body = static_cast<CPRenderObject*>(object->Body().Get());
    body->Indices() = {0, 2, 3};  // 3 is the vertex count: one past the end
    Block().AddObject(object);
    Block().Rewrite();
    int reports = 0;
    for (const std::string& line : m_log)
        reports += line.find("ERROR IN INDICES!!!!!") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

}  // namespace
