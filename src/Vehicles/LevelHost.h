// CPLevelHost: what shots and the player's car ask of the current level while the level lives in
// a layer above them: what a segment hits, what touches a sphere, where the camera's eye is, which
// object is the player's car and how fast it goes. The level installs itself while it is current;
// without one, shots fly without hitting and nothing is aimed at.
#pragma once

#include <vector>

#include "Platform/Math.h"
#include "Scene/RayQuery.h"

class CPGameObject;

class CPLevelHost {
public:
    // The current level, or null.
    static CPLevelHost* Current() { return s_current; }

    // Static objects, the active dynamic objects and the enemies near the car; never the car.
    virtual bool CrossRay(SPRayQuery& query) = 0;
    // The same with the car, and the enemies only on request.
    virtual bool CrossRayWithPlayer(SPRayQuery& query, bool withEnemies) = 0;
    virtual void QuerySphere(const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result) const = 0;
    // The enemies on the positive side of the ground-plane line a (a.x x + a.y y + a.z = 0) and
    // the negative side of b; none where the level has no enemies.
    virtual void QueryBetweenLines(const SPVector3& a, const SPVector3& b,
                                   std::vector<CPPtr<CPGameObject>>& result) const {}
    // The eye of the level camera's perspective camera.
    virtual SPVector3 EyePosition() const = 0;
    // The level's player car, or null.
    virtual CPGameObject* PlayerCar() const = 0;
    // The player's car speed as the level copied it this frame.
    virtual float CarSpeed() const = 0;

protected:
    CPLevelHost() = default;
    ~CPLevelHost() = default;
    static void Install(CPLevelHost* host) { s_current = host; }
    static void Uninstall(CPLevelHost* host)
    {
        if (s_current == host)
            s_current = nullptr;
    }

private:
    static inline CPLevelHost* s_current = nullptr;
};
