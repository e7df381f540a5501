// CPRenderBody: what a game object asks of its render body, whatever its kind. The bodies are the
// renderer's managed objects and implement this beside their own base, so a game object needs
// none of the renderer's headers to be a game object.
#pragma once

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

class CPGameObject;
class CPTask;
struct SPAnimationRequest;

class CPRenderBody {
public:
    virtual ~CPRenderBody() = default;

    // The owner, kept without a reference; null once the owner is gone.
    virtual void SetBodyOwner(CPGameObject* owner) = 0;
    // A new body of the same kind made like this one, owned by `owner` (prototypes are copied so).
    virtual CPPtr<CPManagedObject> CloneBody(CPGameObject& owner) const = 0;
    // Meshes: the owner's world matrix, copied in whenever the owner rebuilt it.
    virtual void SetWorldMatrix(const SPMatrix&) {}
    // Meshes: the material to draw with, a material of the renderer.
    virtual void SetBodyMaterial(const CPPtr<CPManagedObject>&) {}
    // Animated meshes: switches to the requested animation.
    virtual void PlayAnimation(const SPAnimationRequest&, bool /*restart*/) {}
    // Particle systems: the task that emits the particles; null for the other kinds.
    virtual CPTask* BodyTask() { return nullptr; }
    // Bodies the render block batches (meshes, sprites) are its renderables.
    virtual bool IsBatched() const { return false; }
};
