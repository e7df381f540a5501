// CPPhysicData: a game object's physics description: the main record with the shape, size and
// mass of the whole part as the mesh loaders read it, the part's further collision shapes, and
// the body the level's physics builds from them (a rigid body for a mass of 0 or more, an
// animated one for a negative mass). A per-step controller can hold the rigid body at a stored
// velocity and angular momentum. A copy for a clone takes the records and no body.
#pragma once

#include <vector>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"
#include "Platform/Physics.h"
#include "Scene/ObjectPhysics.h"

class CPGameObject;

// One collision shape: the main record of a description, or an entry of its geometry records.
struct SPPhysicShape {
    enum ShapeKind : int {
        kBox = 0,
        kCylinder = 1,
    };

    int shapeKind = kBox;
    SPVector3 position;        // relative to the owner
    SPQuaternion orientation;  // relative to the owner, as stored; the shape is placed with its conjugate
    float sizeA = 0;           // size along x
    float sizeB = 0;           // height, the size along z; a cylinder's height
    float sizeC = 0;           // size along y
    float diameter = 0;        // a cylinder's, as the mesh files give it
    float mass = 0;            // negative: an animated body rather than a rigid one

    // The box as the physics sizes it: the stored height and depth change places.
    SPVector3 BoxSize() const { return {sizeA, sizeC, sizeB}; }
};

class CPPhysicData : public CPObjectPhysics {
public:
    MANAGED_CLASS(CPPhysicData, "CPPhysicData")

    // An empty description of the owner (kept without a reference), without a body.
    explicit CPPhysicData(CPGameObject* owner) : m_owner(owner) {}

    // Moves or turns the animated body along with the owner; a rigid body is left to the physics.
    void SetBodyPosition(const SPVector3& position) override;
    void SetBodyRotation(const SPQuaternion& rotation) override;
    // A description of `owner` with the same records and flags, without a body.
    CPPtr<CPObjectPhysics> CopyFor(CPGameObject& owner) const override;
    // Without a body: the level's physics builds one, which then gets its place and mass.
    void Enable() override;
    // With a body: the level's physics parks it and frees it later.
    void Disable() override;

    // Sets up the rigid body, when there is one: damping, inertia by shape, mass, the owner's
    // place and, when asked for, the hold controller. False without a rigid body.
    bool CreateBody();

    CPGameObject* Owner() const { return m_owner; }
    SPPhysicShape& MainRecord() { return m_mainRecord; }
    const SPPhysicShape& MainRecord() const { return m_mainRecord; }
    std::vector<SPPhysicShape>& GeometryRecords() { return m_geometryRecords; }
    const std::vector<SPPhysicShape>& GeometryRecords() const { return m_geometryRecords; }

    Platform::RigidBody* RigidBody() const { return m_rigidBody; }
    void SetRigidBody(Platform::RigidBody* body) { m_rigidBody = body; }
    Platform::AnimatedBody* AnimatedBody() const { return m_animatedBody; }
    void SetAnimatedBody(Platform::AnimatedBody* body) { m_animatedBody = body; }
    bool HasBody() const { return m_rigidBody || m_animatedBody; }

    // Whether the body gets the hold controller; the player's car clears it on what it hits.
    bool HasController() const { return m_hasController; }
    void SetHasController(bool hasController) { m_hasController = hasController; }
    // While set, every step writes the hold momentum and velocity into the rigid body.
    void SetHold(bool hold) { m_hold = hold; }
    bool Holds() const { return m_hold; }
    void SetHoldMotion(const SPVector3& velocity, const SPVector3& angularMomentum);
    void SetHoldVelocity(const SPVector3& velocity) { m_holdVelocity = velocity; }
    const SPVector3& HoldVelocity() const { return m_holdVelocity; }
    bool IsRigidParticle() const { return m_rigidParticle; }
    void SetRigidParticle(bool rigidParticle) { m_rigidParticle = rigidParticle; }

    // The world has gone with its bodies: the description holds none from now on.
    void LoseBody();

protected:
    // A description that still has a body hands it back to the physics.
    ~CPPhysicData() override;

private:
    void SetInertia(Platform::RigidBody& body) const;
    void HoldMotion();

    bool m_controllerAdded = false;
    Platform::AnimatedBody* m_animatedBody = nullptr;  // the world's
    std::vector<SPPhysicShape> m_geometryRecords;
    CPGameObject* m_owner;  // no reference
    bool m_hasController = false;
    SPVector3 m_holdAngularMomentum;
    SPVector3 m_holdVelocity;
    bool m_hold = false;
    Platform::RigidBody* m_rigidBody = nullptr;  // the world's
    SPPhysicShape m_mainRecord;
    bool m_rigidParticle = false;
};
