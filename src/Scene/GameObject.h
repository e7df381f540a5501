// CPGameObject: the base of everything placed in the world (level objects, the player's car,
// shots, enemies' models, interface screens) and of every part of a loaded mesh. Objects form
// trees: each has a name, a position and orientation relative to its parent from which its world
// matrix follows, collision boxes and two summary boxes, at most one render body of one kind,
// and optionally a physics description, a script, a controlling enemy and part animations. An
// object enters the world by Activate and leaves it by Deactivate, telling its script
// "add_object" and "delete_object". The ray test, damage, fire and the hooks to the controlling
// enemy are here too.
//
// The scene knows the renderer, the physics and the AI only through the small interfaces of
// this folder (RenderBody.h, ObjectPhysics.h, ObjectController.h, ObjectAnimation.h,
// FlameSource.h); the materials it keeps are the renderer's, held as managed objects.
#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/Aabb.h"
#include "Core/ManagedObject.h"
#include "Core/Obb.h"
#include "Platform/Math.h"
#include "Scene/AnimationRequest.h"
#include "Scene/ObjectAnimation.h"
#include "Scene/ObjectPhysics.h"

class CPLuaScript;
class CPObjectController;
class CPRenderBody;
struct SPRayQuery;

// Scales every blow a game object passes on to its controlling enemy; the player's car sets it
// from its equipment. 1.0 at start.
extern float g_DamageFactor;

class CPGameObject : public CPManagedObject {
public:
    // Kinds of render body.
    enum Kind : int {
        kStaticMesh = 0,      // a CPRenderObject
        kAnimatedMesh = 1,    // a CPAnimatedObject
        kLight = 2,           // a CPLight
        kSprite = 3,          // a CPSprite
        kParticleSystem = 4,  // a CPParticleSystem, a task of its own
        kOwnBody = 5,         // a body of a shot class's own, or none: no rule of the kinds applies
    };

    // Visible, static, colliding, casting a shadow, dirty and transform-changed; identity
    // matrices, no body, no children; the creator sets the kind.
    explicit CPGameObject(std::string name);

    int ObjectSize() const override { return static_cast<int>(sizeof(CPGameObject)); }
    // "CPGameObject - " and the name.
    std::string ClassName() const override { return "CPGameObject - " + m_name; }

    // Appends this object and then, depth first, its whole subtree, each with a reference.
    virtual void Collect(std::vector<CPPtr<CPGameObject>>& objects);
    // Once until deactivated: starts the idle part animation and a visible particle body,
    // activates the children, adds the script as a task and sends it "add_object" with this
    // object's handle, which carries one reference for the script.
    virtual void Activate(int priority);
    // Once until activated again: stops the particle body and the part animation, deactivates the
    // children and sends the script "delete_object"; the script's task goes on.
    virtual void Deactivate();
    // Makes this object a copy of the source tree (a prototype's clone): bodies, boxes, part
    // animations, children, materials, transforms, flags, script and physics description.
    virtual void CopyFrom(const CPGameObject& source);
    // The part animation ended a pass: "animation_end" with this object's handle.
    virtual void OnAnimationEnd();

    // ---- transform ----
    const SPVector3& GetPosition() const { return m_position; }
    // Stores the position for the next UpdateTransform and moves an animated physics body along.
    void SetPosition(const SPVector3& position);
    const SPQuaternion& GetRotation() const { return m_rotation; }
    void SetRotation(const SPQuaternion& rotation);
    // When dirty: rebuilds the matrices, the boxes and the children's transforms, then raises the
    // transform-changed flag and hands the world matrix to a mesh body.
    void UpdateTransform();
    // Places a root in the world without moving it: the parent matrix becomes `matrix`, applied
    // by the next UpdateTransform. A parent's update replaces it for a child.
    void SetParentMatrix(const SPMatrix& matrix);
    const SPMatrix& ParentMatrix() const { return m_parentMatrix; }
    const SPMatrix& LocalMatrix() const { return m_local; }
    const SPMatrix& WorldMatrix() const { return m_world; }
    bool IsDirty() const { return m_dirty; }
    // Raised whenever the world matrix was rebuilt; the render body lowers it once it has
    // transformed its vertices.
    bool TransformChanged() const { return m_transformChanged; }
    void ClearTransformChanged() { m_transformChanged = false; }

