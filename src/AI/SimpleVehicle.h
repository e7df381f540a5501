// SimpleVehicle: the point-mass steering vehicle that moves an enemy, and the one that stands for
// the player's car. A local frame with mass, radius, speed, maximum force and maximum speed;
// Steer turns a steering force into a new velocity, position and heading over one time step.
//
// Rules:
// - Speed is 0 while the stored speed is 0 and the maximum speed otherwise; a moving vehicle's
//   forward axis holds velocity / maximum speed, so Velocity gives back the last step's velocity.
// - The mass and the radius stay positive, the maximum force and speed never go below 0: a
//   value that would break that is refused with a log line and the old one kept.
// - Steer never leaves the vehicle non-finite: a non-finite force or time step counts as none,
//   and a step whose velocity would not be finite keeps the old velocity.
#pragma once

#include "AI/LocalSpace.h"
#include "Core/ManagedObject.h"

class CPGameObject;

class SimpleVehicle : public CPLocalSpace, public CPManagedObject {
public:
    MANAGED_CLASS(SimpleVehicle, "SimpleVehicle")

    // The reset frame, no wander, mass 1, speed 0, radius 0.5, maximum force 0.1, maximum speed 1
    // and no smoothed acceleration.
    SimpleVehicle() { ResetVehicle(); }
    // Puts the vehicle back into its constructed state.
    void ResetVehicle();

    virtual float Mass() const { return m_mass; }
    virtual float SetMass(float value);
    virtual float Radius() const { return m_radius; }
    virtual float SetRadius(float value);
    // Speed x forward.
    virtual SPVector3 Velocity() const { return Forward() * Speed(); }
    virtual float Speed() const { return m_storedSpeed == 0.0f ? 0.0f : m_maxSpeed; }
    virtual float SetSpeed(float value) { return m_storedSpeed = value; }
    // Origin + velocity x seconds.
    virtual SPVector3 PredictPosition(float seconds) const { return Position() + Velocity() * seconds; }
    virtual float MaxForce() const { return m_maxForce; }
    virtual float SetMaxForce(float value);
    virtual float MaxSpeed() const { return m_maxSpeed; }
    virtual float SetMaxSpeed(float value);
    // A moving vehicle's axes rebuilt along velocity / speed; a stopped one keeps them.
    virtual void AlignToVelocity(const SPVector3& newVelocity, float seconds);
    // Below a fifth of the maximum speed the force is bent toward the forward axis, its length
    // kept; a stopped vehicle's force is turned onto it.
    virtual SPVector3 LimitLowSpeedTurn(const SPVector3& force, float seconds) const;

    // Applies the force for `seconds`: limited and truncated to the maximum force, blended into the
    // smoothed acceleration at a rate of 9 x seconds held within [0.15, 0.4], added to the velocity,
    // which is cut to the maximum speed, moves the origin and turns the axes.
    void Steer(const SPVector3& force, float seconds);

    // ---- steering forces of the enemies ----
    // (target - origin) - velocity.
    SPVector3 SteerForSeek(const SPVector3& target) const;
    // (origin - target) - velocity.
    SPVector3 SteerForFlee(const SPVector3& target) const;
    // Seeks where the quarry will be after the travel time, scaled by where the quarry lies and
    // how it heads, at most `maxTime`.
    SPVector3 SteerForPursuit(const SimpleVehicle& quarry, float maxTime) const;
    // The force that steers round the nearest object with collision within the look-ahead of
    // speed x `minTime` of the point above the origin at `height`; zero when none is hit. An
    // obstacle between the vehicle and the player (at `playerAt`) is passed sideways, any other
    // is left along its face. The vehicle's own object, the player's car and the ground ("land")
    // are never obstacles.
    SPVector3 AvoidObstacles(float minTime, float height, const CPPtr<CPGameObject>& own,
                             const SPVector3& playerAt) const;

    float wanderSide = 0.0f;  // kept in [-1, 1] by the wander behaviour
    float wanderUp = 0.0f;
    SPVector3 SmoothedAcceleration() const { return m_smoothedAcceleration; }

protected:
    ~SimpleVehicle() override = default;

private:
    float m_mass = 1.0f;
    float m_radius = 0.5f;
    float m_storedSpeed = 0.0f;
    float m_maxForce = 0.1f;
    float m_maxSpeed = 1.0f;
    SPVector3 m_smoothedAcceleration;
};

// Whether all three components are finite numbers.
bool IsFinite(const SPVector3& v);

// The seconds to cover `distance` at `speed`: without speed, endless, or 1.0 when there is no
// distance either.
float PredictionTime(float distance, float speed);
