// OdeSensor: a line fixed in a body's frame, tested against the world before each step: the
// nearest shape of another body or the ground that the line reaches gives its depth, normal and
// contact point.
#pragma once

#include <ode/ode.h>

#include "Platform/Physics.h"

namespace Platform {

class OdeSensor : public PhysicsSensor {
public:
    explicit OdeSensor(dBodyID body);
    ~OdeSensor() override;
    OdeSensor(const OdeSensor&) = delete;
    OdeSensor& operator=(const OdeSensor&) = delete;

    void SetLineSensor(const SPVector3& start, const SPVector3& line) override;
    float DetectDepth() const override { return m_depth; }
    SPVector3 DetectNormal() const override { return m_normal; }
    SPVector3 DetectContactPoint() const override { return m_contact; }
    SPVector3 LineUnitVector() const override;
    SPVector3 LinePosition() const override { return m_start; }

    // Places the line in the world as the body stands now and finds what it reaches in `space`.
    void Detect(dSpaceID space);

private:
    static void OnPair(void* data, dGeomID ray, dGeomID other);

    dBodyID m_body;
    dGeomID m_ray;
    SPVector3 m_start;
    SPVector3 m_line{0, 0, -1};
    float m_nearest = 0;
    float m_depth = 0;
    SPVector3 m_normal;
    SPVector3 m_contact;
};

}  // namespace Platform
