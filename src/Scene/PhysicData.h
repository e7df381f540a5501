// CPPhysicData: a game object's physics description as the mesh loaders read it: the main record
// with the shape, size and mass of the whole part, and the part's further collision shapes. It
// has no body yet: the physics of a level makes one from the records, so until then moving the
// object moves nothing here. A copy for a clone takes the records and no body.
#pragma once

#include <vector>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"
#include "Scene/ObjectPhysics.h"

class CPGameObject;

// One collision shape: the main record of a description, or an entry of its geometry records.
struct SPPhysicShape {
    enum ShapeKind : int {
        kBox = 0,
        kCylinder = 1,
    };

    int shapeKind = kBox;
    SPVector3 position;        // relative to the owner
    SPQuaternion orientation;  // relative to the owner
    float sizeA = 0;           // size along x
    float sizeB = 0;           // height, the size along z
    float sizeC = 0;           // size along y
    float diameter = 0;        // a cylinder's, as the mesh files give it
    float mass = 0;            // negative: an animated body rather than a rigid one
};

class CPPhysicData : public CPObjectPhysics {
public:
    MANAGED_CLASS(CPPhysicData, "CPPhysicData")

    // An empty description of the owner (kept without a reference), without a body.
    explicit CPPhysicData(CPGameObject* owner) : m_owner(owner) {}

    // Moves or turns the animated body along with the owner; there is no body yet.
    void SetBodyPosition(const SPVector3&) override {}
    void SetBodyRotation(const SPQuaternion&) override {}
    // A description of `owner` with the same records, without a body.
    CPPtr<CPObjectPhysics> CopyFor(CPGameObject& owner) const override;

    CPGameObject* Owner() const { return m_owner; }
    SPPhysicShape& MainRecord() { return m_mainRecord; }
    const SPPhysicShape& MainRecord() const { return m_mainRecord; }
    std::vector<SPPhysicShape>& GeometryRecords() { return m_geometryRecords; }
    const std::vector<SPPhysicShape>& GeometryRecords() const { return m_geometryRecords; }

protected:
    ~CPPhysicData() override = default;

private:
    std::vector<SPPhysicShape> m_geometryRecords;
    CPGameObject* m_owner;  // no reference
    SPPhysicShape m_mainRecord;
};
