// CPPhysics: the physics task of the current level and the owner of its simulated world. Init
// makes the world for a level (size limits, gravity, the one material, the collision table) and
// the ground mesh from the terrain sources; objects get bodies from their physics descriptions;
// Update steps the world at a fixed 150 steps per simulated second, fed 1.5 times the frame time,
// frees parked bodies a few updates after their removal and copies the tracked bodies back into
// their objects. Contacts of the player's car with rigid bodies damage what it hits.
//
// Rules:
// - Removed bodies are parked far below the world, each at a depth of its own, and freed by the
//   fifth following update that steps time, never during a step.
// - While the global timer is stopped nothing is stepped, created, tracked or freed.
// - Every description that got a body is known here, so that a world going away leaves no
//   description holding a body of it.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "Core/Task.h"
#include "Platform/Physics.h"
#include "Scene/PhysicData.h"
#include "Scene/PhysicsHost.h"

class CPGameObject;
class CPRenderObject;

class CPPhysics : public CPTask, public CPPhysicsHost {
public:
    MANAGED_CLASS(CPPhysics, "CPPhysics")

    static CPPhysics* Instance;

    static constexpr float kStepSeconds = 1.0f / 150.0f;
    static constexpr float kTimeFactor = 1.5f;
    // Units per simulated second squared, downward.
    static constexpr float kGravity = 25.8f;
    // A quarter of a second of frame time; a longer frame steps no further.
    static constexpr int kMostStepsPerUpdate = 57;
    static constexpr int kGroundMaterial = 2;
    static constexpr int kRigidCollisionId = 1;
    static constexpr int kParkedUpdates = 4;
    static constexpr float kFirstParkingDepth = -1000.0f;
    static constexpr float kParkingDepthStep = 500.0f;
    static constexpr float kDeepestParkingDepth = -100000.0f;

    CPPhysics();
    ~CPPhysics() override;

    void Update() override;
    // Destroys the world with every body, forgets the tracked objects, the terrain sources and
    // the parked bodies; the parking depth and the time not yet stepped stay for the next level.
    void Stop() override;
    int Kind() const override { return 1; }

    // A new world for the level, with the ground made of the terrain sources; an earlier world
    // goes first.
    void Init();
    void AddTerrainSource(const CPPtr<CPRenderObject>& source);
    // The level's car: its contacts with rigid bodies damage them.
    void SetPlayerCar(const CPPtr<CPGameObject>& car) { m_playerCar = car; }

    // The car's physics car in its car slot, with its wheels on the body AddObject built; an
    // earlier physics car of the object goes. Nothing without a rigid body.
    void CreateCar(CPGameObject& car);
    // Hands the driving inputs to the object's physics car; non-finite ones are refused.
    void SetCarParams(CPGameObject& car, float throttle, float steering);

    void AddObject(CPGameObject& object) override;
    void TrackObject(CPGameObject& object);
    // Stops copying the object back and sets its body inactive; the body stays in the world.
    void DeactivateObject(CPGameObject& object);
    void Remove(CPPhysicData& data) override;
    void Forget(CPPhysicData& data) override;

    Platform::PhysicsWorld* World() const { return m_world.get(); }
    float TimeNotStepped() const { return m_accumulator; }
    std::size_t ParkedBodies() const { return m_removals.size(); }
    bool IsTracked(CPGameObject* object) const { return m_tracked.contains(object); }

private:
    struct SPRemoval {
        Platform::RigidBody* rigidBody = nullptr;
        Platform::AnimatedBody* animatedBody = nullptr;
        int counter = kParkedUpdates;
    };

    static bool TimerStopped();
    void Clear();
    // The world with every body goes; nothing is tracked or parked afterwards.
    void ReleaseWorld();
    void BuildTerrain();
    void BuildBody(CPPhysicData& data, const SPVector3& position, const SPQuaternion& rotation);
    void BuildAnimatedBody(CPPhysicData& data, const SPVector3& position, const SPQuaternion& rotation);
    void BuildRigidBody(CPPhysicData& data);
    void Step();
    void FreeParkedBodies();
    void SyncTrackedObjects();
    void OnCollision(const Platform::PhysicsCollision& collision);

    float m_removalDepth = kFirstParkingDepth;
    std::vector<SPRemoval> m_removals;
    std::vector<CPPtr<CPRenderObject>> m_terrainSources;
    std::unordered_set<CPGameObject*> m_tracked{100};  // no references
    std::unordered_set<CPPhysicData*> m_withBodies;    // no references
    std::unique_ptr<Platform::PhysicsWorld> m_world;
    float m_accumulator = 0.0f;
    CPPtr<CPGameObject> m_playerCar;
};

// The object's physics description as the physics knows it, or null.
CPPhysicData* PhysicDataOf(const CPGameObject& object);
