// The player's car per frame:
//   UpdateAndFire: the car's Update (its inputs to the physics car on its body; the physics is
//   not stepped) and one AimAndFire at an aim circling the car, with the fire and mine buttons
//   held, a machine gun of 20 shots a second and mines; the weapons system's frame returns the
//   finished shots to their pools. It must not allocate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "../tests/Support/CarScene.h"
#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "Core/ManagedObject.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Finished at once, back to its pool in the same frame.
class SpentShot : public CPShot {
public:
    using CPShot::CPShot;
    MANAGED_CLASS(SpentShot, "SpentShot")
    CPPtr<CPShot> Clone() const override { return MakeManaged<SpentShot>(GetName()); }
    void Launch(const SPVector3&, const SPVector3&, float, const CPPtr<CPGameObject>&, std::uint32_t) override {}
    bool Update() override { return false; }
};

class ArmedCar {
public:
    ArmedCar()
    {
        TempWorkingFolder::PutFile("Data/w_info.dat", "mgun;n;0;1;0;0;10;40;100;20;0;d;0\r\n");
        TempWorkingFolder::PutFile("Data/m_info.dat", "mine1;n;0;1;0;5;10;4;3;0;d;0\r\n");
        m_data = std::make_unique<CPGameData>();
        m_data->Load();
        SPCarConfig config;
        config.weapon1 = "mgun";
        config.mine = "mine1";
        m_data->SetCarConfig(config);
        m_data->CommitCarConfig();
        m_weapons = MakeManaged<CPWeaponsSystem>();
        for (const char* key : {"trasser11", "mine1"})
            m_weapons->AddPrototype(key, MakeManaged<SpentShot>(key));
        m_physics = MakeManaged<CPPhysics>();
        m_ground = MakeManaged<CPGameObject>("terrain");
        m_ground->UpdateTransform();
        m_physics->AddTerrainSource(GroundQuad(*m_ground, 100));
        m_physics->Init();
        m_car = MakeManaged<CPPlayerCar>();
        FitDemoCarBody(*m_car, {0, 0, 1});
        CPPtr<CPGameObject> turret = MakeManaged<CPGameObject>("mgun");
        turret->SetPosition({0, 0, 1});
        m_car->AddChild(turret);
        for (const char* flare : {"flare_mgun", "flare_mgun_01", "flare_mgun_02", "flare_mgun_03"})
            turret->AddChild(MakeManaged<CPGameObject>(flare));
        EnterLikeTheLevel(*m_car, *m_physics);
        m_car->SetCarParams(1.0f, 0.2f);
        m_car->SetShot(true);
        m_car->SetMineShot(true);
        CPGlobalTimer::DeltaTime = kFrame;
    }
    ~ArmedCar()
    {
        m_car = nullptr;
        m_physics = nullptr;
        m_ground = nullptr;
        m_weapons = nullptr;
        CPManagedObject::CollectGarbage();
        m_data.reset();
        CPGlobalTimer::DeltaTime = 0;
    }

    void Frame()
    {
        m_angle += 0.05f;
        m_car->Update();
        m_car->AimAndFire({20 * std::cos(m_angle), 20 * std::sin(m_angle), 0}, {});
        m_weapons->Update();
    }

private:
    TempWorkingFolder m_folder;
    std::unique_ptr<CPGameData> m_data;
    CPPtr<CPWeaponsSystem> m_weapons;
    CPPtr<CPPhysics> m_physics;
    CPPtr<CPGameObject> m_ground;
    CPPtr<CPPlayerCar> m_car;
    float m_angle = 0;
};

void UpdateAndFire(benchmark::State& state)
{
    ArmedCar car;
    RunWarmFrames(state, 120, [&] { car.Frame(); }, [] {});
}
BENCHMARK(UpdateAndFire)->Unit(benchmark::kMicrosecond);

}  // namespace
