// Tracers in the running demo level on the recording device: one frame of the level's own work
// (light, rules with streaming and the camera), of the weapons system with the given number of
// the car's tracers flying out from the car across the scenery, hitting, ending and fired again
// from their pools, and of the renderer drawing it all. The count 0 is the level without them;
// the counter hits_per_frame shows how many of them hit something.
// A timed frame that allocates fails the benchmark.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "CountedShot.h"
#include "LevelBed.h"

namespace {

// The car's machine-gun tracer of the demo's weapons.dat, with an impact of its own that counts
// the hits in place of the sparks.
constexpr const char* kTracerKey = "bench_tracer";
constexpr const char* kTracerLine =
    "bench_tracer trasser player;120;10;0.08;trasser.tga;trasser.fx;22;counted_hit;2;150;shot.wav";

// Tops the live tracers up to `count`, fired from the car's place in a full circle that turns with
// time, at half a crate's height so that the crates, boxes and trees around it are hit.
void FireUpTo(CPWeaponsSystem& weapons, const CPGameObject& car, int count, float time)
{
    const SPVector3 muzzle{car.GetPosition().x, car.GetPosition().y, 0.5f};
    for (int i = static_cast<int>(weapons.Shots().size()); i < count; ++i) {
        const float heading = time + 0.0628f * static_cast<float>(i);
        weapons.CreateShot(kTracerKey, muzzle, {std::cos(heading), std::sin(heading), 0}, -1.0f, {}, 0);
    }
}

void BM_RunningLevelFrameWithTracers(benchmark::State& state)
{
    LevelBed bed;
    CPWeaponsSystem& weapons = *CPWeaponsSystem::Instance;
    weapons.Start();
    weapons.ReadLine(kTracerLine);
    weapons.AddPrototype("counted_hit", MakeManaged<CountedShot>("counted_hit"));
    CountedShot::launches = 0;
    CPLevel& level = NewLevel();
    if (!bed.Started() || !level.Load("demo") || !weapons.Pool(kTracerKey)) {
        state.SkipWithError("no demo level or no tracer in its weapons.dat");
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
            bed.RendererFrame();
        },
        [] {});
    state.counters["live_tracers"] = static_cast<double>(weapons.Shots().size());
    state.counters["hits_per_frame"] = static_cast<double>(CountedShot::launches) / static_cast<double>(frames + 240);
    weapons.ClearShots();
    state.SetItemsProcessed(frames);
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_RunningLevelFrameWithTracers)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
