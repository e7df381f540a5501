// CPFlyingShot: what the tracer, the plasma projectile and the gauss slug share. Each is a
// player's or an enemy's shot that flies straight along its launch direction at its speed, drawn
// as one camera-facing quad of its own, and tests the level ahead of it every frame: a player's
// shot the whole level, an enemy's the player's car and the enemies too.
//
// Rules:
// - Items 1 to 3 are the side ("enemy" for an enemy's shot, anything else for a player's), the
//   speed and the damage; items 5 to 7 the quad's texture, effect and render order.
// - A speed below kSlowestSpeed makes shots that end on their first update, unseen, with a log
//   line; a faster one is held at the fastest the class allows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Scene/RayQuery.h"
#include "Vehicles/Shot.h"

class CPFlyingShot : public CPShot {
public:
    static constexpr float kSlowestSpeed = 1.0f;

    bool IsPlayerShot() const { return m_playerShot; }

protected:
    using CPShot::CPShot;

    // Reads items 1 to 3; `kind` names the shot in the log line of a speed too slow to fly.
    void ReadFlightItems(const std::vector<std::string>& items, const char* kind, float fastest);
    // Gives the quad its material and its four vertices with these texture corners.
    static void SetUpQuad(CPRenderObject& quad, int renderOrder, const std::string& effect,
                          const std::string& texture, const std::array<SPVector2, 4>& corners);
    // The clone gets the sound, the game-object part, its own copied body as its quad, and the
    // side, the speed and the damage.
    void CopyFlightInto(CPFlyingShot& clone, CPPtr<CPRenderObject>& cloneQuad) const;
    // A launch value of 0 or more is the damage.
    void TakeLaunchDamage(float value);
    // True for a speed too slow to fly: the shot ends on its update.
    bool Grounded() const { return !(m_speed >= kSlowestSpeed); }

    // The segment from the head along the direction, of that length.
    SPRayQuery QueryAhead(float length) const;
    // Tests the segment against the level as the side sees it.
    bool CrossLevel(SPRayQuery& query) const;
    static SPVector3 HitNormal(const SPRayQuery& query);
    // Pushes what was hit along the flight, when it has a rigid body.
    void Push(CPGameObject& hit, float strength, const SPVector3& at) const;
    // The shot's damage at the hit point, from the hit normal flattened to the ground plane.
    void DamageAtHit(CPGameObject& hit, const SPRayQuery& query) const;
    // The tail's counter after a step toward the still head's, held there once it has caught up,
    // and what is left of the fade over the streak the flight ended with (0 for none).
    struct SPTailStep {
        float tailDistance;
        float fade;
        bool caughtUp;
    };
    static SPTailStep StepTail(float tailDistance, float headDistance, float fadeLength, float step);
    // Spawns the key, when there is a weapons system, with no owner.
    static void Spawn(const std::string& key, const SPVector3& position, const SPVector3& direction, float value);

    float m_speed = 0.0f;
    float m_damage = 0.0f;
    bool m_playerShot = true;
};
