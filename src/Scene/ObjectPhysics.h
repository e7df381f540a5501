// CPObjectPhysics: what a game object asks of its physics description (the physics wrapper's
// description derives from it): follow the object's moves with its animated body, and copy
// itself for a clone of the object.
#pragma once

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

class CPGameObject;

class CPObjectPhysics : public CPManagedObject {
public:
    // Moves an animated body along; nothing without one.
    virtual void SetBodyPosition(const SPVector3& position) = 0;
    virtual void SetBodyRotation(const SPQuaternion& rotation) = 0;
    // A new description of `owner` with this one's record and shapes, without a body yet.
    virtual CPPtr<CPObjectPhysics> CopyFor(CPGameObject& owner) const = 0;
};
