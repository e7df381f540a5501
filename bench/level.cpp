// The demo level on the recording device: building it from its file up to the end of its first
// frame (load, start, the light and the rules, the renderer's frame), and one frame of the
// running level's own work (rules with streaming, static activation, camera, the check point and
// the culling of everything queued, and the light) while the car drives across it. The
// renderer's frame between the level's frames is not counted.
#include <benchmark/benchmark.h>

#include <cmath>

#include "LevelBed.h"
#include "Core/GlobalTimer.h"
#include "Level/Level.h"

namespace {

void LevelFrame(CPLevel& level)
{
    level.SubmitLight();
    level.UpdateRules();
}

void BM_DemoLevelToFirstFrame(benchmark::State& state)
{
    LevelBed bed;
    if (!bed.Started()) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) {
        CPLevel& level = NewLevel();
        if (!level.Load("demo")) {
            state.SkipWithError("the demo level did not load");
            return;
        }
        level.Start();
        LevelFrame(level);
        bed.RendererFrame();
        state.PauseTiming();
        DeleteLevel();
        CPManagedObject::CollectGarbage();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoLevelToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_RunningDemoLevelFrame(benchmark::State& state)
{
    LevelBed bed;
    CPLevel& level = NewLevel();
    if (!bed.Started() || !level.Load("demo")) {
        state.SkipWithError("no demo level");
        return;
    }
    level.Start();
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    float t = 0;
    for (auto _ : state) {
        // The car drives to and fro along the diagonal, waking and parking the far boxes.
        t += 1.0f / 60;
        const float along = 45.0f * std::sin(t * 0.5f);
        level.Car()->SetPosition({along, along, 2.5f});
        level.Car()->UpdateTransform();
        LevelFrame(level);
        state.PauseTiming();
        bed.RendererFrame();
        state.ResumeTiming();
    }
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_RunningDemoLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
