#include "Platform/Physics/Ode/OdeGeometry.h"

#include <cmath>

namespace Platform {

OdeGeometry::OdeGeometry(dSpaceID space, dBodyID body, OdeCategory category, void* owner)
    : m_space(space), m_body(body), m_category(category), m_owner(owner)
{
}

OdeGeometry::~OdeGeometry()
{
    if (m_geom)
        dGeomDestroy(m_geom);
}

void OdeGeometry::Replace(dGeomID geom, bool turnedOntoY)
{
    if (m_geom)
        dGeomDestroy(m_geom);
    m_geom = geom;
    m_turnedOntoY = turnedOntoY;
    dGeomSetData(m_geom, this);
    dGeomSetCategoryBits(m_geom, m_category);
    // Rigid particles leave each other alone.
    const unsigned long everything = kOdeTerrain | kOdeRigid | kOdeParticle | kOdeAnimated;
    dGeomSetCollideBits(m_geom, m_category == kOdeParticle ? everything & ~kOdeParticle : everything);
    PlaceOnBody();
    if (!m_enabled)
        dGeomDisable(m_geom);
}

void OdeGeometry::SetBoxSize(const SPVector3& size)
{
    const dReal x = std::fmax(size.x, 1e-4f), y = std::fmax(size.y, 1e-4f), z = std::fmax(size.z, 1e-4f);
    if (m_geom && dGeomGetClass(m_geom) == dBoxClass) {
        dGeomBoxSetLengths(m_geom, x, y, z);
        return;
    }
    Replace(dCreateBox(m_space, x, y, z), false);
}

void OdeGeometry::SetCylinder(float diameter, float height)
{
    const dReal radius = std::fmax(diameter * 0.5f, 1e-4f), length = std::fmax(height, 1e-4f);
    Replace(dCreateCylinder(m_space, radius, length), true);
}

void OdeGeometry::SetTransform(const SPVector3& position, const SPQuaternion& rotation)
{
    m_position = position;
    m_rotation = QuaternionNormalize(rotation);
    PlaceOnBody();
}

void OdeGeometry::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!m_geom)
        return;
    if (enabled)
        dGeomEnable(m_geom);
    else
        dGeomDisable(m_geom);
}

void OdeGeometry::PlaceOnBody()
{
    if (!m_geom)
        return;
    dQuaternion placed;
    ToOdeQuaternion(m_rotation, placed);
    if (m_turnedOntoY) {
        // ODE's cylinder runs along z; a quarter turn about x lays it along y first.
        const dReal half = std::sqrt(0.5);
        const dQuaternion ontoY = {half, -half, 0, 0};
        dQuaternion combined;
        dQMultiply0(combined, placed, ontoY);
        dCopyVector4(placed, combined);
    }
    if (!m_body) {
        dGeomSetPosition(m_geom, m_position.x, m_position.y, m_position.z);
        dGeomSetQuaternion(m_geom, placed);
        return;
    }
    dGeomSetBody(m_geom, m_body);
    dGeomSetOffsetPosition(m_geom, m_position.x, m_position.y, m_position.z);
    dGeomSetOffsetQuaternion(m_geom, placed);
}

}  // namespace Platform
