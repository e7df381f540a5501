/*
 * Keeps an object's world matrix in step with its position, rotation and parent. The setters only
 * store a value and mark the object dirty; UpdateTransform later rebuilds the matrices, pushes the
 * change down to the children and hands the result to a mesh body. Script lookup climbs the parent
 * chain, while fire materials spread down the child tree.
 */
#include "World/GameObject.h"

#include <utility>

#include "Render/Material.h"
#include "Render/RenderObject.h"
#include "Render/Renderable.h"

CPGameObject::CPGameObject(std::string name) : m_name(std::move(name)) {}

CPGameObject::~CPGameObject() = default;

void CPGameObject::SetPosition(const SPVector3& position)
{
    m_position = position;
    m_renderStale = false;
    m_dirty = true;
}

void CPGameObject::SetRotation(const SPQuaternion& rotation)
{
    m_rotation = rotation;
    m_renderStale = false;
    m_dirty = true;
}

void CPGameObject::UpdateTransform()
{
    if (!m_dirty)
        return;
    // Rotation comes before translation, so the object turns about its own origin and not about
    // its parent's.
    m_local = MatrixRotationQuaternion(m_rotation) *
              MatrixTranslation(m_position.x, m_position.y, m_position.z);
    m_world = m_parent ? m_local * m_parent->m_world : m_local;
    // A child's world matrix hangs on this one, so it is rebuilt too.
    for (const CPPtr<CPGameObject>& child : m_children) {
        // Without the mark a child that has not moved itself would return at once and keep a
        // matrix built on the old parent.
        child->m_dirty = true;
        child->UpdateTransform();
    }
    CopyWorldToBody();
    m_renderStale = true;
    m_dirty = false;
}

void CPGameObject::CopyWorldToBody()
{
    if (m_kind != kStaticMesh && m_kind != kAnimatedMesh)
        return;
    if (auto* renderable = dynamic_cast<CPRenderable*>(m_body.Get()))
        renderable->SetWorldMatrix(m_world);
}

void CPGameObject::AddChild(const CPPtr<CPGameObject>& child)
{
    // An object that is its own child would make UpdateTransform and ApplyMaterial recurse without
    // end.
    if (!child || child.Get() == this)
        return;
    m_children.push_back(child);
    child->m_parent = this;
}

CPGameObject* CPGameObject::GetScriptOwner()
{
    CPGameObject* object = this;
    while (object->m_script == nullptr && object->m_parent != nullptr)
        object = object->m_parent;
    return object;
}

void CPGameObject::SetFireMaterial(CPPtr<CPMaterial> material) { m_fireMaterial = std::move(material); }

void CPGameObject::ApplyMaterial()
{
    if (m_fireMaterial && m_kind == kStaticMesh) {
        if (auto* mesh = dynamic_cast<CPRenderObject*>(m_body.Get()))
            mesh->SetMaterial(m_fireMaterial);
    }
    for (const CPPtr<CPGameObject>& child : m_children)
        child->ApplyMaterial();
}
