#include "Platform/Physics/Ode/OdeWorld.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {
constexpr int kMaxContacts = 4;
constexpr int kSolverIterations = 10;
constexpr int kStepsBeforeSleep = 30;
constexpr int kSleepSamples = 10;
// Contacts may sink this deep before they push back. Without it a resting box is pushed out of
// the ground each step by as much as gravity pulled it in, keeps the speed of one step's fall and
// never falls asleep, so every crate at rest would cost a full step.
constexpr dReal kContactSurfaceLayer = 0.005;
// Bounces below this speed are damped out, so resting bodies do not jitter.
constexpr dReal kBounceVelocity = 0.5;
// Every material not set: a plain surface.
constexpr float kDefaultFriction = 0.5f;
constexpr float kDefaultRestitution = 0.2f;

int g_openWorlds = 0;

template <class Body>
void EraseBody(std::vector<std::unique_ptr<Body>>& bodies, const void* body)
{
    bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [body](const auto& entry) { return entry.get() == body; }),
                 bodies.end());
}
}  // namespace

std::unique_ptr<PhysicsWorld> PhysicsWorld::Create(const PhysicsSizes& sizes, const SPVector3& gravity)
{
    return std::make_unique<OdeWorld>(sizes, gravity);
}

void SetPhysicsRandomSeed(unsigned long seed) { dRandSetSeed(seed); }

SPVector3 BoxInertiaTensor(const SPVector3& size, float mass)
{
    const float k = mass / 12.0f;
    return {k * (size.y * size.y + size.z * size.z), k * (size.x * size.x + size.z * size.z),
            k * (size.x * size.x + size.y * size.y)};
}

SPVector3 CylinderInertiaTensor(float diameter, float height, float mass)
{
    const float radius = diameter * 0.5f;
    const float across = mass * (3.0f * radius * radius + height * height) / 12.0f;
    return {across, mass * radius * radius * 0.5f, across};
}

OdeWorld::OdeWorld(const PhysicsSizes& sizes, const SPVector3& gravity) : m_budget(sizes)
{
    if (g_openWorlds++ == 0)
        dInitODE2(0);
    m_world = dWorldCreate();
    // Sweep and prune keeps its sorting arrays from step to step; the hash space builds its
    // tables anew on the heap in every collision pass.
    m_space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
    m_contacts = dJointGroupCreate(0);
    dWorldSetGravity(m_world, gravity.x, gravity.y, gravity.z);
    dWorldSetQuickStepNumIterations(m_world, kSolverIterations);
    dWorldSetContactSurfaceLayer(m_world, kContactSurfaceLayer);
    // Bodies at rest sleep, so a level's settled crates cost nothing until something touches them.
    dWorldSetAutoDisableFlag(m_world, 1);
    dWorldSetAutoDisableSteps(m_world, kStepsBeforeSleep);
    dWorldSetAutoDisableAverageSamplesCount(m_world, kSleepSamples);
}

OdeWorld::~OdeWorld()
{
    m_rigidBodies.clear();
    m_animatedBodies.clear();
    ClearTerrain();
    dJointGroupDestroy(m_contacts);
    dSpaceDestroy(m_space);
    dWorldDestroy(m_world);
    if (--g_openWorlds == 0)
        dCloseODE();
}

void OdeWorld::SetMaterial(int index, float friction, float restitution)
{
    m_materials[index] = {std::fmax(friction, 0.0f), std::clamp(restitution, 0.0f, 1.0f)};
}

void OdeWorld::SetCollisionCallback(std::function<void(const PhysicsCollision&)> callback)
{
    m_collisionCallback = std::move(callback);
}

void OdeWorld::SetCollisionResponse(int idA, int idB, unsigned response)
{
    m_responses[{idA, idB}] = response;
    m_responses[{idB, idA}] = response;
}

unsigned OdeWorld::ResponseOf(int idA, int idB) const
{
    auto found = m_responses.find({idA, idB});
    return found == m_responses.end() ? kPhysicsResponseImpulse : found->second;
}

RigidBody* OdeWorld::CreateRigid(bool particle)
{
    if (!(particle ? m_budget.TakeRigidParticle() : m_budget.TakeRigidBody()))
        return nullptr;
    m_rigidBodies.push_back(std::make_unique<OdeRigidBody>(m_world, m_space, m_budget, particle));
    return m_rigidBodies.back().get();
}

RigidBody* OdeWorld::CreateRigidBody() { return CreateRigid(false); }

RigidBody* OdeWorld::CreateRigidParticle() { return CreateRigid(true); }

