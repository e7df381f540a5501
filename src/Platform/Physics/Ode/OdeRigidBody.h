// OdeRigidBody: a body the simulation moves, with its mass and principal moments, its line
// sensors and its controllers; of mass 0, one that never moves but stops what hits it. The moments stay in the body's frame; momentum and impulses are
// turned through the body's rotation.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Physics/Ode/OdeBodyParts.h"
#include "Platform/Physics/Ode/OdeSensor.h"

namespace Platform {

class OdeRigidBody : public RigidBody, private PhysicsController {
public:
    OdeRigidBody(dWorldID world, dSpaceID space, OdeBudget& budget, bool particle);
    // Gives its sensors and controllers back to the budget.
    ~OdeRigidBody() override;

    PhysicsGeometry* AddGeometry() override { return m_parts.AddGeometry(); }
    void UpdateBoundingInfo() override {}
    void SetCollisionID(int id) override { m_collisionId = id; }
    int CollisionID() const override { return m_collisionId; }
    void SetLinearDamping(float damping) override;
    void SetAngularDamping(float damping) override;
    void SetInertiaTensor(const SPVector3& moments) override;
    void SetMass(float mass) override;
    float Mass() const override { return m_mass; }
    void SetPos(const SPVector3& position) override { m_parts.SetPos(position); }
    SPVector3 GetPos() const override { return m_parts.GetPos(); }
    void SetRotation(const SPQuaternion& rotation) override { m_parts.SetRotation(rotation); }
    SPQuaternion GetRotationQ() const override;
    PhysicsTransform GetTransform() const override;
    SPVector3 GetVelocity() const override { return FromOde(dBodyGetLinearVel(m_parts.Body())); }
    void SetVelocity(const SPVector3& velocity) override;
    SPVector3 GetVelocityAtPoint(const SPVector3& offset) const override;
    SPVector3 GetAngularMomentum() const override;
    void SetAngularMomentum(const SPVector3& momentum) override;
    void ApplyImpulse(const SPVector3& impulse, const SPVector3& position) override;
    void SetActive(bool active) override { m_parts.SetActive(active); }
    bool IsActive() const override { return m_parts.IsActive(); }
    void SetUserData(void* data) override { m_parts.userData = data; }
    void* UserData() const override { return m_parts.userData; }
    PhysicsSensor* AddSensor() override;
    const std::vector<PhysicsSensor*>& Sensors() const override { return m_sensorList; }
    bool AddController(PhysicsControllerCallback callback, int period) override;

    bool IsParticle() const { return m_particle; }
    // Mass 0: it stands where it is put, whatever pushes, pulls or holds it.
    bool IsStatic() const { return m_static; }
    // Before a step: the sensors look at the world as the body stands now.
    void DetectWithSensors(dSpaceID space);
    // ODE damps by a fraction of the speed in every step: the rates per second are turned into
    // that fraction for the step's length (once for a run of equal steps).
    void DampFor(float step);
    // The controllers of step number `step`; their forces and torques act in this step.
    void RunControllers(long step, float length);

private:
    struct Controller {
        PhysicsControllerCallback callback;
        int period;
    };

    void SetControllerForce(const SPVector3& force) override { m_force = force; }
    void SetControllerTorque(const SPVector3& torque) override { m_torque = torque; }
    // The body's mass record; each read clears a fresh record first, so it is read once a call.
    dMass MassRecord() const;
    // The world inertia's inverse applied to a world vector.
    SPVector3 InverseInertiaTimes(const SPVector3& vector, const dMass& mass) const;
    void ApplyMass();

    OdeBodyParts m_parts;
    OdeBudget& m_budget;
    bool m_particle;
    int m_collisionId = 0;
    float m_mass = 0;
    bool m_static = false;  // set by a mass of 0; a body whose mass was never set moves
    SPVector3 m_moments;
    float m_linearDamping = 0;   // per second
    float m_angularDamping = 0;  // per second
    float m_dampedStep = 0;      // the step ODE's fractions were made for; 0 when they must be made again
    std::vector<std::unique_ptr<OdeSensor>> m_sensors;
    std::vector<PhysicsSensor*> m_sensorList;
    std::vector<Controller> m_controllers;
    SPVector3 m_force;
    SPVector3 m_torque;
};

}  // namespace Platform
