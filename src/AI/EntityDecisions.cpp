// The enemy's decision: how far the player's car is, whether it can be seen and whether a melee
// blow would reach it, and from that and the state it is in, the next state.
#include <algorithm>

#include "AI/Entity.h"
#include "Level/Level.h"

namespace {
// A car up to 1.2 times the reach away draws a melee enemy in.
constexpr float kReachFactor = 0.8333333f;
// A pursuer starts firing this far inside its firing distance.
constexpr float kFireMargin = 2.0f;

SPVector3 Flat(const SPVector3& v)
{
    return Vec3Normalize({v.x, v.y, 0.0f});
}
}  // namespace

// The ray starts at a fixed height and runs level, so a car standing higher or lower than the
// enemy does not tilt it. Think decides on a blow with this ray and ResolveAttack lands the blow
// with it, so a change here moves both.
SPRayQuery AI_Entity::MeleeRay(const SPVector3& from, const SPVector3& toward, float length) const
{
    SPRayQuery ray;
    ray.ignore = model;
    ray.origin = {from.x, from.y, kReachRayHeight};
    ray.direction = Flat(toward);
    ray.length = length;
    return ray;
}

float AI_Entity::MeleeReach() const
{
    // With two mounts the shorter one counts, since either may strike: offsets of 3 and 2 give a
    // reach of 2.
    float reach = kind.meleeAttack1.attackOffset.Length();
    if (kind.mountCount > 1)
        reach = std::min(reach, kind.meleeAttack2.attackOffset.Length());
    return reach;
}

// The order of the tests is their priority: a pursuer first gives up a lost car, then evades,
// strikes, and only then fires. Firing and melee do not test the lose distance themselves; that
// happens once they are back in pursuit.
std::uint32_t AI_Entity::ChooseState(std::uint32_t oldState, const SPDecisionFacts& facts, const SPEnemyKind& kind,
                                     bool& vanish, bool& resetTimer)
{
    vanish = false;
    resetTimer = false;
    const float r = facts.distance;
    const bool evades = !kind.isMelee && r < kind.evadeDistance;
    const bool strikes = kind.isMelee && facts.inReach;
    switch (oldState) {
    case kWander:
    case kEvasion:
        vanish = r > kind.loseDistance;
        return vanish ? kDeath : kPursuit;
    case kPursuit:
        if (r > kind.loseDistance) {
            vanish = true;
            return kDeath;
        }
        if (evades)
            return kEvasion;
        if (strikes)
            return kMelee;
        if (kind.canShoot && r + kFireMargin < kind.fireDistance && facts.sight) {
            resetTimer = true;
            return kFire;
        }
        return kPursuit;
    case kFire:
        if (evades)
            return kEvasion;
        if (strikes)
            return kMelee;
        // Holding fire is easier than starting it, which stops flicker at the edge: with a fire
        // distance of 20, firing starts below 18 and lasts up to 20.
        return r <= kind.fireDistance && facts.sight ? kFire : kPursuit;
    case kMelee:
        if (facts.inReach)
            return kMelee;
        // Neither distance nor sight is tested here; the next decision, made from the fire state,
        // does that.
        return kind.canShoot ? kFire : kPursuit;
    default:
        return oldState;
    }
}

void AI_Entity::Think()
{
    // Without life no decision is made, so nothing here can replace the death state.
    if (life <= 0.0f)
        return;
    if (!CurrentState()) {
        EnterState(kPursuit);
        return;
    }
    CPLevel* level = CPLevel::Instance;
    CPGameObject* car = level ? level->PlayerCar() : nullptr;
    if (!car || !model)
        return;

    const SPVector3 enemyAt = model->GetPosition();
    const SPVector3 toCar = car->GetPosition() - enemyAt;
    const SPVector3 direction = Vec3Normalize(toCar);
    SPDecisionFacts facts;
    facts.distance = toCar.Length();

    if (kind.isMelee) {
        SPRayQuery reach = MeleeRay(enemyAt, direction, 2.0f * facts.distance);
        car->CrossRay(reach);
        facts.inReach = reach.length * kReachFactor <= MeleeReach();
    }

    SPRayQuery sight;
    sight.ignore = model;
    sight.origin = enemyAt;
    sight.direction = direction;
    sight.length = facts.distance;
    // Seeing the car means that the car itself is what the ray hits; another owner in the way
    // blocks the sight.
    facts.sight = level->CrossRayWithPlayer(sight, true) && sight.hitOwner.Get() == car;

    const std::uint32_t oldState = CurrentState()->id;
    bool vanish = false;
    bool resetTimer = false;
    const std::uint32_t newState = ChooseState(oldState, facts, kind, vanish, resetTimer);
    // StepDeathState reads this flag to report a vanishing instead of playing a death animation.
    if (vanish)
        vanished = true;
    if (resetTimer)
        stateTimer = 0.0f;
    if (newState != oldState) {
        // StepHeading holds the body at the vehicle's speed, so the new state starts from rest.
        vehicle->SetSpeed(0.0f);
        stateSoundPlayed = false;
    }
    EnterState(newState);
}
