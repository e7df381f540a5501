// CPGameObject: the managed base of everything placed in the world. This is the part of it that
// drawing needs: the kind and render body, the position, orientation and world matrix with their
// dirty and render-stale flags, the children, and the visible and shadow flags; and the part that
// burning needs: the script owner and the fire-overlay material.
#pragma once

#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

class CPLuaScript;
class CPMaterial;

class CPGameObject : public CPManagedObject {
public:
    int ObjectSize() const override { return static_cast<int>(sizeof(CPGameObject)); }
    // "CPGameObject - " and the name.
    std::string ClassName() const override { return "CPGameObject - " + m_name; }

    // Kinds of render body.
    enum Kind : int {
        kStaticMesh = 0,      // a CPRenderObject
        kAnimatedMesh = 1,    // a CPAnimatedObject
        kLight = 2,           // a CPLight
        kSprite = 3,          // a CPSprite
        kParticleSystem = 4,  // a CPParticleSystem
        kGroup = 5,           // no body
    };

    // Visible, casting a shadow, identity transforms, render-stale, no children; the creator
    // sets the kind.
    explicit CPGameObject(std::string name);

    // Stores the position; the world matrix follows at the next UpdateTransform.
    void SetPosition(const SPVector3& position);
    void SetRotation(const SPQuaternion& rotation);
    // When dirty: rebuilds the local and world matrices, the children's too, copies the world
    // matrix into a mesh body and raises the render-stale flag.
    void UpdateTransform();
    // Appends the child and becomes its parent.
    void AddChild(const CPPtr<CPGameObject>& child);

    const std::string& Name() const { return m_name; }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    // The render body: a CPRenderable for kinds 0, 1 and 3, a CPLight for kind 2.
    const CPPtr<CPManagedObject>& Body() const { return m_body; }
    void SetBody(const CPPtr<CPManagedObject>& body) { m_body = body; }
    const SPVector3& Position() const { return m_position; }
    const SPQuaternion& Rotation() const { return m_rotation; }
    const SPMatrix& WorldMatrix() const { return m_world; }
    bool IsDirty() const { return m_dirty; }
    // Raised whenever the world matrix was rebuilt; the render body lowers it once it has
    // transformed its vertices.
    bool IsRenderStale() const { return m_renderStale; }
    void LowerRenderStale() { m_renderStale = false; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool CastsShadow() const { return m_shadow; }
    void SetShadow(bool shadow) { m_shadow = shadow; }
    const std::vector<CPPtr<CPGameObject>>& Children() const { return m_children; }
    CPGameObject* Parent() const { return m_parent; }

    // --- Burning: what a particle system needs to set its owner on fire --------------------
    // Stores the script without a reference (null: none).
    void SetScript(CPLuaScript* script) { m_script = script; }
    // The nearest object up the parent chain, this one included, that has a script; the
    // topmost ancestor when none has one. Never null.
    CPGameObject* GetScriptOwner();
    // Holds the material the body takes when the object burns (empty: none).
    void SetFireMaterial(CPPtr<CPMaterial> material);
    // Through the whole tree: an object with a fire-overlay material gives it to its mesh body.
    void ApplyMaterial();

protected:
    ~CPGameObject() override;

private:
    void CopyWorldToBody();

    std::string m_name;
    int m_kind = kGroup;
    CPPtr<CPManagedObject> m_body;
    SPVector3 m_position;
    SPQuaternion m_rotation;
    SPMatrix m_local = MatrixIdentity();
    SPMatrix m_world = MatrixIdentity();
    bool m_dirty = false;
    bool m_renderStale = true;
    std::vector<CPPtr<CPGameObject>> m_children;
    CPGameObject* m_parent = nullptr;  // no reference
    bool m_visible = true;
    bool m_shadow = true;
    CPLuaScript* m_script = nullptr;  // no reference
    CPPtr<CPMaterial> m_fireMaterial;
};
