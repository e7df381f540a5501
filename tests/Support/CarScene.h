// Pieces of a driving scene for the physics tests and benchmarks: a flat ground quad for the
// physics' terrain, and a car shaped like the demo jeep (one box body, four wheel nodes; forward
// is -y; the softer front springs sit farther from the middle, so the car rests level), and the
// player's car put into play as the level does it.
#pragma once

#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Scene/PhysicData.h"
#include "Vehicles/Car.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PlayerCar.h"

// The demo jeep's mass as demo/tools writes it: its springs carry it at a depth of about 0.5.
constexpr float kDemoCarMass = 23.25f;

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

// Gives the car the demo jeep's body description and wheel nodes, placed at `at`; not yet in the
// physics: the caller tracks it, adds it and creates its physics car.
inline void ShapeLikeDemoCar(CPGameObject& car, const SPVector3& at, float mass)
{
    car.SetPosition(at);
    CPPtr<CPPhysicData> data = MakeManaged<CPPhysicData>(&car);
    SPPhysicShape shape;
    shape.sizeA = 1.8f;
    shape.sizeB = 1.5f;
    shape.sizeC = 3.6f;
    shape.mass = mass;
    data->MainRecord() = shape;
    shape.position = {0, 0, 0.45f};
    data->GeometryRecords().push_back(shape);
    car.SetPhysics(data);
    const SPVector3 wheels[CPCar::kWheels] = {
        {0.95f, -1.28f, -0.48f}, {-0.95f, -1.28f, -0.48f}, {0.95f, 1.12f, -0.48f}, {-0.95f, 1.12f, -0.48f}};
    for (int i = 0; i < CPCar::kWheels; ++i) {
        CPPtr<CPGameObject> wheel = MakeManaged<CPGameObject>(CPCar::kWheelNames[i]);
        wheel->SetPosition(wheels[i]);
        car.AddChild(wheel);
    }
    car.UpdateTransform();
}

// Not yet in the physics: the caller tracks it, adds it and creates its physics car.
inline CPPtr<CPGameObject> DemoShapedCar(const SPVector3& at, float mass)
{
    CPPtr<CPGameObject> car = MakeManaged<CPGameObject>("PLAYER");
    ShapeLikeDemoCar(*car, at, mass);
    return car;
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
