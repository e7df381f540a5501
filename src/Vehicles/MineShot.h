// CPMineShot: the mine the player's car drops ("mine" lines). It is a mesh with a rigid body that
// falls, rolls and settles under the physics. Every frame it casts its shadow and looks for enemies
// within its trigger radius; the first time one is there it spawns its explosion by key, which
// does the damage, and goes. When its lifetime runs out first it explodes the same way if it is a
// timer mine, and simply vanishes otherwise.
//
// Rules:
// - The trigger radius is the mine record's of the key (the mine table); a key without a record
//   makes a mine that no enemy sets off, said once in the log.
// - Only objects with a controlling enemy set it off: the player's car and the scenery never do.
// - No mine lies for ever: a lifetime that is not a number or lies outside [0, kLongestLife] is
//   held within it with a log line.
// - The body is made at every launch and taken away when the mine goes; a finished mine waits in
//   its pool without one.
#pragma once

#include <string>
#include <vector>

#include "Vehicles/Shot.h"

class CPMineShot : public CPShot {
public:
    static constexpr float kLongestLife = 600.0f;
    static constexpr float kDropPush = 3.0f;
    static constexpr SPVector3 kTimeoutDirection{0, 0, 1};
    static constexpr SPVector3 kTriggeredDirection{0, 0, 5};

    explicit CPMineShot(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPMineShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while it waits; false on the update it goes off or vanishes.
    bool Update() override;
    // Items: explosion key; lifetime; "timer" for a mine that explodes at its end; the sound,
    // which the mine never plays.
    bool Setup(const std::vector<std::string>& items) override;
    // Dropped at the position, pushed by three times the direction; no sound, value or owner.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    float TriggerRadius() const { return m_triggerRadius; }
    float Lifetime() const { return m_lifetime; }
    bool ExplodesOnTimeout() const { return m_explodeOnTimeout; }

private:
    bool EnemyInReach();
    void CastShadow();
    bool GoOff(const SPVector3& direction);
    void RemoveBody();

    float m_triggerRadius = 0.0f;
    std::string m_explosionKey;
    float m_lifetime = 0.0f;
    float m_timer = 0.0f;
    bool m_explodeOnTimeout = false;
    // The objects near the mine, kept between updates so the list is not rebuilt.
    std::vector<CPPtr<CPGameObject>> m_near;
};