    // ---- tree ----
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // Makes this object the child's parent and files it under its name, replacing an earlier
    // child of that name in the name table.
    void AddChild(const CPPtr<CPGameObject>& child);
    // Appends a child that stays a root of its own: no parent link and no entry in the name
    // table (an interface screen's cursors and texts, placed in screen positions).
    void AppendChild(const CPPtr<CPGameObject>& child);
    // The child of that name in the subtree below this object, own children first; empty when none.
    CPPtr<CPGameObject> FindChild(const std::string& name) const;
    // The child of that name among this object's own children only. A name that is not there is
    // entered with no object, so a later FindChild of it on this object ends empty at once.
    CPPtr<CPGameObject> GetNamedChild(const std::string& name);
    // The child of that name among this object's own children only; empty when none, and
    // nothing is entered.
    CPPtr<CPGameObject> OwnChild(const std::string& name) const;
    // The parent, or empty for a root or when the parent is gone.
    CPPtr<CPGameObject> GetParent() const { return CPPtr<CPGameObject>(m_parent); }
    const std::vector<CPPtr<CPGameObject>>& Children() const { return m_children; }

    // ---- render body and materials ----
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    const CPPtr<CPManagedObject>& Body() const { return m_body; }
    // The body's render side, found once when the body is set; null for a body without one.
    CPRenderBody* RenderBody() const { return m_renderBody; }
    // The body, of the object's kind; it learns its owner through its CPRenderBody side.
    void SetBody(const CPPtr<CPManagedObject>& body);
    // The renderer's materials: the fire overlay, handed to the mesh bodies by ApplyMaterial when
    // the object starts to burn, and the one its shadow is drawn with.
    const CPPtr<CPManagedObject>& FireMaterial() const { return m_fireMaterial; }
    void SetFireMaterial(const CPPtr<CPManagedObject>& material) { m_fireMaterial = material; }
    const CPPtr<CPManagedObject>& ShadowMaterial() const { return m_shadowMaterial; }
    void SetShadowMaterial(const CPPtr<CPManagedObject>& material) { m_shadowMaterial = material; }
    // Gives the fire material, when there is one, to a mesh body of this object and of every child.
    void ApplyMaterial();

    // ---- boxes ----
    // Copies the box into the own box; the bounding box becomes its world extent.
    void SetBoundingBox(const CPObb& box);
    std::vector<CPObb>& Boxes() { return m_boxes; }
    const std::vector<CPObb>& Boxes() const { return m_boxes; }
    const CPObb& OwnBox() const { return m_ownBox; }
    // The world extent of the box list and of the children's collision boxes.
    const SPAabb& CollisionBox() const { return m_collisionBox; }
    // The own box's world extent grown by the children's, and by the shadow when it casts one.
    const SPAabb& BoundingBox() const { return m_boundingBox; }

    // ---- animations ----
    // Files the part animation under the name, replacing an earlier one; "idle" becomes the
    // current animation and loops. The object is no longer static scenery.
    void SetAnimation(const std::string& name, const CPPtr<CPObjectAnimation>& animation);
    const CPPtr<CPObjectAnimation>& CurrentAnimation() const { return m_currentAnimation; }
    // An animated mesh switches to the request's animation (always with `restart`, otherwise only
    // when another one plays); then every child does the same.
    void PlayAnimation(const SPAnimationRequest& request, bool restart);

    // ---- script ----
    // Stores the script without a reference (the script manager owns scripts) and takes this
    // object and its subtree out of the static scenery.
    void SetScript(CPPtr<CPLuaScript> script);
    // The script with a reference, or empty; also empty once the script itself is gone.
    CPPtr<CPLuaScript> GetScript() const;
    // The nearest object up the parent chain, this one included, with a script; the root of the
    // chain when none has one.
    CPPtr<CPGameObject> GetScriptOwner();

    // ---- the world's ways of acting on it ----
    // Whether this object or a descendant is hit nearer than the query's length; the query is
    // shortened to the nearest hit and names it.
    bool CrossRay(SPRayQuery& query);
    // The same with the segment test set up by the caller for the query as it stands, so that a
    // list of objects shares one. Inline up to the collision box, which most objects of a list
    // lie off.
    bool CrossRay(SPRayQuery& query, const SPSegmentTest& segment)
    {
        return m_collision && segment.TouchesMostlyMissed(m_collisionBox.centre, m_collisionBox.halfExtents) &&
               CrossRayInBox(query);
    }
    // Asks the memory for what CrossRay reads first, ahead of a test soon to come.
    void AskAheadForRays() const
    {
        __builtin_prefetch(&m_collision);
        __builtin_prefetch(&m_collisionBox.halfExtents);
        __builtin_prefetch(&m_children + 1);
    }
    // Tells the object's own script "damage" with the amount (unless silent) and passes the blow,
    // scaled by the global damage factor, on to the controlling enemy.
    void Damage(const SPVector3& position, const SPVector3& direction, float amount, float valueB, bool silent,
                float valueD);
    // Once for an object with a flame type: a clone of that flame system burns on a new child
    // "flame"; then the children, recursively.
    void SetOnFire();
    // With a controlling enemy, a coin toss decides whether its gib-on-death flag takes the value.
    void SetGibOnDeath(bool gib);
    void OnAnimationStopped();
    void OnAnimationReport(float value);
    void OnAnimationSecondFrame(float value);