AnimatedBody* OdeWorld::CreateAnimatedBody()
{
    if (!m_budget.TakeAnimatedBody())
        return nullptr;
    m_animatedBodies.push_back(std::make_unique<OdeAnimatedBody>(m_world, m_space, m_budget));
    return m_animatedBodies.back().get();
}

void OdeWorld::FreeRigidBody(RigidBody* body)
{
    auto* rigid = static_cast<OdeRigidBody*>(body);
    if (!rigid)
        return;
    for (std::vector<PhysicsCollision>* pairs : {&m_queuedCollisions, &m_callingCollisions}) {
        for (PhysicsCollision& pair : *pairs) {
            if (pair.bodyA == body || pair.bodyB == body)
                pair.bodyA = pair.bodyB = nullptr;
        }
    }
    if (rigid->IsParticle())
        m_budget.GiveRigidParticle();
    else
        m_budget.GiveRigidBody();
    EraseBody(m_rigidBodies, body);
}

void OdeWorld::FreeAnimatedBody(AnimatedBody* body)
{
    if (!body)
        return;
    m_budget.GiveAnimatedBody();
    EraseBody(m_animatedBodies, body);
}

void OdeWorld::ClearTerrain()
{
    if (m_terrain) {
        dGeomTriMeshClearTCCache(m_terrain);  // ODE leaves the cache's arrays behind otherwise
        dGeomDestroy(m_terrain);
    }
    if (m_terrainData)
        dGeomTriMeshDataDestroy(m_terrainData);
    m_terrain = nullptr;
    m_terrainData = nullptr;
}

void OdeWorld::SetTerrainMesh(const std::vector<SPVector3>& vertices, const std::vector<PhysicsTriangle>& triangles)
{
    ClearTerrain();
    m_terrainVertices.clear();
    m_terrainIndices.clear();
    m_terrainMaterials.clear();
    for (const SPVector3& vertex : vertices)
        m_terrainVertices.insert(m_terrainVertices.end(), {vertex.x, vertex.y, vertex.z});
    const int vertexCount = static_cast<int>(vertices.size());
    for (const PhysicsTriangle& triangle : triangles) {
        // A triangle naming a vertex that is not there would be read out of bounds.
        if (std::any_of(std::begin(triangle.indices), std::end(triangle.indices),
                        [vertexCount](int index) { return index < 0 || index >= vertexCount; }))
            continue;
        m_terrainIndices.insert(m_terrainIndices.end(), std::begin(triangle.indices), std::end(triangle.indices));
        m_terrainMaterials.push_back(triangle.material);
    }
    if (m_terrainIndices.empty())
        return;
    m_terrainData = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(m_terrainData, m_terrainVertices.data(), 3 * sizeof(float), vertexCount,
                                m_terrainIndices.data(), static_cast<int>(m_terrainIndices.size()), 3 * sizeof(int));
    m_terrain = dCreateTriMesh(m_space, m_terrainData, nullptr, nullptr, nullptr);
    dGeomSetData(m_terrain, nullptr);
    // Boxes resting on the ground touch the same few triangles step after step.
    dGeomTriMeshEnableTC(m_terrain, dBoxClass, 1);
    dGeomSetCategoryBits(m_terrain, kOdeTerrain);
    dGeomSetCollideBits(m_terrain, kOdeRigid | kOdeParticle | kOdeAnimated);
}

int OdeWorld::CollisionIdOf(const OdeGeometry& geometry) const
{
    const OdeRigidBody* rigid = RigidOwner(geometry);
    return rigid ? rigid->CollisionID() : 0;
}

OdeRigidBody* OdeWorld::RigidOwner(const OdeGeometry& geometry) const
{
    if (geometry.Category() != kOdeRigid && geometry.Category() != kOdeParticle)
        return nullptr;
    return static_cast<OdeRigidBody*>(geometry.Owner());
}

const OdeWorld::Material& OdeWorld::MaterialOf(const dContactGeom& contact, dGeomID geom, bool first) const
{
    static const Material kDefault{kDefaultFriction, kDefaultRestitution};
    int index = 0;
    if (const OdeGeometry* geometry = GeometryOf(geom)) {
        index = geometry->Material();
    } else {
        const int triangle = first ? contact.side1 : contact.side2;
        if (triangle >= 0 && triangle < static_cast<int>(m_terrainMaterials.size()))
            index = m_terrainMaterials[static_cast<std::size_t>(triangle)];
    }
    auto found = m_materials.find(index);
    return found == m_materials.end() ? kDefault : found->second;
}

void OdeWorld::OnPair(void* data, dGeomID a, dGeomID b) { static_cast<OdeWorld*>(data)->Collide(a, b); }

