// What rigid and animated bodies share: their ODE body, their shapes and their user data, and
// the switch that takes a body and its shapes out of the simulation and puts them back.
#pragma once

#include <memory>
#include <vector>

#include <ode/ode.h>

#include "Platform/Physics/Ode/OdeBudget.h"
#include "Platform/Physics/Ode/OdeGeometry.h"

namespace Platform {

class OdeBodyParts {
public:
    OdeBodyParts(dWorldID world, dSpaceID space, OdeBudget& budget, OdeCategory category, void* owner);
    // Gives its shapes back to the budget.
    ~OdeBodyParts();
    OdeBodyParts(const OdeBodyParts&) = delete;
    OdeBodyParts& operator=(const OdeBodyParts&) = delete;

    dBodyID Body() const { return m_body; }
    // A new empty shape; null beyond the world's limit.
    OdeGeometry* AddGeometry();
    int GeometryCount() const { return static_cast<int>(m_geometries.size()); }
    // Active is the owner's choice; an active body may still sleep while it rests, and wakes when
    // it is moved, pushed or touched.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void Wake()
    {
        if (m_active)
            dBodyEnable(m_body);
    }
    // A coordinate beyond the world's bounds takes the bound; NaN takes the origin's.
    void SetPos(const SPVector3& position);
    SPVector3 GetPos() const { return FromOde(dBodyGetPosition(m_body)); }
    void SetRotation(const SPQuaternion& rotation);
    void* userData = nullptr;

private:
    dBodyID m_body;
    bool m_active = true;
    dSpaceID m_space;
    OdeBudget& m_budget;
    OdeCategory m_category;
    void* m_owner;
    std::vector<std::unique_ptr<OdeGeometry>> m_geometries;
};

}  // namespace Platform
