// The player's car controller: one physics step's worth of the wheel forces, skid marks, dust and
// wheel meshes for a car driving at speed on flat ground (the sensors as the last real step left
// them). The figure to hold: under 20 microseconds per step.
#include <benchmark/benchmark.h>

#include "../tests/Support/CarScene.h"
#include "Core/GlobalTimer.h"
#include "Core/ManagedObject.h"
#include "Vehicles/Car.h"
#include "Vehicles/Physics.h"

namespace {

class NullController : public Platform::PhysicsController {
public:
    void SetControllerForce(const SPVector3& value) override { benchmark::DoNotOptimize(value); }
    void SetControllerTorque(const SPVector3& value) override { benchmark::DoNotOptimize(value); }
};

void ControllerStep(benchmark::State& state)
{
    CPGlobalTimer::DeltaTime = 1.0f / 60.0f;
    {
        CPPtr<CPPhysics> physics = MakeManaged<CPPhysics>();
        CPPtr<CPGameObject> ground = MakeManaged<CPGameObject>("terrain");
        ground->UpdateTransform();
        physics->AddTerrainSource(GroundQuad(*ground, 1000));
        physics->Init();
        CPPtr<CPGameObject> car = DemoCar({0, 0, 1.5f});
        physics->TrackObject(*car);
        physics->AddObject(*car);
        physics->CreateCar(*car);
        physics->SetCarParams(*car, 1.0f, 0.2f);
        for (int frame = 0; frame < 120; ++frame)
            physics->Update();
        CPCar& physicsCar = *CarOf(*car);
        NullController controller;
        for (auto _ : state)
            physicsCar.ControllerCallback(controller, CPPhysics::kStepSeconds);
        car = nullptr;
        physics = nullptr;
    }
    CPManagedObject::CollectGarbage();
}
BENCHMARK(ControllerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
