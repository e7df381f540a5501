// Pieces of a driving scene for the physics tests and benchmarks: a flat ground quad for the
// physics' terrain, a car with the demo jeep's body as the build wrote it, the demo's mine, and
// the player's car put into play as the level does it.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "ProgramFolder.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectManager.h"
#include "Scene/GameObject.h"
#include "Scene/PhysicData.h"
#include "Vehicles/Car.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PlayerCar.h"

// A square of 2 x halfSize at the height of its owner, as a terrain source.
inline CPPtr<CPRenderObject> GroundQuad(CPGameObject& owner, float halfSize)
{
    CPPtr<CPRenderObject> quad = MakeManaged<CPRenderObject>(&owner);
    const float h = halfSize;
    for (SPVector3 corner : {SPVector3{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}) {
        SPVertex vertex;
        vertex.position = corner;
        quad->Vertices().push_back(vertex);
    }
    quad->Indices() = {0, 1, 2, 0, 2, 3};
    return quad;
}

// A demo model loaded as the game loads it, from the data beside the program (the description
// and the generated mesh it names), so that the tests drive the car and drop the mine the players do.
inline CPPtr<CPGameObject> LoadDemoModel(const std::string& description)
{
    std::optional<CPRenderObjectManager> ownLoader;
    if (!CPRenderObjectManager::Instance)
        ownLoader.emplace();
    const std::filesystem::path working = std::filesystem::current_path(), programs = ProgramFolder();
    std::filesystem::current_path(programs);
    CPPtr<CPGameObject> model = CPRenderObjectManager::Instance->Load(description, 0);
    std::filesystem::current_path(working);
    if (!model || model->Name() == "wrong")
        throw std::runtime_error("no demo " + description + " in " + (programs / "Data/Meshes").string());
    return model;
}

// Gives the car the demo jeep's body: its physics description and its wheel nodes' places, all
// that the physics reads of a car (a wheel the jeep lacks stands at the origin, as in the game).
// Placed at `at`, not yet in the physics: the caller tracks it, adds it and creates its physics car.
inline void FitDemoCarBody(CPGameObject& car, const SPVector3& at)
{
    const CPPtr<CPGameObject> jeep = LoadDemoModel("jeep.rdf");
    car.SetPosition(at);
    car.SetPhysics(jeep->Physics()->CopyFor(car));
    for (const char* name : CPCar::kWheelNames) {
        const CPPtr<CPGameObject> jeepWheel = jeep->FindChild(name);
        CPPtr<CPGameObject> wheel = MakeManaged<CPGameObject>(name);
        wheel->SetPosition(jeepWheel ? jeepWheel->GetPosition() : SPVector3{});
        car.AddChild(wheel);
    }
    car.UpdateTransform();
}

// Not yet in the physics: the caller tracks it, adds it and creates its physics car.
inline CPPtr<CPGameObject> DemoCar(const SPVector3& at)
{
    CPPtr<CPGameObject> car = MakeManaged<CPGameObject>("PLAYER");
    FitDemoCarBody(*car, at);
    return car;
}

// An object with the body of the demo's mine, placed at `at`, not yet in the physics.
inline CPPtr<CPGameObject> DemoMine(const SPVector3& at)
{
    CPPtr<CPGameObject> mine = MakeManaged<CPGameObject>("mine");
    mine->SetPosition(at);
    mine->SetPhysics(LoadDemoModel("mine.rdf")->Physics()->CopyFor(*mine));
    mine->UpdateTransform();
    return mine;
}

// Puts the player's car into play the way the level does: its body, its physics car, then the
// first fitted weapon and the equipment of the active configuration.
inline void EnterLikeTheLevel(CPPlayerCar& car, CPPhysics& physics)
{
    car.UpdateTransform();
    physics.TrackObject(car);
    physics.AddObject(car);
    physics.CreateCar(car);
    car.SetWeaponSlot(CPPlayerCar::FirstFittedSlot());
    car.SelectWeapon();
    car.ApplyEquipment();
}
