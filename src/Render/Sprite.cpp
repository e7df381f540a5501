/*
 * Turns an owner's position and the current camera's axes into one textured quad on each Fill.
 * Nothing is cached between fills, so changes of angle, colour or texture rectangle show at the
 * next one. The owner is a plain pointer and must outlive its use here.
 */
#include "Render/Sprite.h"

#include <utility>

#include "Render/Camera.h"
#include "Render/Material.h"
#include "Scene/GameObject.h"

CPSprite::CPSprite(float halfSize) : m_halfSize(halfSize) {}

CPSprite::~CPSprite() = default;

const CPPtr<CPMaterial>& CPSprite::GetMaterial() const { return m_material; }

void CPSprite::SetMaterial(CPPtr<CPMaterial> material) { m_material = std::move(material); }

CPPtr<CPManagedObject> CPSprite::CloneBody(CPGameObject& owner) const
{
    CPPtr<CPSprite> copy = MakeManaged<CPSprite>(m_halfSize);
    // Colour and texture rectangle are not copied: a clone starts white with the whole texture.
    copy->m_material = m_material;
    copy->m_angle = m_angle;
    copy->m_owner = &owner;
    return copy;
}

void CPSprite::SetTextureRect(float startU, float startV, float endU, float endV)
{
    m_startU = startU;
    m_startV = startV;
    m_endU = endU;
    m_endV = endV;
}

bool CPSprite::Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base)
{
    if (m_owner == nullptr || g_CurrentCamera == nullptr)
        return false;
    // The camera's axes in the world, moved to the owner's position.
    SPMatrix facing = g_CurrentCamera->InverseView();
    const SPMatrix& world = m_owner->WorldMatrix();
    // Only the translation row is replaced, so the owner's own rotation and scale do not affect
    // the sprite.
    facing[3][0] = world[3][0];
    facing[3][1] = world[3][1];
    facing[3][2] = world[3][2];
    // The turn comes first, in the sprite's own plane, and only then the facing.
    const SPMatrix m = MatrixRotationZ(m_angle) * facing;
    const float s = m_halfSize;
    const struct {
        float x, y, u, v;
    } corners[4] = {
        {-s, -s, m_startU, m_startV},
        {s, -s, m_endU, m_startV},
        {s, s, m_endU, m_endV},
        {-s, s, m_startU, m_endV},
    };
    for (int i = 0; i < 4; ++i) {
        const SPVector4 p = Vec4Transform(SPVector4(corners[i].x, corners[i].y, 0.0f, 1.0f), m);
        SPVertex vertex;
        vertex.position = {p.x, p.y, p.z};
        vertex.diffuse = m_colour;
        vertex.tex0 = {corners[i].u, corners[i].v};
        vertices[i] = vertex;
    }
    const std::uint16_t b = base;
    // With base 8 the indices are 8, 10, 9 and 8, 11, 10.
    const std::uint16_t quad[6] = {0, 2, 1, 0, 3, 2};
    for (int k = 0; k < 6; ++k)
        indices[k] = static_cast<std::uint16_t>(b + quad[k]);
    return true;
}
