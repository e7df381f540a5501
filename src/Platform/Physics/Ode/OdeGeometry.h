// OdeGeometry: one shape of a body as an ODE geom. ODE cannot change a geom's class, so the geom
// is made when the shape is first given and made again when it changes; until then the shape is
// empty and collides with nothing. A cylinder, along local y for the game, is an ODE cylinder
// (along z) turned onto y.
#pragma once

#include <ode/ode.h>

#include "Platform/Physics.h"

namespace Platform {

class OdeWorld;

// Which bodies a geom belongs to, for the collision filter.
enum OdeCategory : unsigned long {
    kOdeTerrain = 0x1,
    kOdeRigid = 0x2,
    kOdeParticle = 0x4,
    kOdeAnimated = 0x8,
};

class OdeGeometry : public PhysicsGeometry {
public:
    // A shape of `body` (null for the ground) in `category`, collision id read from `owner`.
    OdeGeometry(dSpaceID space, dBodyID body, OdeCategory category, void* owner);
    ~OdeGeometry() override;
    OdeGeometry(const OdeGeometry&) = delete;
    OdeGeometry& operator=(const OdeGeometry&) = delete;

    void SetBoxSize(const SPVector3& size) override;
    void SetCylinder(float diameter, float height) override;
    void SetTransform(const SPVector3& position, const SPQuaternion& rotation) override;
    void SetMaterialIndex(int index) override { m_material = index; }

    int Material() const { return m_material; }
    // The body wrapper the shape belongs to (an OdeRigidBody or OdeAnimatedBody), or null.
    void* Owner() const { return m_owner; }
    OdeCategory Category() const { return m_category; }
    dGeomID Geom() const { return m_geom; }
    void SetEnabled(bool enabled);

private:
    void Replace(dGeomID geom, bool turnedOntoY);
    void PlaceOnBody();

    dSpaceID m_space;
    dBodyID m_body;
    OdeCategory m_category;
    void* m_owner;
    dGeomID m_geom = nullptr;
    bool m_turnedOntoY = false;
    SPVector3 m_position;
    SPQuaternion m_rotation;
    int m_material = 0;
    bool m_enabled = true;
};

// The geom's wrapper, stored as its data.
inline OdeGeometry* GeometryOf(dGeomID geom) { return static_cast<OdeGeometry*>(dGeomGetData(geom)); }

// Conversions between our vectors and quaternions and ODE's.
inline SPVector3 FromOde(const dReal* v) { return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}; }
inline void ToOdeQuaternion(const SPQuaternion& q, dQuaternion out)
{
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}
inline SPQuaternion FromOdeQuaternion(const dReal* q)
{
    return {static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]), static_cast<float>(q[0])};
}

}  // namespace Platform
