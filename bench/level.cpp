// The demo level on the recording device: building it from its file up to the end of its first
// frame (load, start, the light and the rules, the renderer's frame), and one frame of the
// running level's own work (rules with streaming, static activation, camera, the check point and
// the culling of everything queued, and the light) while the car drives across it. The
// renderer's frame between the level's frames is not counted.
#include <benchmark/benchmark.h>

#include <cmath>

#include "DemoData.h"
#include "../tests/Support/RecordingRenderer.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "Core/GlobalTimer.h"
#include "Level/Level.h"
#include "Render/Animation.h"
#include "Render/RenderObjectManager.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {

// The demo data in a working folder, the recording renderer and everything a level uses.
class LevelBed {
public:
    LevelBed() : m_bed({0, -60, 40}, {0, 0, 1})
    {
        CopyDemoDataBesideProgram();
        m_physics = MakeManaged<CPPhysics>();
        m_weapons = MakeManaged<CPWeaponsSystem>();
    }
    ~LevelBed()
    {
        DeleteLevel();
        m_weapons = nullptr;
        m_physics = nullptr;
        CPManagedObject::CollectGarbage();
    }

    bool Started() const { return m_bed.Started(); }
    // The renderer's frame: draws what the level queued and empties the light list.
    void RendererFrame()
    {
        m_bed.Renderer().Update();
        m_bed.ForgetRecords();
    }

private:
    TempWorkingFolder m_folder;  // first made, last gone
    RecordingRenderer m_bed;
    CPRenderObjectManager m_manager;
    CPAnimationCache m_animations;
    CPGameData m_gameData;
    CPPtr<CPPhysics> m_physics;
    CPPtr<CPWeaponsSystem> m_weapons;
};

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
