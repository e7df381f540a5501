// The physics fixture of the vehicle tests: a physics task with a flat ground mesh, objects
// made of one box, and frames of the global timer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Vehicles/Physics.h"
#include "Support/CarScene.h"

constexpr float kFrame = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        CPGlobalTimer::DeltaTime = kFrame;
        physics = MakeManaged<CPPhysics>();
    }
    void TearDown() override
    {
        objects.clear();
        ground = nullptr;
        physics = nullptr;
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        CPLog::SetSink({});
    }

    // A level ground of 200 x 200 (or twice halfSize across) at the height of its owner's place,
    // tilted by `slope` about the y axis (rising toward -x).
    void InitWithGround(float height = 0.0f, float halfSize = 100.0f, float slope = 0.0f)
    {
        ground = MakeManaged<CPGameObject>("terrain");
        ground->SetPosition({0, 0, height});
        ground->SetRotation(QuaternionRotationAxis({0, 1, 0}, slope));
        ground->UpdateTransform();
        physics->AddTerrainSource(GroundQuad(*ground, halfSize));
        physics->Init();
    }

    // An object with a description of one box of sizes A, B, C as the mesh files store them.
    CPPtr<CPGameObject> BoxObject(const SPVector3& position, float a, float b, float c, float mass = 1)
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("box");
        object->SetPosition(position);
        CPPtr<CPPhysicData> data = MakeManaged<CPPhysicData>(object.Get());
        SPPhysicShape shape;
        shape.sizeA = a;
        shape.sizeB = b;
        shape.sizeC = c;
        shape.mass = mass;
        data->MainRecord() = shape;
        data->GeometryRecords().push_back(shape);
        object->SetPhysics(data);
        objects.push_back(object);
        return object;
    }

    static CPPhysicData& Data(const CPPtr<CPGameObject>& object) { return *PhysicDataOf(*object); }

    // Enters the object into play as the level does.
    void Enter(const CPPtr<CPGameObject>& object)
    {
        object->Physics()->Enable();
        physics->TrackObject(*object);
    }

    void Run(float seconds, float frame = kFrame)
    {
        CPGlobalTimer::DeltaTime = frame;
        for (int i = 0; i < static_cast<int>(seconds / frame + 0.5f); ++i)
            physics->Update();
    }

    bool Logged(const std::string& message) const { return std::ranges::find(log, message) != log.end(); }

    std::vector<std::string> log;
    CPPtr<CPPhysics> physics;
    CPPtr<CPGameObject> ground;
    std::vector<CPPtr<CPGameObject>> objects;
};
