// OdeWorld: the physics world on ODE: one world and collision space, the ground as one triangle
// mesh, the bodies, the materials and the collision table. A step updates the sensors, runs the
// controllers, collides (contact joints where the table asks for an impulse, queued callbacks
// where it asks for one), integrates, and then calls the queued callbacks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <ode/ode.h>

#include "Platform/Physics/Ode/OdeAnimatedBody.h"
#include "Platform/Physics/Ode/OdeBudget.h"
#include "Platform/Physics/Ode/OdeRigidBody.h"

namespace Platform {

class OdeWorld : public PhysicsWorld {
public:
    OdeWorld(const PhysicsSizes& sizes, const SPVector3& gravity);
    ~OdeWorld() override;
    OdeWorld(const OdeWorld&) = delete;
    OdeWorld& operator=(const OdeWorld&) = delete;

    void SetMaterial(int index, float friction, float restitution) override;
    void SetCollisionCallback(std::function<void(const PhysicsCollision&)> callback) override;
    void SetCollisionResponse(int idA, int idB, unsigned response) override;
    RigidBody* CreateRigidBody() override;
    RigidBody* CreateRigidParticle() override;
    AnimatedBody* CreateAnimatedBody() override;
    void FreeRigidBody(RigidBody* body) override;
    int RigidBodyCount() const override { return static_cast<int>(m_rigidBodies.size()); }
    void FreeAnimatedBody(AnimatedBody* body) override;
    void SetTerrainMesh(const std::vector<SPVector3>& vertices, const std::vector<PhysicsTriangle>& triangles) override;
    void Advance(float step) override;

private:
    struct Material {
        float friction;
        float restitution;
    };

    static void OnPair(void* data, dGeomID a, dGeomID b);
    void Collide(dGeomID a, dGeomID b);
    unsigned ResponseOf(int idA, int idB) const;
    const Material& MaterialOf(const dContactGeom& contact, dGeomID geom, bool first) const;
    int CollisionIdOf(const OdeGeometry& geometry) const;
    OdeRigidBody* RigidOwner(const OdeGeometry& geometry) const;
    RigidBody* CreateRigid(bool particle);
    void ClearTerrain();
    void CallQueuedCollisions();

    OdeBudget m_budget;
    dWorldID m_world;
    dSpaceID m_space;
    dJointGroupID m_contacts;
    std::vector<std::unique_ptr<OdeRigidBody>> m_rigidBodies;
    std::vector<std::unique_ptr<OdeAnimatedBody>> m_animatedBodies;
    std::map<int, Material> m_materials;
    std::map<std::pair<int, int>, unsigned> m_responses;
    std::function<void(const PhysicsCollision&)> m_collisionCallback;
    std::vector<PhysicsCollision> m_queuedCollisions;
    std::vector<PhysicsCollision> m_callingCollisions;
    // The ground: its mesh data, the copies of vertices and indices it reads, the materials.
    dTriMeshDataID m_terrainData = nullptr;
    dGeomID m_terrain = nullptr;
    std::vector<float> m_terrainVertices;
    std::vector<int> m_terrainIndices;
    std::vector<int> m_terrainMaterials;
    long m_steps = 0;
};

}  // namespace Platform
