// The enemy's work in each of its steps: it follows its body, tests whether the body stands on
// something, keeps it upright, runs the current state's behaviour and turns the visible model to
// the vehicle's heading while the body is held at the vehicle's velocity. Out of play, fallen out
// of the world, lost in the air or dying, it hands over to its death rules.
#include <algorithm>
#include <cmath>

#include "AI/Entity.h"
#include "AI/Task.h"
#include "Core/Random.h"
#include "Core/Utilities.h"
#include "Level/Level.h"
#include "Vehicles/Physics.h"

namespace {
// Below 15 degrees of tilt the body is righted while it stands.
constexpr float kRightingTilt = 0.2617994f;
// The ground ray reaches this far below the body's height.
constexpr float kGroundReach = 0.5f;
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kUprightGainScale = 0.002f;
// A body whose down axis points lower than this stands upright enough to be steered.
constexpr float kUprightDownZ = -0.98f;
// Seconds of travel within which obstacles are avoided, and the weight of their force.
constexpr float kAvoidanceTime = 3.0f;
constexpr float kAvoidanceWeight = 2.0f;
// How far the wander values drift per second.
constexpr float kWanderRate = 12.0f;
// A pursuer is checked for progress this often and is stuck when it moved less than this.
constexpr float kProgressInterval = 0.75f;
constexpr float kLeastProgress = 1.0f;
// The longest look into the player's future in evasion and predictive pursuit.
constexpr float kLongestPrediction = 1.0f;

SPVector3 FlatUnit(const SPVector3& v) { return Vec3Normalize({v.x, v.y, 0.0f}); }

SPVector3 Rotated(const SPVector3& v, const SPQuaternion& rotation)
{
    return Vec3TransformNormal(v, MatrixRotationQuaternion(rotation));
}

// A wander value drifted by a random amount of at most `step` either way, kept in [-1, 1].
float Drifted(float value, float step)
{
    return std::clamp(value + (2.0f * GameRandUnit() - 1.0f) * step, -1.0f, 1.0f);
}

const SimpleVehicle* PlayerVehicle()
{
    return AI_Task::Instance ? AI_Task::Instance->PlayerVehicle().Get() : nullptr;
}
}  // namespace

void AI_Entity::Update(float seconds)
{
    if (!model || !vehicle)
        return;
    if (dead) {
        StepDead(seconds);
        return;
    }
    if (model->GetPosition().z < 0.0f) {
        Vanish();
        return;
    }
    const SPVector3 now = model->GetPosition();
    distanceMoved += (position - now).Length();
    previousPosition = position;
    position = now;
    vehicle->origin = position;

    if (IsOnGround() && !falling) {
        HoldBody(true);
        RunStateBehaviour(seconds);
        StepHeading();
        return;
    }
    if (model->GetPosition().z < 2.0f * kind.height)
        HoldBody(false);
    RightBody();
    const CPGameObject* car = CPLevel::Instance ? CPLevel::Instance->PlayerCar() : nullptr;
    if (car && (car->GetPosition() - model->GetPosition()).Length() > kind.loseDistance && !reportedInvisible &&
        !reportedDeath)
        Vanish();
}

void AI_Entity::HoldBody(bool hold)
{
    if (CPPhysicData* physics = PhysicDataOf(*model))
        physics->SetHold(hold);
}

bool AI_Entity::IsOnGround()
{
    downAxis = Vec3Normalize(Rotated({0.0f, 0.0f, -1.0f}, model->GetRotation()));
    const float upright = -downAxis.z;
    tilt = std::abs(upright) < 0.0001f ? 0.0f : SafeAcos(upright);
    if (!falling && std::abs(tilt) < kRightingTilt)
        RightBody();
    CPLevel* level = CPLevel::Instance;
    if (!level)
        return false;
    SPRayQuery ground;
    ground.ignore = level->PlayerCar();
    ground.origin = vehicle->origin;
    ground.direction = downAxis;
    ground.length = kind.height + kGroundReach;
    return level->CrossRayWithPlayer(ground, true);
}

void AI_Entity::RightBody()
{
    const float gain = tilt * kDegreesPerRadian * (kind.uprightGain * kUprightGainScale);
    const SPVector3 top = Rotated({0.0f, 0.0f, kind.height}, model->GetRotation());
    if (CPPhysicData* physics = PhysicDataOf(*model); physics && physics->RigidBody())
        physics->RigidBody()->SetAngularMomentum({top.y * gain, -top.x * gain, 0.0f});
    falling = false;
}

