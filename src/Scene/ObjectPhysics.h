// CPObjectPhysics: what a game object and the level ask of its physics description: follow the
// object's moves with its animated body, copy itself for a clone of the object, and take the
// object into the simulation and out again.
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
    // Gives the object a body in the simulation when it has none, and takes it away again.
    virtual void Enable() {}
    virtual void Disable() {}
};
