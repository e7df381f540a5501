// The level's physics, static tree and shots under load:
//   BoxesOnGroundMesh: one frame of 1/60 s (two or three fixed steps) of 200 rigid boxes
//   falling onto and settling on a ground mesh of 20,000 triangles, copied back every frame.
//   WarmBoxesFrame: a frame of the same scene after it has settled; it must not allocate.
//   SegmentQueries: 10,000 segment tests through a tree of 5,000 static objects.
//   LiveShots: a warm frame of the weapons system with 300 live shots, finished ones going back
//   to their pool and relaunched from it; it must not allocate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/Crate.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "Core/ManagedObject.h"
#include "Core/Random.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Scene/RayQuery.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/LevelBranch.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// ---- boxes on a ground mesh ----

constexpr int kGroundQuadsPerSide = 100;  // 100 x 100 quads: 20,000 triangles
constexpr float kGroundSize = 200.0f;
constexpr int kBoxes = 200;
constexpr int kSettleFrames = 120;  // two seconds: the fall, the landings and the settling

class FallingBoxes {
public:
    FallingBoxes()
    {
        GameSeedRand(11);
        m_physics = MakeManaged<CPPhysics>();
        m_ground = MakeManaged<CPGameObject>("terrain");
        m_ground->UpdateTransform();
        m_physics->AddTerrainSource(GroundMesh());
        m_physics->Init();
        for (int i = 0; i < kBoxes; ++i)
            AddBox(i);
    }
    ~FallingBoxes()
    {
        m_boxes.clear();
        m_ground = nullptr;
        m_physics = nullptr;
        CPManagedObject::CollectGarbage();
    }

    void Frame() { m_physics->Update(); }

private:
    // A gently rolling ground, so boxes land on slopes as well as flats.
    CPPtr<CPRenderObject> GroundMesh()
    {
        CPPtr<CPRenderObject> mesh = MakeManaged<CPRenderObject>(m_ground.Get());
        const int side = kGroundQuadsPerSide + 1;
        const float cell = kGroundSize / static_cast<float>(kGroundQuadsPerSide);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                SPVertex vertex;
                const float px = static_cast<float>(x) * cell - kGroundSize / 2;
                const float py = static_cast<float>(y) * cell - kGroundSize / 2;
                vertex.position = {px, py, 0.5f * std::sin(px * 0.1f) * std::cos(py * 0.1f)};
                mesh->Vertices().push_back(vertex);
            }
        for (int y = 0; y < kGroundQuadsPerSide; ++y)
            for (int x = 0; x < kGroundQuadsPerSide; ++x) {
                const auto corner = static_cast<std::uint16_t>(y * side + x);
                const auto above = static_cast<std::uint16_t>(corner + side);
                for (std::uint16_t index : {corner, static_cast<std::uint16_t>(corner + 1),
                                            static_cast<std::uint16_t>(above + 1), corner,
                                            static_cast<std::uint16_t>(above + 1), above})
                    mesh->Indices().push_back(index);
            }
        return mesh;
    }

    // Boxes in a loose 20 x 10 grid over the middle of the ground, at staggered heights and
    // some of them stacked, so that they meet the ground and each other.
    void AddBox(int i)
    {
        CPPtr<CPGameObject> box = MakeManaged<CPGameObject>("box");
        const float x = static_cast<float>(i % 20) * 3.0f - 30.0f;
        const float y = static_cast<float>(i / 20) * 3.0f - 15.0f;
        const float z = 2.0f + static_cast<float>(GameRand() % 100) * 0.05f;
        box->SetPosition({x, y, z});
        CPPtr<CPPhysicData> data = MakeManaged<CPPhysicData>(box.Get());
        SPPhysicShape shape;
        shape.sizeA = 1.0f + static_cast<float>(GameRand() % 10) * 0.1f;
        shape.sizeB = 1.0f;
        shape.sizeC = 1.5f;
        shape.mass = 1.0f;
        data->MainRecord() = shape;
        data->GeometryRecords().push_back(shape);
        box->SetPhysics(data);
        data->Enable();
        m_physics->TrackObject(*box);
        m_boxes.push_back(box);
    }

    CPPtr<CPPhysics> m_physics;
    CPPtr<CPGameObject> m_ground;
    std::vector<CPPtr<CPGameObject>> m_boxes;
};

