#include "Platform/Physics/Ode/OdeRigidBody.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {
// A body whose mass was never set keeps a unit mass with the moments of a unit sphere.
constexpr float kDefaultMoment = 0.4f;
// A body's moments lie between those of its mass at these radii of gyration, beyond those of the
// least and of the largest shape. With the mass bounded, neither they nor the sphere's moments
// can underflow or overflow a float.
constexpr float kLeastGyration = kPhysicsMinSize * 0.1f;
constexpr float kMostGyration = kPhysicsMaxSize;

SPVector3 Rotate(const dReal* r, const SPVector3& v)
{
    return {static_cast<float>(r[0] * v.x + r[1] * v.y + r[2] * v.z),
            static_cast<float>(r[4] * v.x + r[5] * v.y + r[6] * v.z),
            static_cast<float>(r[8] * v.x + r[9] * v.y + r[10] * v.z)};
}

SPVector3 RotateBack(const dReal* r, const SPVector3& v)
{
    return {static_cast<float>(r[0] * v.x + r[4] * v.y + r[8] * v.z),
            static_cast<float>(r[1] * v.x + r[5] * v.y + r[9] * v.z),
            static_cast<float>(r[2] * v.x + r[6] * v.y + r[10] * v.z)};
}

float Positive(float value) { return value > 0.0f && std::isfinite(value) ? value : 0.0f; }

// The mass ODE is given for a body that moves: a unit mass for a negative or invalid one.
float KeptMass(float mass)
{
    return mass > 0.0f && std::isfinite(mass) ? std::clamp(mass, kPhysicsMinMass, kPhysicsMaxMass) : 1.0f;
}
}  // namespace

OdeRigidBody::OdeRigidBody(dWorldID world, dSpaceID space, OdeBudget& budget, bool particle)
    : m_parts(world, space, budget, particle ? kOdeParticle : kOdeRigid, this), m_budget(budget), m_particle(particle)
{
}

OdeRigidBody::~OdeRigidBody()
{
    m_budget.GiveBack(0, static_cast<int>(m_sensors.size()), static_cast<int>(m_controllers.size()));
}

void OdeRigidBody::SetLinearDamping(float damping)
{
    m_linearDamping = Positive(damping);
    m_dampedStep = 0;
}

void OdeRigidBody::SetAngularDamping(float damping)
{
    m_angularDamping = Positive(damping);
    m_dampedStep = 0;
}

void OdeRigidBody::DampFor(float step)
{
    if (step == m_dampedStep)
        return;
    m_dampedStep = step;
    const dBodyID body = m_parts.Body();
    dBodySetLinearDamping(body, -std::expm1(-static_cast<double>(m_linearDamping) * step));
    dBodySetAngularDamping(body, -std::expm1(-static_cast<double>(m_angularDamping) * step));
    // ODE leaves slow bodies undamped by default; the kit damps every speed.
    dBodySetLinearDampingThreshold(body, 0);
    dBodySetAngularDampingThreshold(body, 0);
}

void OdeRigidBody::SetInertiaTensor(const SPVector3& moments)
{
    m_moments = {Positive(moments.x), Positive(moments.y), Positive(moments.z)};
    ApplyMass();
}

void OdeRigidBody::SetMass(float mass)
{
    m_mass = mass;
    m_static = mass == 0.0f;
    ApplyMass();
}

// A mass of 0 is scenery that never moves: an ODE kinematic body standing still, which stops what
// runs into it. ODE needs a positive mass and moments otherwise: a body of a negative or invalid
// mass keeps a unit mass, one beyond the bounds gets the bound, and a body without moments gets
// those of a sphere of its mass.
void OdeRigidBody::ApplyMass()
{
    const dBodyID body = m_parts.Body();
    if (IsStatic()) {
        dBodySetKinematic(body);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        return;
    }
    const float kept = KeptMass(m_mass);
    const bool given = m_moments.x > 0 && m_moments.y > 0 && m_moments.z > 0;
    const float least = kept * kLeastGyration * kLeastGyration, most = kept * kMostGyration * kMostGyration;
    const auto moment = [&](float value) { return given ? std::clamp(value, least, most) : kDefaultMoment * kept; };
    dMass mass;
    dMassSetParameters(&mass, kept, 0, 0, 0, moment(m_moments.x), moment(m_moments.y), moment(m_moments.z), 0, 0, 0);
    dBodySetMass(body, &mass);  // a body that stood still moves again, from now
    m_parts.Wake();
}

SPQuaternion OdeRigidBody::GetRotationQ() const { return FromOdeQuaternion(dBodyGetQuaternion(m_parts.Body())); }

