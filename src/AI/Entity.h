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
#include "Scene/RayQuery.h"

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

    // Melee rays run level at this height whatever the ground does.
    static constexpr float kReachRayHeight = 1.5f;

    // ---- decisions ----
    // What a decision measures of the player's car.
    struct SPDecisionFacts {
        float distance = 0.0f;  // three-dimensional, from the model to the car
        bool inReach = false;   // within melee reach (melee kinds only)
        bool sight = false;     // the car is the first thing on the line to it
    };
    // The next state from the old one by the decision table; `vanish` and `resetTimer` tell
    // whether the choice loses the player or starts the fire state's timer.
    static std::uint32_t ChooseState(std::uint32_t oldState, const SPDecisionFacts& facts, const SPEnemyKind& kind,
                                     bool& vanish, bool& resetTimer);
    // The reach of the shorter melee mount.
    float MeleeReach() const;
    // The melee ray: level at kReachRayHeight from above the point, toward `toward` seen from
    // above, past the enemy's own model.
    SPRayQuery MeleeRay(const SPVector3& from, const SPVector3& toward, float length) const;
    void Think() override;

    // ---- behaviours on each step ----
    void Update(float seconds) override;

    // ---- animations and sounds ----
    // Asks the model for the animation unless it is the one last asked for and `restart` is
    // clear; marked frames only for a counted play.
    void PlayAnimation(const std::string& name, bool once, bool restart, int reportFrame, int secondFrame);
    // The state's sound: a new key stops the old key's sound; the key's sound plays once until
    // stateSoundPlayed is cleared again.
    void SetStateSound(const std::string& key);
    // The fire and melee states' animations with their sound keys, asked for at every step.
    void PlayFireAnimation();
    void PlayMeleeAnimation();
    void OnAnimationStopped() override;

    // ---- attacks at the marked frames ----
    void OnAnimationReport(float) override { ResolveAttack(false); }
    void OnAnimationSecondFrame(float) override { ResolveAttack(true); }

    // ---- damage, death and removal ----
    // A blow: `valueB` non-zero spawns no bleeding, `silent` hurts only machines (bleeding
    // "oil1"), `valueD` non-zero only weak enemies (life 5 or less). The first blow that ends the
    // life pays the reward and reports the death.
    void Damage(const SPVector3& position, const SPVector3& direction, float amount, float valueB, bool silent,
                float valueD) override;
    void SetGibOnDeath(bool gib) override { gibOnDeath = gib; }
    // "<kind>,<x>,<y>,<z>" of the model's position, as the level scripts hear of a death.
    std::string DeathReportText() const;
    // "enemy_death" to the level scripts unless a death or a vanishing was reported already.
    void ReportDeath();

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

    // ---- behaviours, steering and body handling ----
    // Whether the body stands on something below it; rights a body tilted less than 15 degrees.
    bool IsOnGround();
    // The spin that turns the body back upright, by its tilt and the kind's gain.
    void RightBody();
    // The current state's work on the ground.
    void RunStateBehaviour(float seconds);
    // The model turned to the vehicle's heading and the body held at the vehicle's velocity;
    // a body that does not stand upright, or an enemy out of play, is left to the physics.
    void StepHeading();
    // The model's children turned so that the visible model faces `target` radians from the
    // forward axis.
    void TurnModel(float target);
    void FacePlayer();
    // A pursuer that moved less than a unit in the last 0.75 s wanders instead.
    void CheckProgress(float seconds);
    void Wander(float seconds);
    void Pursue(float seconds);
    void Evade(float seconds);
    // The behaviour's force plus twice the obstacle avoidance, flattened, applied to the vehicle.
    void SteerWith(const SPVector3& force, const SPVector3& avoidance, float seconds);
    SPVector3 AvoidObstacles() const;
    // Clears or sets the hold flag of the body's physics description.
    void HoldBody(bool hold);

    // ---- death, vanishing and removal ----
    void BurstIntoGibs();
    // The body leaves the physics and the rays; `finish` lets the enemy list remove the enemy
    // and gives the body the kind that no rule draws, while a corpse keeps its own.
    void TakeOutOfPlay(bool finish);
    // "enemy_invisible" and the kind count, unless a death or a vanishing was reported already.
    void ReportVanishing();
    // Leaves play at once, unpaid: fallen out of the world or lost in the air.
    void Vanish();
    // Blown up by its own blow: dying and reported, unpaid, its kind counted one fewer once.
    void SelfDestruct();
    void StepDeathState();
    // A vanished enemy is finished; a corpse waits 4 s, then sinks for 10 s and is finished.
    void StepDead(float seconds);
    // The attack of the current animation at its report frame or (`second`) its second frame.
    void ResolveAttack(bool second);
};

// The body's part of leaving play: no longer held, gone from the physics and hit by no ray.
void TakeBodyOutOfPlay(CPGameObject& model);

// The largest of the object's three bounding half extents: the radius a vehicle gets from it.
float LargestExtent(const CPGameObject& object);
