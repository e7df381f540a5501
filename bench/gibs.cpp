// 500 gibs tumbling at once on the demo level: each frame of 1/60 s is the physics task's steps
// with the pieces as light rigid particles on the ground mesh and among the scenery, and the
// weapons system's update of the pieces. They are thrown up from a grid above the ground and
// thrown again (outside the timing) every 45 frames, so that the timed frames see them flying,
// falling and bouncing rather than lying at rest.
#include <benchmark/benchmark.h>

#include "Core/GlobalTimer.h"
#include "LevelBed.h"

namespace {
constexpr int kGibs = 500;
constexpr const char* kGibLine = "bench_gib gib1 gib.rdf;0;blood;0.8;4;0.3;2;100000";

void BM_FiveHundredGibsFrame(benchmark::State& state)
{
    LevelBed bed;
    CPWeaponsSystem& weapons = *CPWeaponsSystem::Instance;
    weapons.ReadLine(kGibLine);
    CPLevel& level = NewLevel();
    if (!bed.Started() || !level.Load("demo") || !weapons.Pool("bench_gib")) {
        state.SkipWithError("no demo level or no gib mesh");
        return;
    }
    LevelBed::StartWithoutShots(level);
    const auto throwAll = [&] {
        weapons.ClearShots();
        for (int i = 0; i < kGibs; ++i) {
            const float x = -20.0f + 2.0f * static_cast<float>(i % 20);
            const float y = -20.0f + 2.0f * static_cast<float>(i / 20);
            weapons.CreateShot("bench_gib", {x, y, 3.0f + static_cast<float>(i % 3)},
                               {static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f, 4.0f}, -1.0f, {},
                               0);
        }
    };
    throwAll();
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    int frame = 0;
    for (auto _ : state) {
        CPPhysics::Instance->Update();
        weapons.Update();
        if (++frame % 45 == 0) {
            state.PauseTiming();
            throwAll();
            state.ResumeTiming();
        }
    }
    state.counters["live_gibs"] = static_cast<double>(weapons.Shots().size());
    state.counters["bodies"] = CPPhysics::Instance->World() ? CPPhysics::Instance->World()->RigidBodyCount() : 0;
    double height = 0;
    for (const CPPtr<CPShot>& gib : weapons.Shots())
        height += gib->GetPosition().z;
    state.counters["mean_height"] = weapons.Shots().empty() ? 0.0 : height / static_cast<double>(weapons.Shots().size());
    weapons.ClearShots();
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_FiveHundredGibsFrame)->Unit(benchmark::kMillisecond)->Iterations(900);
}  // namespace
