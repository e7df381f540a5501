// CPSparksShot: the instant spray of particles thrown where a shot hits ("sparks" lines). Its
// launch throws its particles into a cone around the direction, pulled down by gravity, and it
// is finished at its first update without ever being drawn.
//
// Rules:
// - A zero direction throws the cone straight up.
// - A count below 0 throws nothing; one above kMostParticles is cut to it with a log line, so
//   that no data can stall a frame with one launch.
#pragma once

#include <string>
#include <vector>

#include "Render/ParticleDesc.h"
#include "Vehicles/Shot.h"

class CPSparksShot : public CPShot {
public:
    static constexpr float kGravity = -9.0f;
    // Lifetimes and speeds reach up to this much above their base.
    static constexpr float kVariation = 0.4f;
    static constexpr int kMostParticles = 1000;

    explicit CPSparksShot(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPSparksShot)); }

    CPPtr<CPShot> Clone() const override;
    bool Update() override { return false; }
    // Items: particle template; count; size; speed; half angle of the cone in degrees; fade
    // (0 off, anything else on); lifetime; the sound.
    bool Setup(const std::vector<std::string>& items) override;
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    const std::string& ParticleTemplate() const { return m_particle.name; }
    int Count() const { return m_count; }
    float Size() const { return m_particle.size; }
    float Speed() const { return m_speed; }
    float Spread() const { return m_spread; }
    bool Fades() const { return m_particle.fade; }
    float Lifetime() const { return m_lifetime; }

private:
    SPParticleDesc m_particle;  // reused for every particle: template, size, fade and gravity
    int m_count = 0;
    float m_speed = 0.0f;
    float m_spread = 0.0f;
    float m_lifetime = 0.0f;
};
