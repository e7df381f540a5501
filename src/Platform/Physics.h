// Physics: rigid-body simulation in place of the physics kit the game was made for. A world has
// size limits, gravity, materials with friction and restitution, a collision table with a
// callback, rigid bodies, rigid particles and animated (kinematic) bodies made of box and
// cylinder geometries, one static triangle mesh for the ground, per-body controllers called
// once per step with a force and a torque to apply, and downward line sensors that report the
// depth, normal and point of what they touch. It advances in the fixed steps its caller gives.
//
// Conventions kept from the kit, whatever the backend:
// - the world is z-up; a body's rotation is a quaternion (x, y, z, w) rotating its local frame
//   into the world, the same rotation a game object's quaternion describes;
// - a box is sized width (local x), height (local y), depth (local z); a cylinder's axis is its
//   local y axis, sized by its diameter and height;
// - a geometry keeps material 0 unless set; rigid bodies and animated bodies start with
//   collision id 0; a pair of ids answers with an impulse unless the table says otherwise;
// - collision callbacks are queued during a step and called when the step is over, so the
//   callback may act on bodies but never runs inside the solver;
// - bodies, geometries, sensors and controllers beyond the world's size limits are refused
//   (null), as the kit refused them.
// The backend is ODE (Physics/Ode); no other is needed, tests run small scenes on it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Math.h"

namespace Platform {

// How many of each thing a world holds at most.
struct PhysicsSizes {
    int rigidBodies = 500;
    int animatedBodies = 1000;
    int rigidParticles = 500;
    int controllers = 50;
    int overlappedPairs = 2500;
    int geometries = 5000;
    int constraints = 150;
    int constraintSets = 150;
    int constraintBufferSize = 10;
    int sensors = 100;
    int terrainNodesStart = 200;
    int terrainNodesGrowBy = -1;
};

// The numbers a world takes. ODE asserts on numbers it cannot use, and a level part's come from
// its file unchecked, so each is held within bounds where it enters: a body's coordinates within
// kPhysicsMaxDistance of the origin, as far as a level places anything and parks removed bodies;
// a shape's sizes within kPhysicsMinSize and kPhysicsMaxSize, five times the widest level; a mass
// above 0 within kPhysicsMinMass and kPhysicsMaxMass. A number beyond its bounds takes the bound;
// NaN takes the origin, the least size or a unit mass. Rotations are normalised, and one that
// cannot be is none.
constexpr float kPhysicsMaxDistance = 100000.0f;
constexpr float kPhysicsMinSize = 1e-4f;
constexpr float kPhysicsMaxSize = 10000.0f;
constexpr float kPhysicsMinMass = 1e-3f;
constexpr float kPhysicsMaxMass = 1e7f;

// A body's frame in the world: the images of its local axes and its position.
struct PhysicsTransform {
    SPVector3 axisX{1, 0, 0};
    SPVector3 axisY{0, 1, 0};
    SPVector3 axisZ{0, 0, 1};
    SPVector3 position;
};

// What a pair of collision ids does on contact.
constexpr unsigned kPhysicsResponseImpulse = 0x1;   // the bodies push each other apart
constexpr unsigned kPhysicsResponseCallback = 0x2;  // the collision callback hears of it

// A shape of a body, placed in the body's frame.
class PhysicsGeometry {
public:
    virtual ~PhysicsGeometry() = default;
    virtual void SetBoxSize(const SPVector3& size) = 0;
    virtual void SetCylinder(float diameter, float height) = 0;
    virtual void SetTransform(const SPVector3& position, const SPQuaternion& rotation) = 0;
    virtual void SetMaterialIndex(int index) = 0;
};

// A line fixed in a body's frame; after each step it tells what the line reaches into.
class PhysicsSensor {
public:
    virtual ~PhysicsSensor() = default;
    // The line from `start` along `line`, both in the body's frame.
    virtual void SetLineSensor(const SPVector3& start, const SPVector3& line) = 0;
    // How far the line's end lies inside what it touches (the line's length minus the distance
    // to the nearest hit); 0 when it touches nothing.
    virtual float DetectDepth() const = 0;
    // The surface normal and the point hit, in the world; meaningful only with a depth above 0.
    virtual SPVector3 DetectNormal() const = 0;
    virtual SPVector3 DetectContactPoint() const = 0;
    // The line's unit direction and its start, in the body's frame.
    virtual SPVector3 LineUnitVector() const = 0;
    virtual SPVector3 LinePosition() const = 0;
};

// What a controller callback sets for its body in one step.
class PhysicsController {
public:
    virtual ~PhysicsController() = default;
    virtual void SetControllerForce(const SPVector3& force) = 0;
    virtual void SetControllerTorque(const SPVector3& torque) = 0;
};

// Called once per step (every `period` steps for a period above 1) with the step's length.
using PhysicsControllerCallback = std::function<void(PhysicsController& controller, float step)>;

// A body that moves only where it is put: it pushes rigid bodies and is not pushed.
class AnimatedBody {
public:
    virtual ~AnimatedBody() = default;
    virtual PhysicsGeometry* AddGeometry() = 0;
    virtual void UpdateBoundingInfo() = 0;
    virtual void SetPos(const SPVector3& position) = 0;
    virtual SPVector3 GetPos() const = 0;
    virtual void SetRotation(const SPQuaternion& rotation) = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual void* UserData() const = 0;
};

// A body the simulation moves.
class RigidBody {
public:
    virtual ~RigidBody() = default;
    virtual PhysicsGeometry* AddGeometry() = 0;
    virtual void UpdateBoundingInfo() = 0;
    virtual void SetCollisionID(int id) = 0;
    virtual int CollisionID() const = 0;
    // Damping as the kit takes it: the rate per second at which the body's speed (or spin) decays,
    // whatever the length of the steps the world advances in.
    virtual void SetLinearDamping(float damping) = 0;
    virtual void SetAngularDamping(float damping) = 0;
    // The principal moments of inertia about the local axes (the boxes and cylinders of the
    // game have diagonal tensors), with the mass they were made for. Moments beyond those of the
    // least and the largest shape for the body's mass are held at them.
    virtual void SetInertiaTensor(const SPVector3& moments) = 0;
    virtual void SetMass(float mass) = 0;
    virtual float Mass() const = 0;
    virtual void SetPos(const SPVector3& position) = 0;
    virtual SPVector3 GetPos() const = 0;
    virtual void SetRotation(const SPQuaternion& rotation) = 0;
    virtual SPQuaternion GetRotationQ() const = 0;
    virtual PhysicsTransform GetTransform() const = 0;
    virtual SPVector3 GetVelocity() const = 0;
    virtual void SetVelocity(const SPVector3& velocity) = 0;
    // The velocity of the body's point at `offset` from its position (in world axes).
    virtual SPVector3 GetVelocityAtPoint(const SPVector3& offset) const = 0;
    virtual SPVector3 GetAngularMomentum() const = 0;
    virtual void SetAngularMomentum(const SPVector3& momentum) = 0;
    // A blow at a world position: the velocities change at once by impulse over mass and inertia.
    virtual void ApplyImpulse(const SPVector3& impulse, const SPVector3& position) = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual void* UserData() const = 0;
    // A new line sensor; the body's sensors in the order they were added.
    virtual PhysicsSensor* AddSensor() = 0;
    virtual const std::vector<PhysicsSensor*>& Sensors() const = 0;
    // A controller called in every step the body takes part in; false beyond the world's limit.
    virtual bool AddController(PhysicsControllerCallback callback, int period) = 0;
};

// A contact between two rigid bodies whose collision ids ask for the callback.
struct PhysicsCollision {
    RigidBody* bodyA = nullptr;
    RigidBody* bodyB = nullptr;
    SPVector3 contactPoint;
    SPVector3 normal;  // from A toward B
};

// One triangle of the ground mesh: three vertex indices and its material.
struct PhysicsTriangle {
    int indices[3] = {};
    int material = 0;
};

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;

