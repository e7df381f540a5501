// The CPU cost of one frame of the batch on the recording device: 2,000 boxes of 24 vertices in four
// materials and 500 sprites are submitted to the dynamic block, packed into the shared buffers,
// handed to their materials and drawn through the render queue. The boxes either rest (their world
// vertices are copied) or all move (each is re-transformed in its fill).
//
// A counting allocator checks the batch's promise: once warm, a frame makes no heap allocation;
// the benchmark fails when one does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "../tests/Support/BoxMesh.h"
#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/RecordingRenderer.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "Render/RenderObject.h"
#include "Render/Sprite.h"
#include "Scene/GameObject.h"

namespace {

constexpr int kBoxes = 2000;
constexpr int kSprites = 500;
constexpr int kBoxMaterials = 4;
constexpr int kWarmFrames = 3;

// The renderer on the recording device with the scene of the benchmark.
class FrameScene {
public:
    FrameScene() : m_bed({0, -80, 60}, {0, 0, 1})
    {
        TempWorkingFolder::PutFile("Data/Effects/box.fx", RecordingRenderer::kTexturedEffect);
        TempWorkingFolder::PutFile("Data/Effects/sprite.fx", RecordingRenderer::kTexturedEffect);
        if (!m_bed.Started())
            return;
        m_block = m_bed.Renderer().GetDynamicBlock();
        for (int i = 0; i < kBoxes; ++i)
            m_objects.push_back(Box(i));
        const CPPtr<CPMaterial> sprites = CPMaterialCache::Instance->GetMaterial(22, "sprite.fx", {});
        for (int i = 0; i < kSprites; ++i)
            m_objects.push_back(Sprite(i, sprites));
    }

    bool Started() const { return m_bed.Started(); }

    // One frame: every object is submitted, then the renderer packs, queues and draws.
    void Frame(bool moving)
    {
        if (moving)
            MoveBoxes();
        for (const CPPtr<CPGameObject>& object : m_objects)
            m_block->AddObjectTree(object);
        ++CPGlobalTimer::FrameCount;
        m_bed.Renderer().Update();
    }
    void ForgetRecords() { m_bed.ForgetRecords(); }

private:
    CPPtr<CPGameObject> Box(int i)
    {
        const std::string effect = "box.fx";
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("box");
        object->SetKind(CPGameObject::kStaticMesh);
        CPPtr<CPRenderObject> body = MakeManaged<CPRenderObject>(object.Get());
        FillBoxMesh(*body, 1.0f);
        body->SetMaterial(CPMaterialCache::Instance->GetMaterial(20 + i % kBoxMaterials, effect, {}));
        object->SetBody(body);
        object->SetPosition(GridPosition(i, 0));
        object->UpdateTransform();
        return object;
    }
    static CPPtr<CPGameObject> Sprite(int i, const CPPtr<CPMaterial>& material)
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("spark");
        object->SetKind(CPGameObject::kSprite);
        CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(0.5f);
        sprite->SetMaterial(material);
        sprite->SetOwner(object);
        sprite->SetAngle(static_cast<float>(i));
        object->SetBody(sprite);
        object->SetPosition(GridPosition(i, 3));
        object->UpdateTransform();
        return object;
    }
    static SPVector3 GridPosition(int i, float height)
    {
        return {static_cast<float>(i % 50) * 2 - 50, static_cast<float>(i / 50) * 2 - 40, height};
    }
    void MoveBoxes()
    {
        m_step = 1 - m_step;
        for (int i = 0; i < kBoxes; ++i) {
            CPGameObject& box = *m_objects[static_cast<std::size_t>(i)];
            box.SetPosition(GridPosition(i, static_cast<float>(m_step)));
            box.UpdateTransform();
        }
    }

    RecordingRenderer m_bed;  // first made, last gone
    CPPtr<CPRenderBlock> m_block;
    std::vector<CPPtr<CPGameObject>> m_objects;
    int m_step = 0;
};

void RunFrames(benchmark::State& state, bool moving)
{
    TempWorkingFolder folder;
    FrameScene scene;
    if (!scene.Started()) {
        state.SkipWithError("the recording renderer did not start");
        return;
    }
    const std::int64_t frames =
        RunWarmFrames(state, kWarmFrames, [&] { scene.Frame(moving); }, [&] { scene.ForgetRecords(); });
    state.counters["objects"] = kBoxes + kSprites;
    state.SetItemsProcessed(frames * (kBoxes + kSprites));
}

void BM_FrameOfRestingBoxesAndSprites(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameOfRestingBoxesAndSprites)->Unit(benchmark::kMicrosecond);

void BM_FrameOfMovingBoxesAndSprites(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameOfMovingBoxesAndSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
