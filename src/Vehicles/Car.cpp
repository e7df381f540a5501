#include "Vehicles/Car.h"

#include <cmath>

#include "Scene/GameObject.h"
#include "Vehicles/Physics.h"

float CPCar::Speed() const
{
    const CPPhysicData* data = PhysicDataOf(*m_car);
    return data && data->RigidBody() ? Vec3Length(data->RigidBody()->GetVelocity()) : 0.0f;
}

CPCar* CarOf(const CPGameObject& object) { return dynamic_cast<CPCar*>(object.GetCar().Get()); }

void CPPhysics::CreateCar(CPGameObject& car) { car.SetCar(MakeManaged<CPCar>(car)); }

void CPPhysics::SetCarParams(CPGameObject& car, float throttle, float steering)
{
    CPCar* physicsCar = CarOf(car);
    if (physicsCar && std::isfinite(throttle) && std::isfinite(steering))
        physicsCar->SetInputs(throttle, steering);
}
