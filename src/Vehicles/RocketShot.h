// The rockets: CPRocketShot ("rocket" lines) flies a ballistic arc from ground level at the
// elevation its caller gives; CPSRocketShot ("s_rocket" lines) flies straight at a constant speed
// and, when it is the player's, homes on the nearest enemy within 45 degrees of its flight,
// turning at most 3.5 radians a second. Both fly a loaded mesh, leave smoke particles behind
// and, where they hit something, tell the hit object's script "shot", may make a hit enemy burst
// into pieces when it dies, and spawn their explosion by key, which does the damage; the
// ballistic rocket also explodes where its arc meets the ground, the straight one after 100 units.
//
// Rules:
// - A homing rocket looks for its target among the enemies in its wedge every update: a target
//   that has left the level or the wedge is dropped for the nearest one there, or none, and the
//   rocket flies on straight. The reference it holds keeps the target's object alive, never a
//   dangling one, and goes when the rocket ends.
// - No rocket lives for ever: speeds are held within [kSlowestSpeed, kFastestSpeed], so a
//   ballistic arc comes down and a straight flight passes 100 units in bounded time; an arc whose
//   height is not a number counts as landed; trail intervals below kShortestTrail and negative ray
//   lengths are raised; each with a log line.
#pragma once

#include <string>
#include <vector>

#include "Render/ParticleDesc.h"
#include "Vehicles/Shot.h"

struct SPRayQuery;

// What the two rockets share: their items, the trail, the impact and the clone of the parameters.
class CPRocketBase : public CPShot {
public:
    static constexpr float kSlowestSpeed = 1.0f;
    static constexpr float kFastestSpeed = 1000.0f;
    static constexpr float kShortestTrail = 0.01f;

    using CPShot::CPShot;

    // Items: mesh description; player or "enemy"; speed; damage; explosion key; trail template;
    // trail size; trail lifetime; trail interval; ray extra; the sound.
    bool Setup(const std::vector<std::string>& items) override;

    bool IsPlayerShot() const { return m_playerShot; }
    float Speed() const { return m_speed; }
    float Damage() const { return m_damage; }
    float FlightTime() const { return m_flightTime; }
    float TrailInterval() const { return m_trailInterval; }

protected:
    // The clone's sound, mesh and parameters.
    void CopyRocketTo(CPRocketBase& clone) const;
    // A launch value of 0 or more replaces the damage; the clocks start again.
    void ResetFlight(float value);
    void EmitTrail(const SPVector3& at);
    // The script's "shot", the gib toss and the explosion at the hit point.
    void Impact(const SPRayQuery& query, const SPVector3& at);
    void Explode(const SPVector3& at);
    // The mesh turned along the flight.
    void TurnAlong(const SPVector3& direction);

    float m_speed = 0.0f;
    float m_damage = 0.0f;
    std::string m_explosionKey;
    bool m_playerShot = true;
    float m_rayExtra = 0.0f;
    float m_trailInterval = 0.0f;
    float m_flightTime = 0.0f;
    float m_lastTrail = 0.0f;

private:
    SPParticleDesc m_trail;
};

class CPRocketShot : public CPRocketBase {
public:
    static constexpr float kHalfGravity = 4.9f;

    explicit CPRocketShot(std::string shotName) : CPRocketBase(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPRocketShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while the arc flies; false on the update it hits something or lands.
    bool Update() override;
    // The direction's x and y give the heading, its z the elevation in radians.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    // The arc's point at that flight time; it starts at height 0.
    SPVector3 PointAt(float time) const;

private:
    float m_verticalSpeed = 0.0f;
    float m_horizontalSpeed = 0.0f;
};

class CPSRocketShot : public CPRocketBase {
public:
    static constexpr float kRange = 100.0f;
    static constexpr float kTurnRate = 3.5f;
    static constexpr float kWedgeHalfAngle = kPi / 4;
    static constexpr float kFarthestTarget = 100000.0f;  // squared
    static constexpr float kScanLift = 6.0f;
    // The key whose rockets leave no trail.
    static constexpr const char* kTraillessKey = "srocket3";

    explicit CPSRocketShot(std::string shotName) : CPRocketBase(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPSRocketShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while it flies; false on the update it hits something or passes its range.
    bool Update() override;
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    float Distance() const { return m_distance; }
    const CPPtr<CPGameObject>& Target() const { return m_target; }

private:
    void ChooseTarget();
    void TurnTowardTarget();
    void EmitTrailAlong(const SPVector3& from);

    float m_distance = 0.0f;
    CPPtr<CPGameObject> m_target;
    // The enemies in the wedge, kept between updates so the list is not rebuilt.
    std::vector<CPPtr<CPGameObject>> m_inWedge;
};
