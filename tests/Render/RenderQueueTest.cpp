// The render queue and the frame on the recording device: layers in order with their cameras and
// transforms, merged ranges and objects drawn alone, buffers bound only when they change, idle
// queue nodes, and effects that cannot begin.
#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "Render/Camera.h"
#include "Render/PEffect.h"

using namespace Platform;

namespace {

class RenderQueueTest : public BatchFixture {
protected:
    // A frame's submissions, then the frame.
    void FrameWith(const std::vector<CPPtr<CPGameObject>>& objects)
    {
        for (const auto& object : objects)
            Block().AddObjectTree(object);
        Frame();
    }

    const CPLayerNode& Layer(int order) const { return *m_renderer->Layers().at(order); }

    static CPPtr<CPPerspectiveCamera> Camera(const SPVector3& eye)
    {
        CPPtr<CPPerspectiveCamera> camera = MakeManaged<CPPerspectiveCamera>();
        camera->SetEye(eye);
        camera->SetLookAt({0, 0, 0});
        camera->SetUp({0, 1, 0});
        camera->SetFieldOfView(1.0f);
        camera->SetClipDistances(1, 100);
        camera->Update();
        return camera;
    }
};

TEST_F(RenderQueueTest, LayersDrawInAscendingOrderWithTheCameraInForce)
{
    const CPPtr<CPPerspectiveCamera> camera = Camera({0, 0, -10});
    m_renderer->SetLayerCamera(19, camera);
    CPPtr<CPGameObject> screen = Mesh(Material(200), 4, 200);
    CPPtr<CPGameObject> world = Mesh(Material(20), 5, 20);
    CPPtr<CPGameObject> below = Mesh(Material(18), 6, 18);
    m_recorder->ClearRecords();
    FrameWith({screen, world, below});
    EXPECT_TRUE(IndexedDraws().empty()) << "the first frame after start draws nothing batched";
    m_recorder->ClearRecords();
    FrameWith({screen, world, below});

    const std::vector<GfxDrawRecord> draws = IndexedDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].count, 3u);
    // Layer 18 comes before any camera of this frame: it keeps the last frame's last, the 2D one.
    const SPMatrix screenView = MatrixOrthoOffCenterLH(0, 64, 48, 0, 0, 1);
    EXPECT_EQ(draws[0].state.view, screenView);
    EXPECT_EQ(draws[1].state.view, camera->View());
    EXPECT_EQ(draws[1].state.projection, camera->Projection());
    EXPECT_EQ(draws[2].state.view, screenView);
    EXPECT_EQ(draws[2].state.projection, MatrixIdentity());
    for (const GfxDrawRecord& draw : draws)
        EXPECT_EQ(draw.state.world, MatrixIdentity());
}

TEST_F(RenderQueueTest, ObjectsDrawnAloneUseTheirMatrixTimesTheLayerTransform)
{
    const SPMatrix shadow = MatrixScaling(1, 1, 0);
    m_renderer->SetLayerTransform(shadow, 16);
    const CPPtr<CPMaterial> material = Material(16);
    const SPVertex triangle[3] = {};
    const std::uint16_t indices[3] = {0, 1, 2};
    SPRenderChunk* one = m_renderer->CreateRenderBlock("one", triangle, 3, indices, 3);
    SPRenderChunk* two = m_renderer->CreateRenderBlock("two", triangle, 3, indices, 3);
    // A chunk that shares the first one's vertex buffer but not its index buffer.
    SPRenderChunk mixed{one->vertexBuffer, two->indexBuffer, 3, 1};
    CPPtr<CPGameObject> first = Alone(material, one);
    CPPtr<CPGameObject> second = Alone(material, one);
    CPPtr<CPGameObject> third = Alone(material, &mixed);
    first->SetPosition({1, 2, 3});
    first->UpdateTransform();
    CPPtr<CPGameObject> merged = Mesh(material, 4);
    FrameWith({first, second, third, merged});
    m_recorder->ClearRecords();
    FrameWith({first, second, third, merged});

    const std::vector<GfxDrawRecord> draws = IndexedDraws();
    ASSERT_EQ(draws.size(), 4u);
    // The merged range comes first, with the layer's transform.
    EXPECT_EQ(draws[0].state.world, shadow);
    const auto drawOf = [&](const SPRenderChunk* chunk) -> const GfxDrawRecord* {
        for (const GfxDrawRecord& draw : draws)
            if (draw.indices == chunk->indexBuffer.get() && draw.stream == chunk->vertexBuffer.get())
                return &draw;
        return nullptr;
    };
    ASSERT_NE(drawOf(&mixed), nullptr);
    const GfxDrawRecord* firstDraw = nullptr;
    for (const GfxDrawRecord& draw : draws)
        if (draw.state.world == MatrixMultiply(first->WorldMatrix(), shadow))
            firstDraw = &draw;
    ASSERT_NE(firstDraw, nullptr);
    EXPECT_EQ(firstDraw->stream, one->vertexBuffer.get());
    EXPECT_EQ(firstDraw->count, 3u);
    // Streams are set for the merged range and once per change of chunk buffers.
    EXPECT_EQ(m_recorder->Count(GfxCall::SetIndices), 3u);
}

