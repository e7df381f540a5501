// CPCar: the player's car body driven as a four-wheeled vehicle. The wheels are not bodies: each
// is a downward line sensor on the car's rigid body, and one controller per physics step turns
// the four sensors into a single force and torque (a spring and a damper per wheel, sideways
// grip, engine force from the driving inputs, rolling losses). The same step lays skid marks and
// dust behind the wheels, measures the car's speed and turns and lifts the wheel meshes. A car
// that stays off its wheels (on its side or its roof, whatever holds it there) is righted by the
// same controller: lifted by most of its weight and rolled back toward upright.
//
// The world is z-up; the car model looks along its local -y axis, +x is its right and +z its up.
// Wheels are indexed 0 "fr", 1 "lf", 2 "rr", 3 "lr"; sensors beyond the first four (added by
// someone else) take no part.
#pragma once

#include <array>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"
#include "Platform/Physics.h"

class CPGameObject;

class CPCar : public CPManagedObject {
public:
    MANAGED_CLASS(CPCar, "CPCar")

    static constexpr int kWheels = 4;
    static constexpr const char* kWheelNames[kWheels] = {"fr", "lf", "rr", "lr"};
    static constexpr float kSensorHeight = 0.2f;
    static constexpr float kSensorReach = 1.5f;
    static constexpr float kMarkSpacing = 0.3f;
    // The least upward share of the normal of what a wheel stands on: a steeper face, a wall or
    // a crate's side, gives a wheel no hold, so a car thrown against one falls off it.
    static constexpr float kSteepestGround = 0.5f;

    // The car object is not held: it holds this car.
    explicit CPCar(CPGameObject& car);

    // Once: a line sensor per wheel node under the car body, the controller, and the body's mass,
    // damping and place. False when the object has no rigid body or the world refuses a sensor
    // or the controller; the car then does not drive.
    bool SetupWheels();
    void ControllerCallback(Platform::PhysicsController& controller, float step);

    // Non-finite inputs are refused: the last good ones stay.
    void SetInputs(float throttle, float steering);
    float Throttle() const { return m_throttle; }
    float Steering() const { return m_steering; }
    // The length of the body's velocity, measured every step.
    float Speed() const { return m_speed; }

    const SPVector3& SensorStart(int wheel) const { return m_sensorStart[wheel]; }
    float WheelHeight(int wheel) const { return m_wheelHeight[wheel]; }
    float Spin(int wheel) const { return m_spin[wheel]; }
    bool Airborne(int wheel) const { return m_airborne[wheel] != 0; }
    // Whether the controller is rolling the car back onto its wheels.
    bool Righting() const { return m_righting; }

private:
    struct SPWheelForces {
        SPVector3 force;
        SPVector3 torque;
        float driveSum = 0.0f;
    };

    void ApplyWheel(int wheel, const Platform::PhysicsSensor& sensor, const Platform::RigidBody& body,
                    const Platform::PhysicsTransform& frame, float step, SPWheelForces& sum);
    SPVector3 Grip(int wheel, const SPVector3& tangential, const SPVector3& normal,
                   const Platform::PhysicsTransform& frame, float stopping) const;
    float RollingLoss(float forwardSpeed) const;
    void LaySkidMarks(int wheel, const SPVector3& contact);
    float DriveFactor(float forwardSpeed) const;
    void ThrowDust(float step, float driveSum);
    void PlaceWheelMeshes(float step);
    bool KeepRighting(const SPVector3& velocity, const Platform::PhysicsTransform& frame, float step);
    void Right(const Platform::RigidBody& body, const Platform::PhysicsTransform& frame, SPWheelForces& sum) const;

    CPGameObject* m_car;         // no reference: the car holds this object
    std::array<float, kWheels> m_dustTimers{};
    std::array<SPVector3, kWheels> m_lastMark{};
    std::array<unsigned char, kWheels> m_airborne{1, 1, 1, 1};
    std::array<float, kWheels> m_spin{};
    std::array<SPVector3, kWheels> m_sensorStart{};
    float m_throttle = 0.0f;
    float m_steering = 0.0f;
    SPVector3 m_steerDirection;
    std::array<float, kWheels> m_wheelHeight{};
    float m_speed = 0.0f;
    std::array<bool, kWheels> m_touching{};
    std::array<SPVector3, kWheels> m_contact{};
    float m_stuckSeconds = 0.0f;     // off its wheels and still, since its wheels last held
    float m_rightingSeconds = 0.0f;  // of the righting under way
    bool m_righting = false;
};

// The object's physics car, or null.
CPCar* CarOf(const CPGameObject& object);
