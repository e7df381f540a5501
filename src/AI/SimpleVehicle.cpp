#include "AI/SimpleVehicle.h"

#include <algorithm>
#include <cmath>

#include "Core/Log.h"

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
