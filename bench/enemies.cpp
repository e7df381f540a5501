// The enemies on the demo level: 200 of them (walkers and scouts in a grid) stepped by the AI
// task, one iteration being two frames since an enemy works on every second one; 200 hunting the
// car from all distances within their reach, so that they pursue, strike and fire with their
// sight and reach queries; and the steering of 200 vehicles with changing forces. The first and
// the last run warm under the counting allocator and fail when a timed frame allocates. The
// physics that moves the bodies, the enemies' shots and the level's rules run between the timed
// frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "LevelBed.h"
#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/WarmFrames.h"
#include "AI/Task.h"
#include "Core/GlobalTimer.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
constexpr int kEnemies = 200;

// The demo's first level sends walkers and scouts; the benchmark's enemies are of those kinds.
bool HasBenchKinds(const AI_Task& ai) { return ai.Prototypes().count("walker") && ai.Prototypes().count("scout"); }

void BM_TwoHundredEnemiesTwoFrames(benchmark::State& state)
{
    LevelBed bed;
    CPPtr<AI_Task> ai = MakeManaged<AI_Task>();
    CPLevel& level = NewLevel();
    if (!bed.Started() || !level.Load("demo") || !HasBenchKinds(*ai)) {
        state.SkipWithError("no demo level with its enemy kinds");
        return;
    }
    level.Start();
    for (int i = 0; i < kEnemies; ++i)
        ai->AddEnemy(i % 2 ? "walker" : "scout", -40.0f + 4.0f * static_cast<float>(i % 20),
                     -20.0f + 4.0f * static_cast<float>(i / 20));
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    RunWarmFrames(state, 120, [&] {
        ai->Update();
        ai->Update();
    }, [] {});
    ai->ClearEntities();
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_TwoHundredEnemiesTwoFrames)->Unit(benchmark::kMicrosecond);

// Rings around the car's start in the level's corner, from 3 to 40 units, opening into the level.
void BM_TwoHundredEnemiesHuntingTheCarTwoFrames(benchmark::State& state)
{
    LevelBed bed;
    CPWeaponsSystem::Instance->Start();
    CPPtr<AI_Task> ai = MakeManaged<AI_Task>();
    CPLevel& level = NewLevel();
    if (!bed.Started() || !level.Load("demo") || !HasBenchKinds(*ai) || !level.Car()) {
        state.SkipWithError("no demo level with its car and enemy kinds");
        return;
    }
    level.Start();
    const SPVector3 car = level.Car()->GetPosition();
    for (int i = 0; i < kEnemies; ++i) {
        const float distance = 3.0f + 37.0f * static_cast<float>(i) / kEnemies;
        const float angle = 1.5707963f * static_cast<float>(i % 10) / 9.0f;
        ai->AddEnemy(i % 2 ? "walker" : "scout", car.x + distance * std::cos(angle), car.y + distance * std::sin(angle));
    }
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    const auto between = [&] {
        CPPhysics::Instance->Update();
        CPWeaponsSystem::Instance->Update();
        level.UpdateRules();
    };
    // Fighting spawns shots, blows tell the car's script and deaths pay and report: those are
    // the game's own allocations, so this frame is timed without the allocation check.
    for (int frame = 0; frame < 120; ++frame) {
        ai->Update();
        between();
    }
    for (auto _ : state) {
        ai->Update();
        ai->Update();
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    state.counters["live_enemies"] = static_cast<double>(ai->EntityList().Count());
    ai->ClearEntities();
    CPGlobalTimer::DeltaTime = 0;
}
BENCHMARK(BM_TwoHundredEnemiesHuntingTheCarTwoFrames)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredVehiclesSteer(benchmark::State& state)
{
    std::vector<CPPtr<SimpleVehicle>> vehicles;
    for (int i = 0; i < kEnemies; ++i) {
        vehicles.push_back(MakeManaged<SimpleVehicle>());
        vehicles.back()->SetMaxSpeed(4.0f + static_cast<float>(i % 5));
        vehicles.back()->SetMaxForce(4.0f);
    }
    float t = 0.0f;
    RunWarmFrames(state, 120, [&] {
        t += 1.0f / 60;
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            const float angle = t + static_cast<float>(i);
            vehicles[i]->Steer({std::cos(angle), std::sin(angle), 0.0f}, 1.0f / 60);
        }
    }, [] {});
    vehicles.clear();
    CPManagedObject::CollectGarbage();
}
BENCHMARK(BM_TwoHundredVehiclesSteer)->Unit(benchmark::kMicrosecond);
}  // namespace
