// CPGaussShot: the gauss gun's slug ("gauss" lines), drawn as a stretched beam between a head that
// flies at the shot's speed and a tail that follows at a twentieth of it, turned toward the
// camera. The head tests the level in front of it every frame; what it hits is damaged, gets the
// hit effect by key, and the slug flies on through it from just beyond the hit point. After 150
// units it stops with a last hit effect, and the tail then catches up while the beam's texture
// shrinks away.
//
// Rules:
// - The beam's world-space vertices are written by the shot, which clears its transform-changed
//   flag so that they are drawn as written.
// - The object struck last is left out of the next tests, so a slug flying on from inside what it
//   hit cannot strike it again on its way out: every object in the line is damaged once.
// - A speed below kSlowestSpeed makes slugs that end at once, unseen; one above kFastestSpeed is
//   held there, each with a log line, so every flight and fade ends in bounded time.
#pragma once

#include <string>
#include <vector>

#include "Vehicles/FlyingShot.h"

class CPGaussShot : public CPFlyingShot {
public:
    static constexpr float kRange = 150.0f;
    static constexpr float kTailPace = 0.05f;
    static constexpr float kPastHit = 0.01f;
    static constexpr float kFastestSpeed = 10000.0f;

    enum State : int {
        kFlying = 0,  // the head moves, tests and strikes
        kFading = 1,  // the head is still, the tail catches up
    };

    explicit CPGaussShot(std::string shotName);
    int ObjectSize() const override { return static_cast<int>(sizeof(CPGaussShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while the beam shows; false on the update the tail reaches the head.
    bool Update() override;
    // Items: player or "enemy"; speed; damage; half width; texture; effect; render order; hit
    // effect key; the sound.
    bool Setup(const std::vector<std::string>& items) override;
    // Starts at the position; a value of 0 or more is the damage.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    int GetState() const { return m_state; }
    float Speed() const { return m_speed; }
    float Travelled() const { return m_travelled; }
    float TailDistance() const { return m_tailDistance; }
    const SPVector3& TailPosition() const { return m_tailPosition; }
    const CPPtr<CPRenderObject>& Beam() const { return m_beam; }

private:
    bool Fly();
    bool Fade();
    void Advance(float distance, float headDistance);
    void Strike(const SPRayQuery& query);
    void SpawnHitEffect(const SPVector3& direction) const;
    void BuildBeam();

    float m_travelled = 0.0f;
    float m_tailDistance = 0.0f;
    float m_fadeLength = 0.0f;
    std::string m_hitEffectKey;
    SPVector3 m_tailPosition;
    float m_halfWidth = 0.0f;
    int m_state = kFlying;
    CPPtr<CPRenderObject> m_beam;
    CPPtr<CPGameObject> m_lastStruck;
};
