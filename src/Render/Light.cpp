/*
 * Refreshes a light's position from its owner on request, and clones the light for another object.
 */
#include "Render/Light.h"

#include "Scene/GameObject.h"

const Platform::GfxLight& CPLight::GetLight()
{
    // Without an owner the position stays as last set; row 3 of the matrix holds the translation.
    if (m_owner != nullptr) {
        const SPMatrix& world = m_owner->WorldMatrix();
        m_light.position = {world[3][0], world[3][1], world[3][2]};
    }
    return m_light;
}

CPPtr<CPManagedObject> CPLight::CloneBody(CPGameObject& owner) const
{
    CPPtr<CPLight> copy = MakeManaged<CPLight>();
    copy->m_light = m_light;
    copy->m_owner = &owner;
    return copy;
}
