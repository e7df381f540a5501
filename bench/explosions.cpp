// Explosions in one frame: the demo's "explosion" (blast radius 6) launched the given number of
// times at once with 300 crates with rigid bodies in its reach, each launch throwing its particles
// and pushing and damaging every crate, then one update of the weapons system that plays them.
// The explosions finish and go back to their pool outside the timing, so every timed frame
// relaunches pooled objects.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Core/GlobalTimer.h"
#include "LevelBed.h"
#include "Render/ParticlesManager.h"
#include "../tests/Support/Crate.h"
#include "Vehicles/LevelHost.h"

namespace {

constexpr const char* kExplosionKey = "explosion";
constexpr int kCrates = 300;

// The level as the blast sees it: crates around the centre, found by a sphere test.
class CrateField : public CPLevelHost {
public:
    CrateField() { Install(this); }
    ~CrateField() { Uninstall(this); }
    CrateField(const CrateField&) = delete;
    CrateField& operator=(const CrateField&) = delete;

    bool CrossRay(SPRayQuery&) override { return false; }
    bool CrossRayWithPlayer(SPRayQuery&, bool) override { return false; }
    void QuerySphere(const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result) const override
    {
        for (const CPPtr<CPGameObject>& crate : crates)
            if (Vec3Length(crate->GetPosition() - centre) - 0.5f < radius)
                result.push_back(crate);
    }
    SPVector3 EyePosition() const override { return {0, -60, 40}; }
    CPGameObject* PlayerCar() const override { return nullptr; }
    float CarSpeed() const override { return 0; }

    std::vector<CPPtr<CPGameObject>> crates;
};

// A crate of mass 10 with a rigid body, on a spiral within 5 units of the centre.
CPPtr<CPGameObject> RigidCrate(int index)
{
    const float turn = 0.5f * static_cast<float>(index);
    const float reach = 5.0f * static_cast<float>(index) / kCrates;
    CPPtr<CPGameObject> crate = UnitCrate(reach * std::cos(turn), reach * std::sin(turn));
    GiveCubeDescription(*crate, 1, 10)->Enable();
    return crate;
}

void BM_ExplosionsInOneFrame(benchmark::State& state)
{
    LevelBed bed;
    CPPtr<CPParticlesManager> particles = MakeManaged<CPParticlesManager>();
    CPWeaponsSystem& weapons = *CPWeaponsSystem::Instance;
    if (!bed.Started() || !particles->Start() || !weapons.Start() || !weapons.Pool(kExplosionKey)) {
        state.SkipWithError("no demo particles or no explosion in its weapons.dat");
        return;
    }
    CPPhysics::Instance->Init();
    CrateField field;
    for (int i = 0; i < kCrates; ++i)
        field.crates.push_back(RigidCrate(i));
    const int count = static_cast<int>(state.range(0));
    auto finish = [&] {
        CPGlobalTimer::DeltaTime = 10.0f;
        while (!weapons.Shots().empty())
            weapons.Update();
        particles->ClearAll();
        bed.RendererFrame();
        CPGlobalTimer::DeltaTime = 1.0f / 60;
    };
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            weapons.CreateShot(kExplosionKey, {0, 0, 0.5f}, {0, 0, 1}, -1.0f, {}, 0);
        weapons.Update();
        state.PauseTiming();
        finish();
        state.ResumeTiming();
    }
    state.counters["crates_in_reach"] = kCrates;
    field.crates.clear();
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_ExplosionsInOneFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