namespace {
bool Awake(dBodyID body) { return body && !dBodyIsKinematic(body) && dBodyIsEnabled(body); }
bool Sleeping(dBodyID body) { return body && !dBodyIsKinematic(body) && !dBodyIsEnabled(body); }
bool Kinematic(dBodyID body) { return body && dBodyIsKinematic(body); }

// Pairs of which neither moves are left alone; an animated body may still push a sleeping one,
// which scenery of mass 0, never moving, does not.
bool PairMayMove(dBodyID a, dBodyID b, bool aStatic, bool bStatic)
{
    return Awake(a) || Awake(b) || (Kinematic(a) && !aStatic && Sleeping(b)) ||
           (Kinematic(b) && !bStatic && Sleeping(a));
}

void WakeIfSleeping(dBodyID body)
{
    if (Sleeping(body))
        dBodyEnable(body);
}
}  // namespace

// Two shapes near each other: contact joints when their ids ask for an impulse, a queued
// callback when they ask for one. Shapes of one body are left alone. Shapes of inactive bodies
// never get here: they are out of the collisions.
void OdeWorld::Collide(dGeomID a, dGeomID b)
{
    const dBodyID bodyA = dGeomGetBody(a), bodyB = dGeomGetBody(b);
    if (bodyA && bodyA == bodyB)
        return;
    const OdeGeometry* shapeA = GeometryOf(a);
    const OdeGeometry* shapeB = GeometryOf(b);
    OdeRigidBody* rigidA = shapeA ? RigidOwner(*shapeA) : nullptr;
    OdeRigidBody* rigidB = shapeB ? RigidOwner(*shapeB) : nullptr;
    if (!PairMayMove(bodyA, bodyB, rigidA && rigidA->IsStatic(), rigidB && rigidB->IsStatic()))
        return;
    const unsigned response = ResponseOf(shapeA ? CollisionIdOf(*shapeA) : 0, shapeB ? CollisionIdOf(*shapeB) : 0);
    if (!response)
        return;
    dContact contacts[kMaxContacts];
    const int count = dCollide(a, b, kMaxContacts, &contacts[0].geom, sizeof(dContact));
    if (count <= 0)
        return;
    if (response & kPhysicsResponseImpulse) {
        for (int i = 0; i < count; ++i) {
            dContact& contact = contacts[i];
            const Material& first = MaterialOf(contact.geom, a, true);
            const Material& second = MaterialOf(contact.geom, b, false);
            contact.surface.mode = dContactBounce | dContactApprox1;
            contact.surface.mu = first.friction * second.friction;
            contact.surface.bounce = first.restitution * second.restitution;
            contact.surface.bounce_vel = kBounceVelocity;
            const dJointID joint = dJointCreateContact(m_world, m_contacts, &contact);
            dJointAttach(joint, bodyA, bodyB);
        }
        WakeIfSleeping(bodyA);
        WakeIfSleeping(bodyB);
    }
    if ((response & kPhysicsResponseCallback) && rigidA && rigidB) {
        const bool queued = std::any_of(m_queuedCollisions.begin(), m_queuedCollisions.end(), [&](const PhysicsCollision& c) {
            return (c.bodyA == rigidA && c.bodyB == rigidB) || (c.bodyA == rigidB && c.bodyB == rigidA);
        });
        if (!queued)
            m_queuedCollisions.push_back({rigidA, rigidB, FromOde(contacts[0].geom.pos), FromOde(contacts[0].geom.normal)});
    }
}

void OdeWorld::Advance(float step)
{
    if (!(step > 0.0f))
        return;
    ++m_steps;
    for (const auto& body : m_rigidBodies)
        body->DetectWithSensors(m_space);
    for (const auto& body : m_rigidBodies) {
        body->DampFor(step);
        body->RunControllers(m_steps, step);
    }
    dSpaceCollide(m_space, this, &OdeWorld::OnPair);
    dWorldQuickStep(m_world, step);
    dJointGroupEmpty(m_contacts);
    CallQueuedCollisions();
}

// The queue is swapped out first: a callback may free bodies (FreeRigidBody then forgets them in
// the pairs still to come) and the step's new contacts never join the pairs being called.
void OdeWorld::CallQueuedCollisions()
{
    m_callingCollisions.swap(m_queuedCollisions);
    for (const PhysicsCollision& collision : m_callingCollisions) {
        if (m_collisionCallback && collision.bodyA && collision.bodyB)
            m_collisionCallback(collision);
    }
    m_callingCollisions.clear();
}

}  // namespace Platform