    virtual void SetMaterial(int index, float friction, float restitution) = 0;
    virtual void SetCollisionCallback(std::function<void(const PhysicsCollision&)> callback) = 0;
    virtual void SetCollisionResponse(int idA, int idB, unsigned response) = 0;
    virtual RigidBody* CreateRigidBody() = 0;
    // A rigid body that collides with the ground, rigid bodies and animated bodies but not with
    // other rigid particles.
    virtual RigidBody* CreateRigidParticle() = 0;
    virtual AnimatedBody* CreateAnimatedBody() = 0;
    // Removes the body with its geometries, sensors and controllers.
    virtual void FreeRigidBody(RigidBody* body) = 0;
    virtual void FreeAnimatedBody(AnimatedBody* body) = 0;
    // The rigid bodies and rigid particles the world holds, active or not.
    virtual int RigidBodyCount() const = 0;
    // Replaces the ground with the triangles over the vertices (copied).
    virtual void SetTerrainMesh(const std::vector<SPVector3>& vertices, const std::vector<PhysicsTriangle>& triangles) = 0;
    // One step of that many seconds: contacts, sensors, controllers, integration, callbacks.
    virtual void Advance(float step) = 0;

    // A world of those limits and that gravity.
    static std::unique_ptr<PhysicsWorld> Create(const PhysicsSizes& sizes, const SPVector3& gravity);
};

// ODE's solver takes a step's constraints in a random order, drawn from one seed for the whole
// process; a test sets the seed so that its scenes play alike whatever ran before them.
void SetPhysicsRandomSeed(unsigned long seed);

// The principal moments of a solid box of that size (x, y, z) and of a solid cylinder along y.
SPVector3 BoxInertiaTensor(const SPVector3& size, float mass);
SPVector3 CylinderInertiaTensor(float diameter, float height, float mass);

}  // namespace Platform
