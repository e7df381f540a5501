// What the tests of the shot classes share: the level as a shot sees it (scenery its rays and
// sphere queries find, the player's car, enemies found between two lines), an enemy's controller
// that notes the blows it takes, updates to a shot's end, and unit crates with a rigid body in a
// physics world.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Scene/ObjectController.h"
#include "Support/Crate.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

class ShotTestLevel : public CPLevelHost {
public:
    ShotTestLevel() { Install(this); }
    ~ShotTestLevel() { Uninstall(this); }
    ShotTestLevel(const ShotTestLevel&) = delete;
    ShotTestLevel& operator=(const ShotTestLevel&) = delete;

    bool CrossRay(SPRayQuery& query) override { return Cross(query, false); }
    bool CrossRayWithPlayer(SPRayQuery& query, bool) override { return Cross(query, true); }
    // The scenery and the car whose unit boxes touch the sphere.
    void QuerySphere(const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result) const override
    {
        for (const CPPtr<CPGameObject>& object : scenery)
            if (Vec3Length(object->GetPosition() - centre) - 0.5f < radius)
                result.push_back(object);
    }
    void QueryBetweenLines(const SPVector3& a, const SPVector3& b, std::vector<CPPtr<CPGameObject>>& result) const override
    {
        for (const CPPtr<CPGameObject>& object : scenery) {
            const SPVector3& p = object->GetPosition();
            if (object->Controller() && a.x * p.x + a.y * p.y + a.z > 0 && b.x * p.x + b.y * p.y + b.z < 0)
                result.push_back(object);
        }
    }
    SPVector3 EyePosition() const override { return eye; }
    CPGameObject* PlayerCar() const override { return car.Get(); }
    float CarSpeed() const override { return 0; }

    std::vector<CPPtr<CPGameObject>> scenery;
    CPPtr<CPGameObject> car;
    SPVector3 eye{0, 0, 50};

private:
    bool Cross(SPRayQuery& query, bool withCar)
    {
        bool hit = false;
        for (const CPPtr<CPGameObject>& object : scenery)
            hit = object->CrossRay(query) || hit;
        if (withCar && car)
            hit = car->CrossRay(query) || hit;
        query.hitPoint = query.origin + query.direction * query.length;
        return hit;
    }
};

// An enemy's side of its model: every blow is noted.
class BlowRecorder : public CPObjectController {
public:
    struct SPBlow {
        SPVector3 direction;
        float amount = 0;
        bool silent = false;
    };
    void Damage(const SPVector3&, const SPVector3& direction, float amount, float, bool silent, float) override
    {
        blows.push_back({direction, amount, silent});
    }
    void OnAnimationStopped() override {}
    void OnAnimationReport(float) override {}
    void OnAnimationSecondFrame(float) override {}
    void SetGibOnDeath(bool gib) override { gibOnDeath = gib; }

    std::vector<SPBlow> blows;
    bool gibOnDeath = false;
};

// Updates the shot until it is finished: the number of updates, or -1 past the limit.
inline int UpdatesToFinish(CPShot& shot, int limit)
{
    for (int updates = 1; updates <= limit; ++updates)
        if (!shot.Update())
            return updates;
    return -1;
}

// A physics world for the crates' bodies, made when the first rigid crate asks for it.
class ShotPhysics {
public:
    ~ShotPhysics() { physics = nullptr; }
    // A unit crate at the position, with a rigid body of that mass when it is above 0.
    CPPtr<CPGameObject> Crate(const SPVector3& position, float mass = 10)
    {
        CPPtr<CPGameObject> crate = UnitCrate(position.x, position.y);
        crate->SetPosition(position);
        crate->UpdateTransform();
        if (mass <= 0)
            return crate;
        if (!physics) {
            physics = MakeManaged<CPPhysics>();
            physics->Init();
        }
        GiveCubeDescription(*crate, 1, mass)->Enable();
        return crate;
    }
    static SPVector3 Velocity(const CPGameObject& crate)
    {
        const CPPhysicData* data = PhysicDataOf(crate);
        return data && data->RigidBody() ? data->RigidBody()->GetVelocity() : SPVector3{};
    }

    CPPtr<CPPhysics> physics;
};
