// Gibs: flying pieces with a body, thrown by an impulse at launch, tumbling under the physics for
// their lifetime and then gone. "gib" pieces trail a particle system that emits while they fly;
// "gib1" pieces drop spot stains on the ground at an interval. Neither has a sound.
//
// Rules:
// - Clones are simulated as light rigid particles; a piece whose mesh describes no rigid body is
//   launched without a body or impulse.
// - At the end of its lifetime a piece leaves the world and its body goes with it, so vanished
//   pieces leave no bodies behind.
// - A "gib1" with fewer than one spot variant drops no spots.
#pragma once

#include <string>
#include <vector>

#include "Render/ParticleDesc.h"
#include "Vehicles/Shot.h"

class CPGibShot : public CPShot {
public:
    static constexpr int kActivePriority = 20;
    static constexpr float kThrowScale = 3.0f;
    // The impulse's point is jittered by up to this much along each axis, which sets it spinning.
    static constexpr float kThrowJitter = 0.1f;

    explicit CPGibShot(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPGibShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while the time since launch has not passed the lifetime.
    bool Update() override;
    // Items: mesh description; trail interval; trail systems separated by ","; lifetime.
    bool Setup(const std::vector<std::string>& items) override;
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    const std::vector<std::string>& TrailSystems() const { return m_trailSystems; }
    float Lifetime() const { return m_lifetime; }
    float Timer() const { return m_timer; }

private:
    std::vector<std::string> m_trailSystems;
    float m_lifetime = 0.0f;
    float m_timer = 0.0f;
    float m_trailInterval = 0.0f;
};

class CPGib1Shot : public CPShot {
public:
    static constexpr float kSpotVariation = 0.2f;

    explicit CPGib1Shot(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPGib1Shot)); }

    CPPtr<CPShot> Clone() const override;
    bool Update() override;
    // Items: mesh description; a spare value; spot template; spot size; spot lifetime; spot
    // interval; spot variants; lifetime.
    bool Setup(const std::vector<std::string>& items) override;
    // As a "gib", but never started below the ground: a launch lower than the piece's half height
    // starts just above it.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    float Lifetime() const { return m_lifetime; }
    int SpotVariants() const { return m_spotVariants; }

private:
    void DropSpot();

    float m_lifetime = 0.0f;
    float m_timer = 0.0f;
    float m_spareValue = 0.0f;
    float m_spotLifetime = 0.0f;
    float m_spotSize = 0.0f;
    float m_spotInterval = 0.0f;
    int m_spotVariants = 0;
    float m_spotTimer = 0.0f;
    SPParticleDesc m_spot;  // reused for every spot
};
