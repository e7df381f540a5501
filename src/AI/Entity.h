// AI_Entity: one enemy. A steering vehicle that decides where to go, a game object that is its
// visible, animated and physical body, and a state machine that chooses between wandering,
// pursuing, firing, melee, evading and dying. One prototype per kind is built when the kinds are
// read and never stepped; live enemies are copies of it, stepped by the enemy list once per frame
// and doing their work on every second call, with that call's frame time.
//
// Rules:
// - The model points back to its enemy (its controller) without a reference; an enemy that goes
//   takes that link away, so a model that outlives it never reaches a deleted enemy.
// - A spawned enemy has no state until its first step, whose decision enters pursuit.
#pragma once

#include <cstdint>
#include <string>

#include "AI/EnemyKind.h"
#include "AI/SimpleVehicle.h"
#include "AI/StateMachine.h"
#include "Core/ManagedObject.h"
#include "Scene/AnimationRequest.h"
#include "Scene/GameObject.h"
#include "Scene/ObjectController.h"

class CPParticleSystem;

class AI_Entity : public CPManagedObject, public AI_StateMachine, public CPObjectController {
public:
    MANAGED_CLASS(AI_Entity, "AI_Entity")

    // State ids.
    enum State : std::uint32_t {
        kWander = 0,
        kPursuit = 1,
        kFire = 2,
        kMelee = 3,
        kDeath = 4,
        kEvasion = 8,
    };

    // The kind's name, the position of the body and the model's forward axis (flattened onto the
    // ground and made unit length); the state table filled, no state entered.
    AI_Entity(std::string kindName, const SPVector3& position, const SPVector3& forwardAxis);

    // A prototype takes its kind's values and a new vehicle at its position.
    void ApplyKind(const SPEnemyKind& kind);
    // The enemy's body: the controller link, the body held by its controller, the vehicle's
    // radius from the body's extent and a "smoke" particle system.
    void SetModel(const CPPtr<CPGameObject>& object);
    // A live enemy of this prototype's kind at (x, y): its own vehicle, model and physics body,
    // placed in the level; its life scaled by the game's enemy life coefficient.
    CPPtr<AI_Entity> CloneFromKind(float x, float y) const;
    // Flips the step toggle and runs the state machine on every second call.
    void Step(float seconds);
    // The enemy's name, position, life, flags and state name to the log.
    void Dump() const;
    // The state's name as the dump prints it; empty for a state no rule enters.
    static const char* StateName(std::uint32_t id);

    void Think() override;
    void Update(float seconds) override;

    // The model's hooks; the enemy's answers to blows and animation frames are its attack and
    // damage rules, still to come, so they change nothing yet.
    void Damage(const SPVector3&, const SPVector3&, float, float, bool, float) override {}
    void OnAnimationStopped() override {}
    void OnAnimationReport(float) override {}
    void OnAnimationSecondFrame(float) override {}
    void SetGibOnDeath(bool gib) override { gibOnDeath = gib; }

    // ---- the enemy's state, shared by its rules ----
    bool stepToggle = false;
    CPPtr<SimpleVehicle> vehicle;
    CPPtr<CPGameObject> model;
    SPVector3 forwardAxis;
    SPVector3 downAxis{0, 0, -1};  // the model's down axis in the world
    SPVector3 position;            // the model's position as of the last step
    SPVector3 previousPosition;
    CPPtr<CPParticleSystem> smokeSystem;
    float life = 0.0f;
    float maxLife = 0.0f;
    SPEnemyKind kind;              // distances, flags, attack records, sounds and reward of the kind
    SPAnimationRequest animation;  // the request last given to the model
    float tilt = 0.0f;             // radians between the model's down axis and straight down
    bool falling = false;
    std::string meleeName = "melee1";
    float stateTimer = 0.0f;
    float sinkTime = 0.0f;
    float distanceMoved = 0.0f;
    int firePhase = 1;             // 0 intro, 1 firing, 2 outro
    float predictivePursuit = 0.0f;
    bool dead = false;
    bool finished = false;         // the enemy list removes the enemy at its next update
    bool gibOnDeath = false;
    std::string kindName;
    bool vanished = false;
    bool stateSoundPlayed = false;
    std::string soundKey;
    bool died = false;
    bool reportedInvisible = false;
    bool reportedDeath = false;

protected:
    ~AI_Entity() override;

private:
    void GiveNewVehicle();
};

// The largest of the object's three bounding half extents: the radius a vehicle gets from it.
float LargestExtent(const CPGameObject& object);