TEST_F(RenderQueueTest, IdleNodesAreDroppedAfterTenFrames)
{
    CPGlobalTimer::FrameCount = 0;
    const CPPtr<CPMaterial> material = Material(20);
    CPPtr<CPGameObject> object = Mesh(material, 4);
    for (int frame = 1; frame <= 5; ++frame)
        FrameWith({object});
    ASSERT_TRUE(material->IsQueued());
    const CPLayerNode& layer = Layer(20);
    ASSERT_EQ(layer.effectNodes.size(), 1u);
    const CPEffectNode& effectNode = *layer.effectNodes.begin()->second;

    while (CPGlobalTimer::FrameCount < 15)
        Frame();
    EXPECT_EQ(effectNode.textureNodes.size(), 1u);
    Frame();  // 16 - 5 = 11 frames idle
    EXPECT_TRUE(effectNode.textureNodes.empty());
    EXPECT_FALSE(material->IsQueued());
    EXPECT_EQ(layer.count, 0) << "its one AddMaterial, its one removal";

    while (CPGlobalTimer::FrameCount < 26)
        Frame();
    EXPECT_EQ(layer.effectNodes.size(), 1u);
    Frame();  // 27: its last Begin was in frame 16
    EXPECT_TRUE(layer.effectNodes.empty());

    // Used again, the material is queued again and drawn at once: the block is pending.
    m_recorder->ClearRecords();
    FrameWith({object});
    EXPECT_TRUE(material->IsQueued());
    EXPECT_EQ(layer.count, 1);
    EXPECT_EQ(IndexedDraws().size(), 1u);
}

class EffectFailureTest : public RenderQueueTest {};

TEST_F(EffectFailureTest, AnEffectThatCannotBeginLetsGoOfItsGroupsEveryFrame)
{
    // Neither the file nor the fallback compiles: the effect holds no compiled effect.
    PutEffect("broken.fx", "technique {");
    PutEffect("error.fx", "not an effect");
    const CPPtr<CPMaterial> uncompiled = Material(20, "broken.fx");
    ASSERT_EQ(uncompiled->Effect()->Compiled(), nullptr);
    // This one compiles, but its device was lost: Begin is refused until the reset.
    const CPPtr<CPMaterial> refused = Material(21, "other.fx");
    ASSERT_NE(refused->Effect()->Compiled(), nullptr);
    refused->Effect()->Compiled()->OnLostDevice();

    CPPtr<CPGameObject> a = Mesh(uncompiled, 4);
    CPPtr<CPGameObject> b = Mesh(refused, 4);
    m_recorder->ClearRecords();
    for (int frame = 0; frame < 5; ++frame) {
        FrameWith({a, b});
        EXPECT_TRUE(uncompiled->Blocks().empty()) << "frame " << frame;
        EXPECT_TRUE(refused->Blocks().empty()) << "frame " << frame;
    }
    EXPECT_TRUE(IndexedDraws().empty());

    refused->Effect()->Compiled()->OnResetDevice();
    FrameWith({a, b});
    EXPECT_EQ(IndexedDraws().size(), 1u);
}

}  // namespace
