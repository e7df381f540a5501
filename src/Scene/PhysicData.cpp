/*
 * Joins a game object's shape and mass records to a body that the physics world owns. Enable has
 * the installed host build the body and then sets it up through CreateBody; Disable and the
 * destructor hand it back through the host, so nothing here deletes a body. From then on a
 * per-step callback can overwrite the rigid body's motion with the stored hold values.
 */
#include "Scene/PhysicData.h"

#include "Scene/GameObject.h"
#include "Scene/PhysicsHost.h"

namespace {

constexpr float kDamping = 0.01f;

}  // namespace

CPPhysicData::~CPPhysicData()
{
    if (CPPhysicsHost* host = CPPhysicsHost::Current())
        host->Forget(*this);
}

void CPPhysicData::SetBodyPosition(const SPVector3& position)
{
    if (m_animatedBody)
        m_animatedBody->SetPos(position);
}

void CPPhysicData::SetBodyRotation(const SPQuaternion& rotation)
{
    if (m_animatedBody)
        m_animatedBody->SetRotation(rotation);
}

CPPtr<CPObjectPhysics> CPPhysicData::CopyFor(CPGameObject& owner) const
{
    // The hold switch and its stored motion are not copied, so a clone starts without holding.
    CPPtr<CPPhysicData> copy = MakeManaged<CPPhysicData>(&owner);
    copy->m_mainRecord = m_mainRecord;
    copy->m_geometryRecords = m_geometryRecords;
    copy->m_hasController = m_hasController;
    copy->m_rigidParticle = m_rigidParticle;
    return copy;
}

void CPPhysicData::Enable()
{
    if (HasBody() || !m_owner)
        return;
    if (CPPhysicsHost* host = CPPhysicsHost::Current())
        host->AddObject(*m_owner);
    // Without a host, or with an animated body, this finds no rigid body and changes nothing.
    CreateBody();
}

void CPPhysicData::Disable()
{
    if (!HasBody())
        return;
    if (CPPhysicsHost* host = CPPhysicsHost::Current())
        host->Remove(*this);
}

bool CPPhysicData::CreateBody()
{
    if (!m_rigidBody)
        return false;
    Platform::RigidBody& body = *m_rigidBody;
    body.SetLinearDamping(kDamping);
    body.SetAngularDamping(kDamping);
    if (m_mainRecord.mass > 0.0f)
        SetInertia(body);
    body.SetMass(m_mainRecord.mass);
    if (m_owner) {
        body.SetPos(m_owner->GetPosition());
        body.SetRotation(QuaternionNormalize(m_owner->GetRotation()));
    }
    // The flag stops a repeated call from adding a second callback; LoseBody clears it so that a
    // later body gets its own.
    if (m_hasController && !m_controllerAdded)
        m_controllerAdded = body.AddController([this](Platform::PhysicsController&, float) { HoldMotion(); }, 1);
    body.UpdateBoundingInfo();
    return true;
}

void CPPhysicData::SetInertia(Platform::RigidBody& body) const
{
    const float mass = m_mainRecord.mass;
    // Sizes A=2, B=1, C=4 give a box of (2, 4, 1). Geometry records do not count towards the
    // inertia.
    if (m_mainRecord.shapeKind == SPPhysicShape::kBox)
        body.SetInertiaTensor(Platform::BoxInertiaTensor(m_mainRecord.BoxSize(), mass));
    else if (m_mainRecord.shapeKind == SPPhysicShape::kCylinder)
        body.SetInertiaTensor(Platform::CylinderInertiaTensor(m_mainRecord.diameter, m_mainRecord.sizeB, mass));
}

void CPPhysicData::SetHoldMotion(const SPVector3& velocity, const SPVector3& angularMomentum)
{
    m_holdVelocity = velocity;
    m_holdAngularMomentum = angularMomentum;
}

void CPPhysicData::HoldMotion()
{
    // The callback stays registered while holding is off, so SetHold alone switches it.
    if (!m_hold || !m_rigidBody)
        return;
    m_rigidBody->SetAngularMomentum(m_holdAngularMomentum);
    m_rigidBody->SetVelocity(m_holdVelocity);
}

void CPPhysicData::LoseBody()
{
    m_rigidBody = nullptr;
    m_animatedBody = nullptr;
    m_controllerAdded = false;
}