void BM_BoxesOnGroundMesh(benchmark::State& state)
{
    CPGlobalTimer::DeltaTime = kFrame;
    FallingBoxes scene;
    for (auto _ : state)
        scene.Frame();
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_BoxesOnGroundMesh)->Iterations(kSettleFrames)->Unit(benchmark::kMillisecond);

// The same scene once it has settled: a warm frame must not allocate.
void BM_WarmBoxesFrame(benchmark::State& state)
{
    CPGlobalTimer::DeltaTime = kFrame;
    FallingBoxes scene;
    RunWarmFrames(state, 5 * kSettleFrames, [&] { scene.Frame(); }, [] {});
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_WarmBoxesFrame)->Iterations(kSettleFrames)->Unit(benchmark::kMillisecond);

// ---- segment queries through the static tree ----

constexpr int kStaticObjects = 5000;
constexpr int kQueries = 10000;

void BM_SegmentQueries(benchmark::State& state)
{
    GameSeedRand(5);
    std::vector<CPPtr<CPGameObject>> crates;
    auto place = [] { return static_cast<float>(GameRand() % 4000) * 0.1f - 200.0f; };
    for (int i = 0; i < kStaticObjects; ++i)
        crates.push_back(UnitCrate(place(), place()));
    CPPtr<CPLevelBranch> root = MakeManaged<CPLevelBranch>();
    root->Build(crates);
    root->Split(0);

    // Shots and sight lines: 30 long, low over the ground, in every direction.
    std::vector<SPRayQuery> queries(kQueries);
    for (SPRayQuery& query : queries) {
        query.origin = {place(), place(), 0.2f + static_cast<float>(GameRand() % 10) * 0.1f};
        const float angle = static_cast<float>(GameRand() % 628) * 0.01f;
        query.direction = {std::cos(angle), std::sin(angle), 0};
    }
    int hits = 0;
    for (auto _ : state) {
        for (SPRayQuery& query : queries) {
            query.length = 30.0f;
            hits += root->CrossRay(query) ? 1 : 0;
            query.hitObject = nullptr;
            query.hitOwner = nullptr;
        }
    }
    state.counters["hits_per_pass"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    queries.clear();
    root = nullptr;
    crates.clear();
    CPManagedObject::CollectGarbage();
}
BENCHMARK(BM_SegmentQueries)->Unit(benchmark::kMillisecond);

// ---- live shots ----

constexpr int kLiveShots = 300;

// Flies for a number of frames given at launch, then goes back to its pool.
class FlyingShot : public CPShot {
public:
    using CPShot::CPShot;
    MANAGED_CLASS(FlyingShot, "FlyingShot")

    CPPtr<CPShot> Clone() const override { return MakeManaged<FlyingShot>(GetName()); }
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override
    {
        CPShot::Launch(position, direction, value, owner, extra);
        m_position = position;
        m_velocity = direction * 40.0f;
        m_framesLeft = static_cast<int>(value);
    }
    bool Update() override
    {
        m_position += m_velocity * kFrame;
        return --m_framesLeft > 0;
    }

private:
    SPVector3 m_position;
    SPVector3 m_velocity;
    int m_framesLeft = 0;
};

void BM_LiveShots(benchmark::State& state)
{
    CPPtr<CPWeaponsSystem> weapons = MakeManaged<CPWeaponsSystem>();
    const std::string key = "bolt";
    weapons->AddPrototype(key, MakeManaged<FlyingShot>(key));
    int launched = 0;
    // Every frame the shots that ended are fired again, so 300 stay in the air.
    auto frame = [&] {
        while (static_cast<int>(weapons->Shots().size()) < kLiveShots) {
            const float life = static_cast<float>(20 + launched++ % 40);
            weapons->CreateShot(key, {0, 0, 1}, {1, 0, 0}, life, {}, 0);
        }
        weapons->Update();
    };
    RunWarmFrames(state, 120, frame, [] {});
    weapons->ClearShots();
    weapons = nullptr;
    CPManagedObject::CollectGarbage();
}
BENCHMARK(BM_LiveShots)->Unit(benchmark::kMicrosecond);

}  // namespace
