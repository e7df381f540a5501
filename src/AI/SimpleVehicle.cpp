#include "AI/SimpleVehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Core/Log.h"
#include "Level/Level.h"
#include "Scene/RayQuery.h"

namespace {
constexpr float kLowSpeedFraction = 0.2f;
constexpr float kBlendPerSecond = 9.0f;
constexpr float kSlowestBlend = 0.15f;
constexpr float kFastestBlend = 0.4f;

// The value when it is finite and at least `lowest` (above it when `strict`); otherwise the old
// one, with a log line naming the field.
float Checked(const char* field, float value, float old, float lowest, bool strict)
{
    const bool fits = std::isfinite(value) && (strict ? value > lowest : value >= lowest);
    if (fits)
        return value;
    CPLog::Print(CPLog::Instance(), CPLog::kError, "SimpleVehicle: %s %f refused, %f kept\n", field,
                 static_cast<double>(value), static_cast<double>(old));
    return old;
}

// Pursuit's time factor by where the quarry lies (row: behind, aside, ahead) and how its heading
// compares (column: opposite, across, the same way).
constexpr float kPursuitTimeFactor[3][3] = {{2.0f, 2.0f, 0.5f}, {4.0f, 0.8f, 1.0f}, {0.85f, 1.8f, 4.0f}};
constexpr float kCosineOf45Degrees = 0.707f;

// 0, 1 or 2 for below, within and above the interval (-0.707, 0.707).
int IntervalIndex(float x)
{
    if (x < -kCosineOf45Degrees)
        return 0;
    return x > kCosineOf45Degrees ? 2 : 1;
}

SPVector3 NormalizedOrAsIs(const SPVector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : v;
}

SPVector3 CutToLength(const SPVector3& v, float length)
{
    const float squared = v.Dot(v);
    if (squared > length * length)
        return v * (length / std::sqrt(squared));
    return v;
}
}  // namespace

