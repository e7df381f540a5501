// OdeBudget: the world's size limits and what is in use, so that shapes, sensors and controllers
// beyond a limit are refused wherever they are added.
#pragma once

#include "Platform/Physics.h"

namespace Platform {

class OdeBudget {
public:
    explicit OdeBudget(const PhysicsSizes& sizes) : m_sizes(sizes) {}

    bool TakeRigidBody() { return Take(m_rigidBodies, m_sizes.rigidBodies); }
    bool TakeRigidParticle() { return Take(m_rigidParticles, m_sizes.rigidParticles); }
    bool TakeAnimatedBody() { return Take(m_animatedBodies, m_sizes.animatedBodies); }
    bool TakeGeometry() { return Take(m_geometries, m_sizes.geometries); }
    bool TakeSensor() { return Take(m_sensors, m_sizes.sensors); }
    bool TakeController() { return Take(m_controllers, m_sizes.controllers); }
    void GiveRigidBody() { --m_rigidBodies; }
    void GiveRigidParticle() { --m_rigidParticles; }
    void GiveAnimatedBody() { --m_animatedBodies; }
    void GiveBack(int geometries, int sensors, int controllers)
    {
        m_geometries -= geometries;
        m_sensors -= sensors;
        m_controllers -= controllers;
    }

private:
    static bool Take(int& used, int limit)
    {
        if (used >= limit)
            return false;
        ++used;
        return true;
    }

    PhysicsSizes m_sizes;
    int m_rigidBodies = 0;
    int m_rigidParticles = 0;
    int m_animatedBodies = 0;
    int m_geometries = 0;
    int m_sensors = 0;
    int m_controllers = 0;
};

}  // namespace Platform
