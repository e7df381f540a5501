// Render objects from descriptions on the recording device: loading a mesh file of 100,000
// triangles (its chunk made anew, or shared with an earlier load), loading the demo's jeep again
// once the caches hold its materials, textures and chunks, loading the demo's walker 50 times
// (each animation is read once: the cache count stays at one per part and animation), and a warm
// frame of 500 objects loaded from the demo's descriptions, animated and swaying, which the
// counting allocator shows to allocate nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DemoData.h"
#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/MeshBytes.h"
#include "../tests/Support/RecordingRenderer.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "Render/Animation.h"
#include "Render/RenderObjectManager.h"
#include "Scene/AnimationRequest.h"
#include "Scene/GameObject.h"

namespace {

constexpr int kGridSide = 225;  // 50,625 vertices, 100,352 triangles
constexpr int kColdLoads = 8;
constexpr int kWarmFrames = 3;

// A working folder with the demo's data, the recording renderer, the render-object manager and
// the animation cache.
class LoadBed {
public:
    LoadBed() : m_bed({0, -60, 40}, {0, 0, 1})
    {
        CopyDemoDataBesideProgram();
    }
    ~LoadBed() { CPManagedObject::CollectGarbage(); }

    bool Started() const { return m_bed.Started(); }
    CPRenderObjectManager& Manager() { return m_manager; }
    const CPAnimationCache& Animations() const { return m_animations; }
    RecordingRenderer& Bed() { return m_bed; }

private:
    TempWorkingFolder m_folder;  // first made, last gone
    RecordingRenderer m_bed;
    CPRenderObjectManager m_manager;
    CPAnimationCache m_animations;
};

// One part: a flat grid of kGridSide x kGridSide vertices.
MeshBytes GridMeshFile()
{
    SPTestMesh grid;
    for (int y = 0; y < kGridSide; ++y)
        for (int x = 0; x < kGridSide; ++x) {
            SPVertex vertex;
            vertex.position = {static_cast<float>(x), static_cast<float>(y), 0};
            vertex.normal = {0, 0, 1};
            grid.vertices.push_back(vertex);
        }
    for (int y = 0; y + 1 < kGridSide; ++y)
        for (int x = 0; x + 1 < kGridSide; ++x) {
            const auto corner = static_cast<std::uint16_t>(y * kGridSide + x);
            const auto side = static_cast<std::uint16_t>(kGridSide);
            for (const std::uint16_t index : {corner, static_cast<std::uint16_t>(corner + 1),
                                              static_cast<std::uint16_t>(corner + side + 1), corner,
                                              static_cast<std::uint16_t>(corner + side + 1),
                                              static_cast<std::uint16_t>(corner + side)})
                grid.indices.push_back(index);
        }
    return MeshFile({PlainPart("grid", grid)});
}

void SkipUnlessStarted(benchmark::State& state, const LoadBed& bed)
{
    if (!bed.Started())
        state.SkipWithError("the recording renderer did not start");
}

// Each load reads its own copy of the file, so each makes its chunk anew.
void BM_LoadMeshOf100000TrianglesWithANewChunk(benchmark::State& state)
{
    LoadBed bed;
    SkipUnlessStarted(state, bed);
    const MeshBytes file = GridMeshFile();
    for (int i = 0; i < kColdLoads; ++i) {
        file.Save("Data/Meshes/grid" + std::to_string(i) + ".msh");
        TempWorkingFolder::PutFile("Data/Meshes/grid" + std::to_string(i) + ".rdf",
                                   "mesh = grid" + std::to_string(i) + ".msh\n");
    }
    int load = 0;
    for (auto _ : state) {
        CPPtr<CPGameObject> grid = bed.Manager().Load("grid" + std::to_string(load++ % kColdLoads) + ".rdf", 20);
        if (!grid)
            state.SkipWithError("the grid did not load");
        state.PauseTiming();
        grid = nullptr;
        CPManagedObject::CollectGarbage();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>((kGridSide - 1) * (kGridSide - 1) * 2);
}
BENCHMARK(BM_LoadMeshOf100000TrianglesWithANewChunk)->Iterations(kColdLoads)->Unit(benchmark::kMillisecond);

void BM_LoadMeshOf100000TrianglesSharingItsChunk(benchmark::State& state)
{
    LoadBed bed;
    SkipUnlessStarted(state, bed);
    GridMeshFile().Save("Data/Meshes/grid.msh");
    TempWorkingFolder::PutFile("Data/Meshes/grid.rdf", "mesh = grid.msh\n");
    CPPtr<CPGameObject> first = bed.Manager().Load("grid.rdf", 20);
    for (auto _ : state) {
        CPPtr<CPGameObject> grid = bed.Manager().Load("grid.rdf", 20);
        state.PauseTiming();
        grid = nullptr;
        CPManagedObject::CollectGarbage();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMeshOf100000TrianglesSharingItsChunk)->Unit(benchmark::kMillisecond);

void BM_ReloadTheJeepFromTheCaches(benchmark::State& state)
{
    LoadBed bed;
    SkipUnlessStarted(state, bed);
    CPPtr<CPGameObject> first = bed.Manager().Load("jeep.rdf", 20);
    if (!first || first->Name() != "jeep")
        state.SkipWithError("the demo's jeep is not there");
    for (auto _ : state) {
        CPPtr<CPGameObject> jeep = bed.Manager().Load("jeep.rdf", 20);
        state.PauseTiming();
        jeep = nullptr;
        CPManagedObject::CollectGarbage();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReloadTheJeepFromTheCaches)->Unit(benchmark::kMicrosecond);

void BM_FiftyWalkersShareTheirAnimations(benchmark::State& state)
{
    LoadBed bed;
    SkipUnlessStarted(state, bed);
    std::vector<CPPtr<CPGameObject>> walkers;
    int animations = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            walkers.push_back(bed.Manager().Load("walker.rdf", 20));
        state.PauseTiming();
        animations = bed.Animations().Count();
        walkers.clear();
        CPManagedObject::CollectGarbage();
        state.ResumeTiming();
    }
    state.counters["animations_in_cache"] = animations;
    if (animations != 6)
        state.SkipWithError("the walker's two parts and three animations are not six animations");
}
BENCHMARK(BM_FiftyWalkersShareTheirAnimations)->Unit(benchmark::kMillisecond);

// 100 each of the jeep, the crate, the tree, the walker and the ground tile on a grid; the trees
// sway and the walkers walk.
class DescribedScene {
public:
    DescribedScene()
    {
        if (!m_bed.Started())
            return;
        const char* const models[] = {"jeep.rdf", "crate.rdf", "tree.rdf", "walker.rdf", "land.rdf"};
        SPAnimationRequest walk;
        walk.name = "walk";
        for (int i = 0; i < 500; ++i) {
            CPPtr<CPGameObject> object = m_bed.Manager().Load(models[i % 5], 20);
            if (!object)
                continue;
            object->SetPosition({static_cast<float>(i % 25) * 6 - 75, static_cast<float>(i / 25) * 6 - 60, 0});
            object->UpdateTransform();
            object->PlayAnimation(walk, true);
            object->Collect(m_parts);
            m_objects.push_back(object);
        }
        for (const CPPtr<CPGameObject>& part : m_parts)
            if (part->CurrentAnimation())
                m_tracks.push_back(part->CurrentAnimation());
        for (const CPPtr<CPObjectAnimation>& track : m_tracks)
            track->Start();
        m_block = m_bed.Bed().Renderer().GetDynamicBlock();
        CPGlobalTimer::DeltaTime = 1.0f / 60;
    }

    bool Started() const { return m_bed.Started() && m_objects.size() == 500; }
    int Tracks() const { return static_cast<int>(m_tracks.size()); }

    // The tracks move their parts, every object is submitted, the renderer draws.
    void Frame()
    {
        CPGlobalTimer::TotalTime += CPGlobalTimer::DeltaTime;
        for (const CPPtr<CPObjectAnimation>& track : m_tracks)
            track->Update();
        for (const CPPtr<CPGameObject>& object : m_objects)
            m_block->AddObjectTree(object);
        ++CPGlobalTimer::FrameCount;
        m_bed.Bed().Renderer().Update();
    }
    void ForgetRecords() { m_bed.Bed().ForgetRecords(); }

private:
    LoadBed m_bed;  // first made, last gone
    std::vector<CPPtr<CPGameObject>> m_objects;
    std::vector<CPPtr<CPGameObject>> m_parts;
    std::vector<CPPtr<CPObjectAnimation>> m_tracks;
    CPPtr<CPRenderBlock> m_block;
};

void BM_WarmFrameOf500DescribedObjects(benchmark::State& state)
{
    DescribedScene scene;
    if (!scene.Started()) {
        state.SkipWithError("the demo's models did not load");
        return;
    }
    RunWarmFrames(state, kWarmFrames, [&] { scene.Frame(); }, [&] { scene.ForgetRecords(); });
    state.counters["objects"] = 500;
    state.counters["swaying_parts"] = scene.Tracks();
}
BENCHMARK(BM_WarmFrameOf500DescribedObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
