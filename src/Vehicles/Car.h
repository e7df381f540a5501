// CPCar: the physics car of the player's car object. Until the wheels are built it only keeps the
// driving inputs and reads its speed from the body.
#pragma once

#include "Core/ManagedObject.h"

class CPGameObject;

class CPCar : public CPManagedObject {
public:
    MANAGED_CLASS(CPCar, "CPCar")

    explicit CPCar(CPGameObject& car) : m_car(&car) {}

    void SetInputs(float throttle, float steering)
    {
        m_throttle = throttle;
        m_steering = steering;
    }
    float Throttle() const { return m_throttle; }
    float Steering() const { return m_steering; }
    // The length of the body's velocity; 0 without a body.
    float Speed() const;

private:
    CPGameObject* m_car;  // no reference: the car holds this
    float m_throttle = 0.0f;
    float m_steering = 0.0f;
};

// The object's physics car, or null.
CPCar* CarOf(const CPGameObject& object);
