/*
 * Holds a mesh twice, in model space and in world space, and hands the world copy to a shared
 * batch. A fill first refreshes the world copy if the owner reports a changed transform, then
 * copies it or passes it through the effects, and shifts the indices by the batch's base. Objects
 * that are not merged use a chunk instead, which CopyFrom requests again for the copy. Code that
 * builds the geometry must size both vertex lists alike, since TransformVertices never resizes the
 * world list.
 */
#include "Render/RenderObject.h"

#include <algorithm>
#include <utility>

#include "Render/Material.h"
#include "Render/PRender.h"
#include "Scene/GameObject.h"

CPRenderObject::CPRenderObject(CPGameObject* owner) : m_owner(owner) {}

CPRenderObject::~CPRenderObject() = default;

void CPRenderObject::SetMaterial(CPPtr<CPMaterial> material) { m_material = std::move(material); }

void CPRenderObject::SetBodyMaterial(const CPPtr<CPManagedObject>& material)
{
    // An empty pointer, or an object that is no CPMaterial, casts to null and leaves the body
    // without a material.
    SetMaterial(CPPtr<CPMaterial>(dynamic_cast<CPMaterial*>(material.Get())));
}

CPPtr<CPManagedObject> CPRenderObject::CloneBody(CPGameObject& owner) const
{
    CPPtr<CPRenderObject> copy = MakeManaged<CPRenderObject>(&owner);
    copy->CopyFrom(CPPtr<CPRenderObject>(const_cast<CPRenderObject*>(this)));
    // CopyFrom has just put the source's owner in place, so the new one is set again; otherwise
    // the clone would follow the original object's matrix.
    copy->SetOwner(&owner);
    return copy;
}

void CPRenderObject::AddVertexEffect(std::unique_ptr<CPVertexEffect> effect)
{
    if (effect)
        m_effects.push_back(std::move(effect));
}

void CPRenderObject::SetChunk(const std::string& name, SPRenderChunk* chunk)
{
    m_chunkName = name;
    m_chunk = chunk;
}

void CPRenderObject::TransformVertices()
{
    if (m_drawMode != kDrawMerged || m_owner == nullptr)
        return;
    const SPMatrix& world = m_owner->WorldMatrix();
    const std::size_t count = std::min(m_vertices.size(), m_worldVertices.size());
    for (std::size_t i = 0; i < count; ++i)
        MoveToWorld(m_vertices[i], world, m_worldVertices[i]);
}

bool CPRenderObject::Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base)
{
    const int count = static_cast<int>(m_worldVertices.size());
    // The batch made room for GetVertexCount vertices: anything else is not written.
    if (m_drawMode != kDrawMerged || count == 0 || count != GetVertexCount())
        return false;
    if (m_owner != nullptr && m_owner->TransformChanged()) {
        TransformVertices();
        m_owner->ClearTransformChanged();
    }
    if (m_effects.empty())
        std::copy(m_worldVertices.begin(), m_worldVertices.end(), vertices);
    else
        CPVertexEffect::ApplyChain(m_effects, vertices, count,
                                   [this](int i) { return m_worldVertices[static_cast<std::size_t>(i)]; });
    // With base 100 a stored index 2 becomes 102. The sum is cut to 16 bits, so base plus the
    // highest index must stay within 65535.
    for (std::size_t k = 0; k < m_indices.size(); ++k)
        indices[k] = static_cast<std::uint16_t>(m_indices[k] + base);
    return true;
}

void CPRenderObject::PrefetchFill() const
{
    const auto* bytes = reinterpret_cast<const char*>(m_worldVertices.data());
    const std::size_t size = m_worldVertices.size() * sizeof(SPVertex);
    for (std::size_t at = 0; at < size; at += 64)
        __builtin_prefetch(bytes + at);
    __builtin_prefetch(m_indices.data());
}

void CPRenderObject::CopyFrom(CPPtr<CPRenderObject> other)
{
    // Copying from itself would clear the very effects that are cloned below.
    if (!other || other.Get() == this)
        return;
    m_owner = other->m_owner;
    m_vertices = other->m_vertices;
    m_worldVertices = other->m_worldVertices;
    m_indices = other->m_indices;
    m_material = other->m_material;
    SetDrawMode(other->GetDrawMode());
    // Comes after the mode and the geometry are copied: the block is made from this object's own
    // arrays.
    if (m_drawMode != kDrawMerged) {
        m_chunkName = other->m_chunkName;
        m_chunk = CPRender::Instance
                      ? CPRender::Instance->CreateRenderBlock(m_chunkName, m_vertices.data(), GetVertexCount(),
                                                              m_indices.data(), GetIndexCount())
                      : nullptr;
    }
    m_effects.clear();
    for (const auto& effect : other->m_effects)
        m_effects.push_back(effect->Clone());
}
