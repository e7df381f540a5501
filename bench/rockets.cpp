// Rockets in the running demo level on the recording device: one frame of the level's own work,
// of the weapons system with the given number of the car's rockets in flight (half of them
// ballistic arcs, half straight homing rockets) fired out from the car in a circle, trailing
// smoke, hitting the scenery or landing and fired again from their pools, of the particles and of
// the renderer drawing it all. The rockets' explosions are stand-ins that count them, so that the
// frame measures the rockets. A timed frame that allocates fails the benchmark.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "CountedShot.h"
#include "LevelBed.h"
#include "Render/ParticlesManager.h"

namespace {

constexpr const char* kArcKey = "bench_rocket";
constexpr const char* kHomingKey = "bench_srocket";
constexpr const char* kBlastKey = "bench_blast";

// Tops the live rockets up to `count` from the car's place, every second one an arc.
void FireUpTo(CPWeaponsSystem& weapons, const CPGameObject& car, int count, float time)
{
    const SPVector3 muzzle{car.GetPosition().x, car.GetPosition().y, 1.0f};
    for (int i = static_cast<int>(weapons.Shots().size()); i < count; ++i) {
        const float heading = time + 0.0628f * static_cast<float>(i);
        const bool arc = i % 2 == 0;
        weapons.CreateShot(arc ? kArcKey : kHomingKey, muzzle, {std::cos(heading), std::sin(heading), arc ? 0.5f : 0.0f},
                           -1.0f, {}, 0);
    }
}

void BM_RunningLevelFrameWithRockets(benchmark::State& state)
{
    LevelBed bed;
    CPPtr<CPParticlesManager> particles = MakeManaged<CPParticlesManager>();
    CPWeaponsSystem& weapons = *CPWeaponsSystem::Instance;
    weapons.Start();
    weapons.AddPrototype(kBlastKey, MakeManaged<CountedShot>(kBlastKey));
    weapons.ReadLine(std::string(kArcKey) + " rocket box.rdf;player;17;30;" + kBlastKey + ";smoke;0.6;1;0.05;1;none");
    weapons.ReadLine(std::string(kHomingKey) + " s_rocket box.rdf;player;30;30;" + kBlastKey + ";smoke;0.6;1;0.05;1;none");
    CountedShot::launches = 0;
    CPLevel& level = NewLevel();
    if (!bed.Started() || !particles->Start() || !level.Load("demo")) {
        state.SkipWithError("no demo level or particle tables");
        return;
    }
    LevelBed::StartWithoutShots(level);
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    const int count = static_cast<int>(state.range(0));
    float time = 0;
    const std::int64_t frames = RunWarmFrames(
        state, 240,
        [&] {
            time += 1.0f / 60;
            level.SubmitLight();
            level.UpdateRules();
            weapons.Update();
            FireUpTo(weapons, *level.Car(), count, time);
            particles->Update();
            bed.RendererFrame();
        },
        [] {});
    state.counters["live_rockets"] = static_cast<double>(weapons.Shots().size());
    state.counters["ended_per_frame"] = static_cast<double>(CountedShot::launches) / static_cast<double>(frames + 240);
    weapons.ClearShots();
    particles->ClearAll();
    state.SetItemsProcessed(frames);
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_RunningLevelFrameWithRockets)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
