// CPLight: the body of a game object of kind 2, a point light that moves with its object. The
// render block hands its record to the renderer's light list whenever the object is queued.
#pragma once

#include "Core/ManagedObject.h"
#include "Platform/GfxTypes.h"
#include "Scene/RenderBody.h"

class CPGameObject;

class CPLight : public CPManagedObject, public CPRenderBody {
public:
    MANAGED_CLASS(CPLight, "CPLight")

    CPLight() { m_light.type = static_cast<Platform::GfxLightType>(0); }

    // The record with its position set to the owner's world translation first.
    const Platform::GfxLight& GetLight();

    Platform::GfxLight& Record() { return m_light; }
    CPGameObject* Owner() const { return m_owner; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }
    // The body of a game object of kind 2; a clone copies the record.
    void SetBodyOwner(CPGameObject* owner) override { m_owner = owner; }
    CPPtr<CPManagedObject> CloneBody(CPGameObject& owner) const override;

private:
    Platform::GfxLight m_light;
    CPGameObject* m_owner = nullptr;  // not owned
};
