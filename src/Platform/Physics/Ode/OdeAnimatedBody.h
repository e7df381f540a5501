// OdeAnimatedBody: an ODE kinematic body: it goes where it is put, pushes rigid bodies and is
// not pushed.
#pragma once

#include "Platform/Physics/Ode/OdeBodyParts.h"

namespace Platform {

class OdeAnimatedBody : public AnimatedBody {
public:
    OdeAnimatedBody(dWorldID world, dSpaceID space, OdeBudget& budget);

    PhysicsGeometry* AddGeometry() override { return m_parts.AddGeometry(); }
    void UpdateBoundingInfo() override {}
    void SetPos(const SPVector3& position) override { m_parts.SetPos(position); }
    SPVector3 GetPos() const override { return m_parts.GetPos(); }
    void SetRotation(const SPQuaternion& rotation) override { m_parts.SetRotation(rotation); }
    void SetActive(bool active) override { m_parts.SetActive(active); }
    bool IsActive() const override { return m_parts.IsActive(); }
    void SetUserData(void* data) override { m_parts.userData = data; }
    void* UserData() const override { return m_parts.userData; }

private:
    OdeBodyParts m_parts;
};

}  // namespace Platform
