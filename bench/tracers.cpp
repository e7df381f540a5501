// Tracers in the running demo level on the recording device: one frame of the level's own work
// (light, rules with streaming and the camera), of the weapons system with the given number of
// the car's tracers flying out from the car across the scenery, hitting, ending and fired again
// from their pools, and of the renderer drawing it all. The count 0 is the level without them.
// A timed frame that allocates fails the benchmark.
#include <benchmark/benchmark.h>

#include <cmath>

#include "DemoData.h"
#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/RecordingRenderer.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "Level/Level.h"
#include "Render/Animation.h"
#include "Render/RenderObjectManager.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {

constexpr const char* kTracerKey = "trasser11";

// The demo data in a working folder, the recording renderer and everything a level uses.
class TracerBed {
public:
    TracerBed() : m_bed({0, -60, 40}, {0, 0, 1})
    {
        CopyDemoDataBesideProgram();
        m_physics = MakeManaged<CPPhysics>();
        m_weapons = MakeManaged<CPWeaponsSystem>();
        m_weapons->Start();
    }
    ~TracerBed()
    {
        m_weapons->ClearShots();
        DeleteLevel();
        m_weapons = nullptr;
        m_physics = nullptr;
        CPManagedObject::CollectGarbage();
    }

    bool Started() const { return m_bed.Started(); }
    CPWeaponsSystem& Weapons() { return *m_weapons; }
    void RendererFrame() { m_bed.Renderer().Update(); }
    void ForgetRecords() { m_bed.ForgetRecords(); }

private:
    TempWorkingFolder m_folder;  // first made, last gone
    RecordingRenderer m_bed;
    CPRenderObjectManager m_manager;
    CPAnimationCache m_animations;
    CPGameData m_gameData;
    CPPtr<CPPhysics> m_physics;
    CPPtr<CPWeaponsSystem> m_weapons;
};

// Tops the live tracers up to `count`, fired from above the car in a fan that turns with time.
void FireUpTo(CPWeaponsSystem& weapons, const CPGameObject& car, int count, float time)
{
    const SPVector3 muzzle = car.GetPosition() + SPVector3{0, 0, 1.9f};
    for (int i = static_cast<int>(weapons.Shots().size()); i < count; ++i) {
        const float heading = time + 0.0628f * static_cast<float>(i);
        weapons.CreateShot(kTracerKey, muzzle, {std::cos(heading), std::sin(heading), 0}, -1.0f, {}, 0);
    }
}

void BM_RunningLevelFrameWithTracers(benchmark::State& state)
{
    TracerBed bed;
    CPLevel& level = NewLevel();
    if (!bed.Started() || !level.Load("demo") || !bed.Weapons().Pool(kTracerKey)) {
        state.SkipWithError("no demo level or no tracer in its weapons.dat");
        return;
    }
    level.Start();
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    const int count = static_cast<int>(state.range(0));
    float time = 0;
    const std::int64_t frames = RunWarmFrames(
        state, 240,
        [&] {
            time += 1.0f / 60;
            level.SubmitLight();
            level.UpdateRules();
            bed.Weapons().Update();
            FireUpTo(bed.Weapons(), *level.Car(), count, time);
            bed.RendererFrame();
        },
        [&] { bed.ForgetRecords(); });
    state.counters["live_tracers"] = static_cast<double>(bed.Weapons().Shots().size());
    state.SetItemsProcessed(frames);
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_RunningLevelFrameWithTracers)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