bool IsFinite(const SPVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void SimpleVehicle::ResetVehicle()
{
    Reset();
    wanderSide = 0.0f;
    wanderUp = 0.0f;
    SetMass(1.0f);
    SetSpeed(0.0f);
    SetRadius(0.5f);
    SetMaxForce(0.1f);
    SetMaxSpeed(1.0f);
    m_smoothedAcceleration = SPVector3::Zero;
}

float SimpleVehicle::SetMass(float value) { return m_mass = Checked("mass", value, m_mass, 0.0f, true); }

float SimpleVehicle::SetRadius(float value) { return m_radius = Checked("radius", value, m_radius, 0.0f, true); }

float SimpleVehicle::SetMaxForce(float value)
{
    return m_maxForce = Checked("maximum force", value, m_maxForce, 0.0f, false);
}

float SimpleVehicle::SetMaxSpeed(float value)
{
    return m_maxSpeed = Checked("maximum speed", value, m_maxSpeed, 0.0f, false);
}

void SimpleVehicle::AlignToVelocity(const SPVector3& newVelocity, float)
{
    const float speed = Speed();
    if (speed > 0.0f)
        RebuildBasisUnit(newVelocity / speed);
}

SPVector3 SimpleVehicle::LimitLowSpeedTurn(const SPVector3& force, float) const
{
    const float lowSpeed = kLowSpeedFraction * MaxSpeed();
    // A vehicle that may not move at all has no low speed to measure against: its force stays.
    if (lowSpeed <= 0.0f || Speed() > lowSpeed || force == SPVector3::Zero)
        return force;
    const float fraction = Speed() / lowSpeed;
    const float cosine = 1.0f - 2.0f * std::pow(fraction, 20.0f);
    return SPVector3::LimitDeviation(true, force, cosine, Forward());
}

void SimpleVehicle::Steer(const SPVector3& force, float seconds)
{
    const float dt = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    SPVector3 limited = LimitLowSpeedTurn(IsFinite(force) ? force : SPVector3::Zero, dt);
    if (!IsFinite(limited))
        limited = SPVector3::Zero;
    const SPVector3 acceleration = CutToLength(limited, MaxForce()) / Mass();
    const SPVector3 velocity = Velocity();
    const float rate = std::clamp(dt * kBlendPerSecond, kSlowestBlend, kFastestBlend);
    m_smoothedAcceleration = SPVector3::Interpolate(rate, m_smoothedAcceleration, acceleration);
    SPVector3 newVelocity = CutToLength(velocity + m_smoothedAcceleration * dt, MaxSpeed());
    if (!IsFinite(newVelocity) || !IsFinite(m_smoothedAcceleration)) {
        m_smoothedAcceleration = SPVector3::Zero;
        newVelocity = IsFinite(velocity) ? velocity : SPVector3::Zero;
    }
    SetSpeed(newVelocity.Length());
    const SPVector3 position = Position() + newVelocity * dt;
    SetPosition(position.x, position.y, position.z);
    AlignToVelocity(newVelocity, dt);
}

float PredictionTime(float distance, float speed)
{
    if (speed > 0.0f)
        return distance / speed;
    return distance > 0.0f ? std::numeric_limits<float>::infinity() : 1.0f;
}

SPVector3 SimpleVehicle::SteerForSeek(const SPVector3& target) const { return target - Position() - Velocity(); }

SPVector3 SimpleVehicle::SteerForFlee(const SPVector3& target) const { return Position() - target - Velocity(); }

SPVector3 SimpleVehicle::SteerForPursuit(const SimpleVehicle& quarry, float maxTime) const
{
    const SPVector3 offset = quarry.Position() - Position();
    const float distance = offset.Length();
    const SPVector3 unit = distance > 0.0f ? offset / distance : offset;
    const float forwardness = Forward().Dot(unit);
    const float parallelness = Forward().Dot(quarry.Forward());
    const float factor = kPursuitTimeFactor[IntervalIndex(forwardness)][IntervalIndex(parallelness)];
    const float time = std::min(PredictionTime(distance, Speed()) * factor, maxTime);
    return SteerForSeek(quarry.PredictPosition(time));
}

namespace {
// One candidate of the obstacle avoidance and where the look-ahead ray meets it.
struct SPObstacle {
    CPPtr<CPGameObject> object;
    bool hit = false;
    float distance = 0.0f;
    SPVector3 normal;
};

bool IsObstacle(const CPGameObject& object, const CPGameObject* own, const CPGameObject* car)
{
    return &object != own && &object != car && object.HasCollision() && !IsGroundTile(object);
}

// How far the point is from the box; no ray from it meets anything in the box nearer.
float DistanceToBox(const SPAabb& box, const SPVector3& point)
{
    const SPVector3 outside{std::max({box.minimum.x - point.x, 0.0f, point.x - box.maximum.x}),
                            std::max({box.minimum.y - point.y, 0.0f, point.y - box.maximum.y}),
                            std::max({box.minimum.z - point.z, 0.0f, point.z - box.maximum.z})};
    return outside.Length();
}

// Of the objects touching the look-ahead sphere, the one the ray toward it meets nearest; one
// without a hit only while none is hit.
SPObstacle NearestObstacle(CPLevel& level, const SPVector3& centre, float lookAhead, const CPGameObject* own)
{
    // One list for every enemy's query: the steps allocate nothing once it has grown.
    static std::vector<CPPtr<CPGameObject>> candidates;
    candidates.clear();
    level.QuerySphere(centre, lookAhead, candidates);
    CPGameObject* car = level.PlayerCar();
    CPGameObject* best = nullptr;
    bool bestHit = false;
    float bestDistance = 0.0f;
    SPVector3 bestNormal;
    for (const CPPtr<CPGameObject>& candidate : candidates) {
        if (!IsObstacle(*candidate, own, car))
            continue;
        const SPVector3 toObject = candidate->GetPosition() - centre;
        bool hit = false;
        SPRayQuery ray;
        // A candidate whose box lies no nearer than the best hit cannot be hit nearer: its ray is spared.
        if (toObject.Length() < lookAhead &&
            !(bestHit && DistanceToBox(candidate->CollisionBox(), centre) >= bestDistance)) {
            ray.ignore = car;
            ray.origin = centre;
            ray.direction = NormalizedOrAsIs(toObject);
            ray.length = lookAhead;
            hit = candidate->CrossRay(ray) && ray.length > 0.0f;
        }
        if (!best || !bestHit || (hit && ray.length < bestDistance)) {
            best = candidate.Get();
            bestHit = hit;
            bestDistance = hit ? ray.length : 0.0f;
            bestNormal = hit ? SPVector3{ray.hitPlane.a, ray.hitPlane.b, ray.hitPlane.c} : SPVector3::Zero;
        }
    }
    SPObstacle nearest{best, bestHit, bestDistance, bestNormal};
    candidates.clear();
    return nearest;
}
}  // namespace

SPVector3 SimpleVehicle::AvoidObstacles(float minTime, float height, const CPPtr<CPGameObject>& own,
                                        const SPVector3& playerAt) const
{
    CPLevel* level = CPLevel::Instance;
    if (!level)
        return SPVector3::Zero;
    const float lookAhead = Speed() * minTime;
    const SPVector3 from = Position();
    const SPObstacle obstacle = NearestObstacle(*level, {from.x, from.y, height}, lookAhead, own.Get());
    if (!obstacle.hit || !(obstacle.distance < lookAhead))
        return SPVector3::Zero;

    const SPVector3 toPlayer = playerAt - from;
    SPRayQuery sight;
    sight.ignore = own;
    sight.origin = from;
    sight.direction = NormalizedOrAsIs(toPlayer);
    sight.length = toPlayer.Length();
    const float strength = MaxForce() + Radius();
    const SPVector3 obstacleAt = obstacle.object->GetPosition();
    if (level->CrossRayWithPlayer(sight, true) && sight.hitOwner == obstacle.object) {
        // The obstacle stands between the vehicle and the player: pass it sideways.
        const SPVector3& n = sight.direction;
        const SPVector3 w = obstacleAt - from;
        return NormalizedOrAsIs(-(w - n * w.Dot(n))) * strength;
    }
    SPVector3 away = NormalizedOrAsIs(from - obstacleAt) + obstacle.normal;
    away.z = 0.0f;
    return NormalizedOrAsIs(away) * strength;
}