    // ---- slots for the physics, the car and the controlling enemy ----
    const CPPtr<CPObjectPhysics>& Physics() const { return m_physics; }
    void SetPhysics(const CPPtr<CPObjectPhysics>& physics) { m_physics = physics; }
    // The physics car of the player's car object; empty for every other object.
    CPPtr<CPManagedObject> GetCar() const { return m_car; }
    void SetCar(const CPPtr<CPManagedObject>& car) { m_car = car; }
    CPObjectController* Controller() const { return m_controller; }
    void SetController(CPObjectController* controller) { m_controller = controller; }

    // ---- flags and free text ----
    bool IsActive() const { return m_active; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsStatic() const { return m_static; }
    void SetStatic(bool isStatic) { m_static = isStatic; }
    bool HasCollision() const { return m_collision; }
    void SetCollision(bool collision) { m_collision = collision; }
    bool CastsShadow() const { return m_shadow; }
    // The flag of this object and of every descendant.
    void SetShadow(bool shadow);
    // The flag of this object alone, as a part's description gives it.
    void SetOwnShadow(bool shadow) { m_shadow = shadow; }
    int FlameType() const { return m_flameType; }
    void SetFlameType(int flameType) { m_flameType = flameType; }
    const std::string& Param() const { return m_param; }
    void SetParam(std::string param) { m_param = std::move(param); }

protected:
    // Deactivates, lets go of the parent and the children, stops a particle body and releases
    // what the object holds; the script is not released.
    ~CPGameObject() override;

private:
    // The segment meets the collision box: the object's own boxes, then its children's.
    bool CrossRayInBox(SPRayQuery& query);
    CPTask* ParticleTask() const;
    void StartParticleTask(int priority);
    void SendToScript(const char* command) const;
    void ClearStaticDown();
    void RemoveChild(const CPGameObject* child);
    void CopyBodyFrom(const CPGameObject& source);
    void CopyChildrenFrom(const CPGameObject& source);
    void AddFlameChild(const CPPtr<CPManagedObject>& flame);

    // What a ray test reads, together at the front, so that testing an object loads few lines.
    bool m_collision = true;
    CPLuaScript* m_script = nullptr;  // no reference: the script manager owns scripts
    CPGameObject* m_parent = nullptr;  // no reference
    SPAabb m_collisionBox;
    std::vector<CPObb> m_boxes;
    std::vector<CPPtr<CPGameObject>> m_children;
    int m_flameType = -1;
    bool m_active = false;
    std::unordered_map<std::string, CPPtr<CPObjectAnimation>> m_animations;
    CPPtr<CPObjectAnimation> m_currentAnimation;
    SPAabb m_boundingBox;
    CPObb m_ownBox;
    SPMatrix m_parentMatrix = MatrixIdentity();
    SPMatrix m_local = MatrixIdentity();
    SPMatrix m_world = MatrixIdentity();
    SPVector3 m_position;
    SPQuaternion m_rotation;
    bool m_dirty = true;
    std::unordered_map<std::string, CPPtr<CPGameObject>> m_childrenByName;
    std::string m_name;
    bool m_visible = true;
    bool m_static = true;
    std::string m_param;
    CPObjectController* m_controller = nullptr;  // not owned
    CPPtr<CPManagedObject> m_shadowMaterial;
    CPPtr<CPManagedObject> m_fireMaterial;
    bool m_transformChanged = true;
    bool m_shadow = true;
    CPPtr<CPManagedObject> m_body;
    CPRenderBody* m_renderBody = nullptr;  // m_body seen as a render body
    int m_kind = kOwnBody;
    CPPtr<CPObjectPhysics> m_physics;
    CPPtr<CPManagedObject> m_car;
};

// Every object of a list in turn against one segment test, set up again whenever a hit shortens
// the query; on return `segment` is the query's as it stands.
bool CrossEach(std::span<const CPPtr<CPGameObject>> objects, SPRayQuery& query, SPSegmentTest& segment);
bool CrossEach(std::span<const CPPtr<CPGameObject>> objects, SPRayQuery& query);
// Appends every object of a list whose collision box touches the sphere.
void AppendTouching(std::span<const CPPtr<CPGameObject>> objects, const SPVector3& centre, float radius,
                    std::vector<CPPtr<CPGameObject>>& result);
