// The level as shots see it in the vehicle tests: scenery that rays test, a car that only rays
// with the player test, the objects a sphere query finds, and the camera's eye.
#pragma once

#include <vector>

#include "Scene/GameObject.h"
#include "Scene/RayQuery.h"
#include "Vehicles/LevelHost.h"

class TestLevel : public CPLevelHost {
public:
    TestLevel() { Install(this); }
    ~TestLevel() { Uninstall(this); }
    TestLevel(const TestLevel&) = delete;
    TestLevel& operator=(const TestLevel&) = delete;

    bool CrossRay(SPRayQuery& query) override { return Cross(query, false); }
    bool CrossRayWithPlayer(SPRayQuery& query, bool) override { return Cross(query, true); }
    void QuerySphere(const SPVector3&, float, std::vector<CPPtr<CPGameObject>>& result) const override
    {
        result.insert(result.end(), touching.begin(), touching.end());
    }
    SPVector3 EyePosition() const override { return eye; }
    CPGameObject* PlayerCar() const override { return car.Get(); }
    float CarSpeed() const override { return 0; }

    std::vector<CPPtr<CPGameObject>> scenery;
    std::vector<CPPtr<CPGameObject>> touching;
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