void AI_Entity::RunStateBehaviour(float seconds)
{
    if (!CurrentState())
        return;
    switch (CurrentState()->id) {
    case kWander:
        Wander(seconds);
        PlayAnimation("run", false, false, -1, -1);
        SetStateSound("run");
        break;
    case kPursuit:
        PlayAnimation("run", false, false, -1, -1);
        SetStateSound("run");
        Pursue(seconds);
        CheckProgress(seconds);
        break;
    case kFire:
        FacePlayer();
        PlayFireAnimation();
        break;
    case kMelee:
        FacePlayer();
        PlayMeleeAnimation();
        break;
    case kDeath:
        StepDeathState();
        break;
    case kEvasion:
        Evade(seconds);
        PlayAnimation("run", false, false, -1, -1);
        SetStateSound("run");
        break;
    default:
        break;
    }
}

void AI_Entity::StepHeading()
{
    const SPVector3 heading = FlatUnit(vehicle->Forward());
    const float target = SignedFlatAngle(forwardAxis, heading);
    if (downAxis.z < kUprightDownZ && !dead) {
        TurnModel(target);
        if (CPPhysicData* physics = PhysicDataOf(*model); physics && physics->RigidBody())
            physics->SetHoldVelocity(heading * vehicle->Speed());
    } else {
        HoldBody(false);
    }
}

void AI_Entity::TurnModel(float target)
{
    const SPVector3 facing = FlatUnit(Rotated(forwardAxis, model->GetRotation()));
    const float current = SignedFlatAngle(forwardAxis, facing);
    const SPQuaternion turn = QuaternionRotationYawPitchRoll(0.0f, 0.0f, target - current);
    for (const CPPtr<CPGameObject>& child : model->Children()) {
        child->SetRotation(turn);
        child->UpdateTransform();
    }
}

void AI_Entity::FacePlayer()
{
    const SimpleVehicle* player = PlayerVehicle();
    if (!player)
        return;
    const SPVector3 direction = Vec3Normalize(player->Position() - vehicle->Position());
    if (direction == SPVector3::Zero)
        return;
    vehicle->SetForward(direction.x, direction.y, direction.z);
}

void AI_Entity::CheckProgress(float seconds)
{
    stateTimer += seconds;
    if (stateTimer <= kProgressInterval)
        return;
    if (distanceMoved < kLeastProgress) {
        EnterState(kWander);
        stateSoundPlayed = false;
    }
    stateTimer = 0.0f;
    distanceMoved = 0.0f;
}

SPVector3 AI_Entity::AvoidObstacles() const
{
    const SimpleVehicle* player = PlayerVehicle();
    const SPVector3 playerAt = player ? player->Position() : vehicle->Position();
    return vehicle->AvoidObstacles(kAvoidanceTime, kind.height, model, playerAt);
}

void AI_Entity::SteerWith(const SPVector3& force, const SPVector3& avoidance, float seconds)
{
    vehicle->Steer({force.x + kAvoidanceWeight * avoidance.x, force.y + kAvoidanceWeight * avoidance.y, 0.0f},
                   seconds);
}

void AI_Entity::Wander(float seconds)
{
    const SPVector3 avoidance = AvoidObstacles();
    const float step = kWanderRate * seconds;
    vehicle->wanderSide = Drifted(vehicle->wanderSide, step);
    vehicle->wanderUp = Drifted(vehicle->wanderUp, step);
    SteerWith(vehicle->Side() * vehicle->wanderSide + vehicle->Up() * vehicle->wanderUp, avoidance, seconds);
}

void AI_Entity::Pursue(float seconds)
{
    const SimpleVehicle* quarry = PlayerVehicle();
    if (!quarry)
        return;
    const SPVector3 avoidance = AvoidObstacles();
    // Without prediction the pursuit looks no time ahead: it seeks where the player is.
    const float lookAhead = predictivePursuit != 0.0f ? kLongestPrediction : 0.0f;
    SteerWith(vehicle->SteerForPursuit(*quarry, lookAhead), avoidance, seconds);
}

void AI_Entity::Evade(float seconds)
{
    const SimpleVehicle* menace = PlayerVehicle();
    if (!menace)
        return;
    const SPVector3 avoidance = AvoidObstacles();
    const float distance = (menace->Position() - vehicle->Position()).Length();
    const float time = std::min(PredictionTime(distance, menace->Speed()), kLongestPrediction);
    SteerWith(vehicle->SteerForFlee(menace->PredictPosition(time)), avoidance, seconds);
}
