/*
 * Creates one ODE body and owns the shapes attached to it. Positions and rotations are made fit
 * for ODE before they reach the body, and each move then wakes it if it is active. The active flag
 * is passed on to present and later shapes alike.
 */
#include "Platform/Physics/Ode/OdeBodyParts.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {
dReal BoundedCoordinate(float value)
{
    // std::clamp would hand NaN straight through, so it is caught first.
    return std::isnan(value) ? 0.0f : std::clamp(value, -kPhysicsMaxDistance, kPhysicsMaxDistance);
}
}  // namespace

OdeBodyParts::OdeBodyParts(dWorldID world, dSpaceID space, OdeBudget& budget, OdeCategory category, void* owner)
    : m_body(dBodyCreate(world)), m_space(space), m_budget(budget), m_category(category), m_owner(owner)
{
}

OdeBodyParts::~OdeBodyParts()
{
    // The count must be read before the list is emptied; the shapes then go while their body still
    // exists.
    m_budget.GiveBack(GeometryCount(), 0, 0);
    m_geometries.clear();
    dBodyDestroy(m_body);
}

OdeGeometry* OdeBodyParts::AddGeometry()
{
    if (!m_budget.TakeGeometry())
        return nullptr;
    m_geometries.push_back(std::make_unique<OdeGeometry>(m_space, m_body, m_category, m_owner));
    OdeGeometry* geometry = m_geometries.back().get();
    // A shape added to an inactive body starts disabled too.
    geometry->SetEnabled(IsActive());
    return geometry;
}

// An inactive body neither moves nor is touched: its shapes leave the collisions too.
void OdeBodyParts::SetActive(bool active)
{
    m_active = active;
    if (active)
        dBodyEnable(m_body);
    else
        dBodyDisable(m_body);
    for (const auto& geometry : m_geometries)
        geometry->SetEnabled(active);
}

void OdeBodyParts::SetPos(const SPVector3& position)
{
    dBodySetPosition(m_body, BoundedCoordinate(position.x), BoundedCoordinate(position.y),
                     BoundedCoordinate(position.z));
    Wake();
}

void OdeBodyParts::SetRotation(const SPQuaternion& rotation)
{
    dQuaternion q;
    ToOdeQuaternion(QuaternionNormalize(rotation), q);
    dBodySetQuaternion(m_body, q);
    Wake();
}

}  // namespace Platform
