/*
 * Wraps one ODE geom that does not exist until a size is set. Placement and the enabled flag are
 * therefore stored here and applied whenever a geom is made, so the setters may come in any order.
 * Changing the kind of shape destroys the old geom and creates another.
 */
#include "Platform/Physics/Ode/OdeGeometry.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {
dReal BoundedSize(float value)
{
    return std::isnan(value) ? kPhysicsMinSize : std::clamp(value, kPhysicsMinSize, kPhysicsMaxSize);
}
}  // namespace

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
    // A pair can be accepted when either side's collide bits match the other's category, so both
    // particles must lack the particle bit; a rigid body still meets particles.
    dGeomSetCollideBits(m_geom, m_category == kOdeParticle ? everything & ~kOdeParticle : everything);
    PlaceOnBody();
    // ODE creates geoms enabled, so a disabled shape must be switched off again after each
    // replacement.
    if (!m_enabled)
        dGeomDisable(m_geom);
}

void OdeGeometry::SetBoxSize(const SPVector3& size)
{
    const dReal x = BoundedSize(size.x), y = BoundedSize(size.y), z = BoundedSize(size.z);
    // Only a box can be resized in place; a cylinder has to be replaced.
    if (m_geom && dGeomGetClass(m_geom) == dBoxClass) {
        dGeomBoxSetLengths(m_geom, x, y, z);
        return;
    }
    Replace(dCreateBox(m_space, x, y, z), false);
}

void OdeGeometry::SetCylinder(float diameter, float height)
{
    // The bounds apply to the radius: a diameter of 3 gives 1.5.
    const dReal radius = BoundedSize(diameter * 0.5f), length = BoundedSize(height);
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
        // ODE puts w first: this is -90 degrees about x, which takes +z to +y. As the right-hand
        // factor below, it acts before the shape's own rotation.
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
    // ODE accepts offsets only on a geom that already has a body, so attaching comes first.
    dGeomSetBody(m_geom, m_body);
    dGeomSetOffsetPosition(m_geom, m_position.x, m_position.y, m_position.z);
    dGeomSetOffsetQuaternion(m_geom, placed);
}

}  // namespace Platform
