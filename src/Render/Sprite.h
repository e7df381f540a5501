// CPSprite: a camera-facing square (the body of a game object of kind 3). It is always merged: each
// fill writes one quad in the view plane of g_CurrentCamera around its owner's world position,
// turned by its angle, with its colour and texture rectangle.
#pragma once

#include <cstdint>

#include "Render/Renderable.h"

class CPGameObject;

class CPSprite : public CPRenderable {
public:
    MANAGED_CLASS(CPSprite, "CPSprite")

    // A white square of that half size showing the whole texture, without owner or material.
    explicit CPSprite(float halfSize);

    int GetDrawMode() const override { return kDrawMerged; }
    // Sprites are always merged.
    void SetDrawMode(int mode) override {}
    int GetVertexCount() const override { return 4; }
    int GetIndexCount() const override { return 6; }
    // The quad facing the current camera; nothing without an owner or a camera to face.
    bool Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base) override;
    const CPPtr<CPMaterial>& GetMaterial() const override;

    // The owner is kept without a reference.
    void SetOwner(CPPtr<CPGameObject> owner) { m_owner = owner.Get(); }
    void SetMaterial(CPPtr<CPMaterial> material);
    // The body of a game object of kind 3; a clone has the same half size, material and angle.
    void SetBodyOwner(CPGameObject* owner) override { m_owner = owner; }
    CPPtr<CPManagedObject> CloneBody(CPGameObject& owner) const override;

    CPGameObject* Owner() const { return m_owner; }
    float Angle() const { return m_angle; }
    void SetAngle(float angle) { m_angle = angle; }
    std::uint32_t Colour() const { return m_colour; }
    void SetColour(std::uint32_t colour) { m_colour = colour; }
    // The texture coordinates of the first corner and of the opposite one.
    void SetTextureRect(float startU, float startV, float endU, float endV);

protected:
    ~CPSprite() override;

private:
    CPGameObject* m_owner = nullptr;  // no reference
    CPPtr<CPMaterial> m_material;
    float m_halfSize;
    float m_angle = 0;
    std::uint32_t m_colour = 0xFFFFFFFFu;
    float m_startU = 0, m_startV = 0;
    float m_endU = 1, m_endV = 1;
};