PhysicsTransform OdeRigidBody::GetTransform() const
{
    const dReal* r = dBodyGetRotation(m_parts.Body());
    PhysicsTransform transform;
    transform.axisX = {static_cast<float>(r[0]), static_cast<float>(r[4]), static_cast<float>(r[8])};
    transform.axisY = {static_cast<float>(r[1]), static_cast<float>(r[5]), static_cast<float>(r[9])};
    transform.axisZ = {static_cast<float>(r[2]), static_cast<float>(r[6]), static_cast<float>(r[10])};
    transform.position = GetPos();
    return transform;
}

void OdeRigidBody::SetVelocity(const SPVector3& velocity)
{
    if (IsStatic())
        return;
    dBodySetLinearVel(m_parts.Body(), velocity.x, velocity.y, velocity.z);
    m_parts.Wake();
}

SPVector3 OdeRigidBody::GetVelocityAtPoint(const SPVector3& offset) const
{
    const SPVector3 linear = GetVelocity();
    const SPVector3 angular = FromOde(dBodyGetAngularVel(m_parts.Body()));
    return linear + Vec3Cross(angular, offset);
}

dMass OdeRigidBody::MassRecord() const
{
    dMass mass;
    dBodyGetMass(m_parts.Body(), &mass);
    return mass;
}

SPVector3 OdeRigidBody::InverseInertiaTimes(const SPVector3& vector, const dMass& mass) const
{
    const dReal* r = dBodyGetRotation(m_parts.Body());
    const SPVector3 local = RotateBack(r, vector);
    const SPVector3 scaled{static_cast<float>(local.x / mass.I[0]), static_cast<float>(local.y / mass.I[5]),
                           static_cast<float>(local.z / mass.I[10])};
    return Rotate(r, scaled);
}

SPVector3 OdeRigidBody::GetAngularMomentum() const
{
    dMass mass;
    dBodyGetMass(m_parts.Body(), &mass);
    const dReal* r = dBodyGetRotation(m_parts.Body());
    const SPVector3 local = RotateBack(r, FromOde(dBodyGetAngularVel(m_parts.Body())));
    const SPVector3 scaled{static_cast<float>(local.x * mass.I[0]), static_cast<float>(local.y * mass.I[5]),
                           static_cast<float>(local.z * mass.I[10])};
    return Rotate(r, scaled);
}

void OdeRigidBody::SetAngularMomentum(const SPVector3& momentum)
{
    if (IsStatic())
        return;
    const SPVector3 angular = InverseInertiaTimes(momentum, MassRecord());
    dBodySetAngularVel(m_parts.Body(), angular.x, angular.y, angular.z);
    m_parts.Wake();
}

void OdeRigidBody::ApplyImpulse(const SPVector3& impulse, const SPVector3& position)
{
    if (IsStatic())
        return;
    const dMass mass = MassRecord();
    const SPVector3 linear = GetVelocity() + impulse / static_cast<float>(mass.mass);
    SetVelocity(linear);
    const SPVector3 angular = FromOde(dBodyGetAngularVel(m_parts.Body())) +
                              InverseInertiaTimes(Vec3Cross(position - GetPos(), impulse), mass);
    dBodySetAngularVel(m_parts.Body(), angular.x, angular.y, angular.z);
    m_parts.Wake();
}

PhysicsSensor* OdeRigidBody::AddSensor()
{
    if (!m_budget.TakeSensor())
        return nullptr;
    m_sensors.push_back(std::make_unique<OdeSensor>(m_parts.Body()));
    m_sensorList.push_back(m_sensors.back().get());
    return m_sensorList.back();
}

bool OdeRigidBody::AddController(PhysicsControllerCallback callback, int period)
{
    if (!callback || !m_budget.TakeController())
        return false;
    m_controllers.push_back({std::move(callback), period});
    // A controlled body never sleeps: its controller may push it at any step.
    dBodySetAutoDisableFlag(m_parts.Body(), 0);
    return true;
}

void OdeRigidBody::DetectWithSensors(dSpaceID space)
{
    if (!IsActive())
        return;
    for (const auto& sensor : m_sensors)
        sensor->Detect(space);
}

void OdeRigidBody::RunControllers(long step, float length)
{
    if (!IsActive())
        return;
    for (Controller& controller : m_controllers) {
        if (controller.period > 1 && step % controller.period != 0)
            continue;
        m_force = {};
        m_torque = {};
        controller.callback(*this, length);
        dBodyAddForce(m_parts.Body(), m_force.x, m_force.y, m_force.z);
        dBodyAddTorque(m_parts.Body(), m_torque.x, m_torque.y, m_torque.z);
    }
}

}  // namespace Platform
