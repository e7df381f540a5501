/*
 * Casts a body's line as an ODE ray and keeps the closest hit: Detect poses the ray, ODE calls
 * OnPair for candidate shapes, and the distance left in m_nearest becomes the depth.
 */
#include "Platform/Physics/Ode/OdeSensor.h"

#include <cmath>

#include "Platform/Physics/Ode/OdeGeometry.h"

namespace Platform {

// The ray is put in no space, so the world's own collision pass never meets it and the destructor
// must destroy it.
OdeSensor::OdeSensor(dBodyID body) : m_body(body), m_ray(dCreateRay(nullptr, 1.0)) {}

OdeSensor::~OdeSensor() { dGeomDestroy(m_ray); }

void OdeSensor::SetLineSensor(const SPVector3& start, const SPVector3& line)
{
    m_start = start;
    m_line = line;
}

SPVector3 OdeSensor::LineUnitVector() const
{
    const float length = Vec3Length(m_line);
    return length > 0.0f ? m_line / length : SPVector3{};
}

void OdeSensor::Detect(dSpaceID space)
{
    // After a miss the depth is 0, but the normal and contact point still hold the last hit.
    m_depth = 0;
    const float length = Vec3Length(m_line);
    if (!(length > 0.0f))
        return;
    dVector3 start, direction;
    dBodyGetRelPointPos(m_body, m_start.x, m_start.y, m_start.z, start);
    dBodyVectorToWorld(m_body, m_line.x, m_line.y, m_line.z, direction);
    dGeomRaySetLength(m_ray, length);
    dGeomRaySet(m_ray, start[0], start[1], start[2], direction[0], direction[1], direction[2]);
    m_nearest = length;
    dSpaceCollide2(m_ray, reinterpret_cast<dGeomID>(space), this, &OdeSensor::OnPair);
    if (m_nearest < length)
        m_depth = length - m_nearest;
}

void OdeSensor::OnPair(void* data, dGeomID ray, dGeomID other)
{
    auto* sensor = static_cast<OdeSensor*>(data);
    // The body does not see its own shapes.
    if (dGeomGetBody(other) == sensor->m_body)
        return;
    dContactGeom contact;
    if (dCollide(ray, other, 1, &contact, sizeof(contact)) < 1)
        return;
    // For a ray, ODE's contact depth is the distance from its start to the hit.
    const auto distance = static_cast<float>(contact.depth);
    if (!(distance < sensor->m_nearest))
        return;
    sensor->m_nearest = distance;
    sensor->m_contact = FromOde(contact.pos);
    sensor->m_normal = FromOde(contact.normal);
}

}  // namespace Platform
