// One frame of game-object transforms: 5,000 objects in 125 trees of depth 4 (a root, 3 children,
// 9 grandchildren, 27 great-grandchildren, each with one box, casting a shadow under a level's
// light). Movers call UpdateTransform on what they moved, and the frame then walks every object;
// those that did not move cost only the walk.
//   MovedTrees: a tenth of the objects move, as whole trees (12 or 13 roots a frame, the way the
//   level's dynamic objects move).
//   MovedParts: a tenth of the objects, picked at random at any depth, move; each rebuilds its
//   subtree, so far more than a tenth of the world matrices change.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/Aabb.h"
#include "Core/ManagedObject.h"
#include "Core/Random.h"
#include "Scene/GameObject.h"

namespace {
constexpr int kObjects = 5000;
constexpr int kBranching = 3;
constexpr int kDepth = 4;
constexpr int kTreeSize = 1 + 3 + 9 + 27;
constexpr int kMovedPercent = 10;

class TransformScene {
public:
    TransformScene()
    {
        GameSeedRand(7);
        g_LevelShadowMatrix = MatrixShadow({0.3f, 0.2f, -1.0f, 0.0f}, {0, 0, -1, 0});
        while (static_cast<int>(m_all.size()) < kObjects)
            m_roots.push_back(Grow(1));
        for (const CPPtr<CPGameObject>& root : m_roots)
            root->UpdateTransform();
    }
    ~TransformScene()
    {
        m_all.clear();
        m_roots.clear();
        CPManagedObject::CollectGarbage();
        g_LevelShadowMatrix = SPMatrix();
    }

    void MoveTrees()
    {
        m_moved.clear();
        const int trees = (kObjects * kMovedPercent / 100 + kTreeSize / 2) / kTreeSize;
        for (int i = 0; i < trees; ++i)
            m_moved.push_back(m_roots[static_cast<std::size_t>(GameRand()) % m_roots.size()].Get());
        Frame();
    }
    void MoveParts()
    {
        m_moved.clear();
        for (int i = 0; i < kObjects * kMovedPercent / 100; ++i)
            m_moved.push_back(m_all[static_cast<std::size_t>(GameRand()) % m_all.size()]);
        Frame();
    }

private:
    void Frame()
    {
        for (CPGameObject* object : m_moved) {
            const float step = static_cast<float>(GameRand() % 100) * 0.01f;
            object->SetPosition({step, step * 0.5f, 0});
            object->UpdateTransform();
        }
        for (CPGameObject* object : m_all)
            object->UpdateTransform();
    }

    CPPtr<CPGameObject> Grow(int depth)
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("part");
        object->SetPosition({1, 0, 0});
        object->Boxes().push_back(CPObb(SPVector4(0, 0, 0, 1), SPVector4(0.5f, 0.5f, 0.5f, 0)));
        m_all.push_back(object.Get());
        if (depth < kDepth) {
            for (int i = 0; i < kBranching; ++i)
                object->AddChild(Grow(depth + 1));
        }
        return object;
    }

    std::vector<CPPtr<CPGameObject>> m_roots;
    std::vector<CPGameObject*> m_all;  // held through the roots
    std::vector<CPGameObject*> m_moved;
};

void MovedTrees(benchmark::State& state)
{
    TransformScene scene;
    for (auto _ : state)
        scene.MoveTrees();
}
BENCHMARK(MovedTrees)->Unit(benchmark::kMicrosecond);

void MovedParts(benchmark::State& state)
{
    TransformScene scene;
    for (auto _ : state)
        scene.MoveParts();
}
BENCHMARK(MovedParts)->Unit(benchmark::kMicrosecond);
}  // namespace
