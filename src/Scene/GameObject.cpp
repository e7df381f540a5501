/*
 * Builds the scene tree: each object has a transform, an optional render body, children,
 * animations, and links to a script, a controller and a physics part. Setters only store values
 * and mark the object dirty; UpdateTransform then computes the world matrix, hands it down to the
 * children and gathers their boxes on the way back up. Activate puts the object's tasks into the
 * kernel and announces it to its script, and Deactivate stops them and takes it back. CopyFrom
 * turns a prototype into an independent subtree, while ray tests, damage and fire work on the
 * finished tree.
 */
#include "Scene/GameObject.h"

#include <cstdio>
#include <utility>

#include "Core/Kernel.h"
#include "Core/Random.h"
#include "Scene/FlameSource.h"
#include "Scene/ObjectController.h"
#include "Scene/RayQuery.h"
#include "Scene/RenderBody.h"
#include "Script/LuaScript.h"
#include "Script/ScriptHandle.h"
#include "Script/ScriptManager.h"

// Scales the damage passed to controllers but not the amount told to scripts: with 0.5, a hit of
// 10 reaches the script as 10.000000 and the controller as 5.
float g_DamageFactor = 1.0f;
CPFlameSource* CPFlameSource::Instance = nullptr;

namespace {
constexpr int kFlamePriority = 200;

CPPtr<CPTask> AsTaskPointer(CPTask* task) { return CPPtr<CPTask>(task); }
}  // namespace

// The name tables start empty: most objects never file a name, and a table allocates nothing
// until it does, which keeps objects close together in memory.
CPGameObject::CPGameObject(std::string name) : m_name(std::move(name)) {}

CPGameObject::~CPGameObject()
{
    // Runs first, while the children and the script link are still in place for it to use.
    Deactivate();
    if (m_parent)
        m_parent->RemoveChild(this);
    // A child held elsewhere can outlive this object, so its plain parent pointer must not be left
    // behind.
    for (const CPPtr<CPGameObject>& child : m_children)
        child->m_parent = nullptr;
    // Deactivate returns early on an inactive object, but a flame's task is started without
    // activating its object, so it is stopped here as well.
    if (CPTask* particles = ParticleTask())
        particles->Stop();
    // The body may have other holders and would otherwise keep pointing at a destroyed owner.
    if (CPRenderBody* body = RenderBody())
        body->SetBodyOwner(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Transform

void CPGameObject::SetPosition(const SPVector3& position)
{
    m_position = position;
    // The matrices and boxes are out of date from here until UpdateTransform sets the flag again.
    m_transformChanged = false;
    m_dirty = true;
    if (m_physics)
        m_physics->SetBodyPosition(position);
}

void CPGameObject::SetRotation(const SPQuaternion& rotation)
{
    m_rotation = rotation;
    m_transformChanged = false;
    m_dirty = true;
    if (m_physics)
        m_physics->SetBodyRotation(rotation);
}

// On a child this value lasts only until the parent next recomputes, which overwrites it with the
// parent's world matrix. Unlike position and rotation, it is not passed to the physics part.
void CPGameObject::SetParentMatrix(const SPMatrix& matrix)
{
    m_parentMatrix = matrix;
    m_transformChanged = false;
    m_dirty = true;
}

void CPGameObject::UpdateTransform()
{
    // A clean object returns without visiting its children, so a child changed on its own needs
    // its own call.
    if (!m_dirty)
        return;
    // The rotation followed by the translation: the position is the fourth row.
    m_local = MatrixRotationQuaternion(m_rotation);
    m_local[3][0] = m_position.x;
    m_local[3][1] = m_position.y;
    m_local[3][2] = m_position.z;
    // Vectors are rows, so the local matrix comes first. Without rotation, a child at x = 1 under
    // a parent at x = 10 ends up at x = 11.
    m_world = m_local * m_parentMatrix;
    for (CPObb& box : m_boxes) {
        box.worldMatrix = box.localMatrix * m_world;
        box.Rebuild();
    }
    m_ownBox.worldMatrix = m_ownBox.localMatrix * m_world;
    m_ownBox.Rebuild();
    // Both boxes restart from this object's own extents, so nothing gathered in an earlier update
    // remains when the children are merged in below.
    m_boundingBox.SetFromObb(m_ownBox);
    m_collisionBox.FromObbs(m_boxes);
    for (const CPPtr<CPGameObject>& child : m_children) {
        child->m_transformChanged = false;
        child->m_parentMatrix = m_world;
        // The parent's matrix has changed, so the child must recompute even if nothing of its own
        // did; without the flag its UpdateTransform would return at once.
        child->m_dirty = true;
        child->UpdateTransform();
        // Merged after the child's update, when its boxes already cover its whole subtree.
        m_collisionBox.Merge(child->m_collisionBox);
        m_boundingBox.Grow(child->m_boundingBox);
    }
    if (m_shadow)
        m_boundingBox.Transform();
    // The centre comes last because the children and the shadow step can both change the box.
    m_boundingBox.UpdateCentre();
    m_transformChanged = true;
    m_dirty = false;
    if (m_kind == kStaticMesh || m_kind == kAnimatedMesh) {
        if (CPRenderBody* body = RenderBody())
            body->SetWorldMatrix(m_world);
    }
}

// The bounding box follows at once from the box as given. The object is not marked dirty, so the
// world matrix is applied to the new box only when a later change triggers UpdateTransform.
void CPGameObject::SetBoundingBox(const CPObb& box)
{
    m_ownBox = box;
    m_boundingBox.SetFromObb(m_ownBox);
}

// ---------------------------------------------------------------------------------------------
// Tree

void CPGameObject::AddChild(const CPPtr<CPGameObject>& child)
{
    if (!child)
        return;
    // An object cannot hang below itself or below its own subtree.
    for (const CPGameObject* up = this; up; up = up->m_parent) {
        if (up == child.Get())
            return;
    }
    child->m_parent = this;
    m_children.push_back(child);
    // The list keeps every child but the table keeps one per name: after adding two children
    // called "flame", both are in the list and the name finds the second.
    m_childrenByName[child->m_name] = child;
}

// Joins the list only. The child's parent link and the name table stay as they are, so FindChild
// searches inside the child but does not find it here by its own name.
void CPGameObject::AppendChild(const CPPtr<CPGameObject>& child)
{
    if (child && child.Get() != this)
        m_children.push_back(child);
}

void CPGameObject::RemoveChild(const CPGameObject* child)
{
    for (auto entry = m_children.begin(); entry != m_children.end(); ++entry) {
        if (entry->Get() == child) {
            m_children.erase(entry);
            break;
        }
    }
    auto named = m_childrenByName.find(child->m_name);
    // A later child of the same name may have taken over the entry, which must then stay.
    if (named != m_childrenByName.end() && named->second.Get() == child)
        m_childrenByName.erase(named);
}

// The object's own table is asked before any subtree, so a direct child wins over a deeper one of
// the same name. Below that the search goes depth first in list order.
CPPtr<CPGameObject> CPGameObject::FindChild(const std::string& name) const
{
    auto named = m_childrenByName.find(name);
    if (named != m_childrenByName.end())
        return named->second;
    for (const CPPtr<CPGameObject>& child : m_children) {
        if (CPPtr<CPGameObject> found = child->FindChild(name))
            return found;
    }
    return {};
}

// An unknown name is added to the table with an empty pointer; OwnChild looks up without changing
// the table.
CPPtr<CPGameObject> CPGameObject::GetNamedChild(const std::string& name) { return m_childrenByName[name]; }

CPPtr<CPGameObject> CPGameObject::OwnChild(const std::string& name) const
{
    const auto named = m_childrenByName.find(name);
    return named != m_childrenByName.end() ? named->second : CPPtr<CPGameObject>();
}

void CPGameObject::Collect(std::vector<CPPtr<CPGameObject>>& objects)
{
    objects.emplace_back(this);
    for (const CPPtr<CPGameObject>& child : m_children)
        child->Collect(objects);
}

// ---------------------------------------------------------------------------------------------
// Render body, materials and animations

CPTask* CPGameObject::ParticleTask() const
{
    if (m_kind != kParticleSystem)
        return nullptr;
    CPRenderBody* body = RenderBody();
    return body ? body->BodyTask() : nullptr;
}

void CPGameObject::SetBody(const CPPtr<CPManagedObject>& body)
{
    // The old body is released before the new one is claimed, so setting the same body again still
    // leaves this object as its owner.
    if (CPRenderBody* old = RenderBody())
        old->SetBodyOwner(nullptr);
    m_body = body;
    // Something that is not a render body is still held in m_body, but the cast leaves
    // m_renderBody null.
    m_renderBody = dynamic_cast<CPRenderBody*>(m_body.Get());
    if (CPRenderBody* now = RenderBody())
        now->SetBodyOwner(this);
}

// Each object uses its own fire material; one without any still passes the call on to its
// children.
void CPGameObject::ApplyMaterial()
{
    if (m_fireMaterial && (m_kind == kStaticMesh || m_kind == kAnimatedMesh)) {
        if (CPRenderBody* body = RenderBody())
            body->SetBodyMaterial(m_fireMaterial);
    }
    for (const CPPtr<CPGameObject>& child : m_children)
        child->ApplyMaterial();
}

void CPGameObject::SetAnimation(const std::string& name, const CPPtr<CPObjectAnimation>& animation)
{
    m_animations[name] = animation;
    m_static = false;
    // Only "idle" becomes the current animation, the one Activate starts, and it is made to loop.
    // Other names are just stored.
    if (name == "idle") {
        m_currentAnimation = animation;
        if (animation)
            animation->SetLooping(true);
    }
}

void CPGameObject::PlayAnimation(const SPAnimationRequest& request, bool restart)
{
    if (m_kind == kAnimatedMesh) {
        if (CPRenderBody* body = RenderBody())
            body->PlayAnimation(request, restart);
    }
    for (const CPPtr<CPGameObject>& child : m_children)
        child->PlayAnimation(request, restart);
}

void CPGameObject::OnAnimationEnd() { SendToScript("animation_end"); }

// ---------------------------------------------------------------------------------------------
// Script

void CPGameObject::SetScript(CPPtr<CPLuaScript> script)
{
    ClearStaticDown();
    // A plain pointer that does not keep the script alive, which is why GetScript checks it before
    // each use.
    m_script = script.Get();
}

void CPGameObject::ClearStaticDown()
{
    m_static = false;
    for (const CPPtr<CPGameObject>& child : m_children)
        child->ClearStaticDown();
}

CPPtr<CPLuaScript> CPGameObject::GetScript() const
{
    // The manager may have let the script go (at shutdown): a dead script is no script.
    if (!m_script || !CPManagedObject::IsManaged(m_script))
        return {};
    return CPPtr<CPLuaScript>(m_script);
}

// Climbs to the nearest object with a live script. If there is none up to the root, the root
// itself is returned, so the result is never empty.
CPPtr<CPGameObject> CPGameObject::GetScriptOwner()
{
    CPGameObject* object = this;
    while (!object->GetScript() && object->m_parent)
        object = object->m_parent;
    return CPPtr<CPGameObject>(object);
}

void CPGameObject::SendToScript(const char* command) const
{
    CPPtr<CPLuaScript> script = GetScript();
    if (script && CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByObject(script, command, HandleToText(this));
}

// ---------------------------------------------------------------------------------------------
// Activation

void CPGameObject::StartParticleTask(int priority)
{
    CPTask* particles = ParticleTask();
    // The IsStarted test keeps a running task from being added to the kernel a second time.
    if (!particles || !m_visible || particles->IsStarted() || !CPKernel::Instance)
        return;
    particles->SetPriority(priority);
    CPKernel::Instance->AddTask(AsTaskPointer(particles));
}

void CPGameObject::Activate(int priority)
{
    if (m_active)
        return;
    // Set before anything is started, so a call that comes back here during activation ends at
    // once.
    m_active = true;
    if (m_currentAnimation && CPKernel::Instance) {
        m_currentAnimation->SetPriority(priority);
        CPKernel::Instance->AddTask(m_currentAnimation);
    }
    StartParticleTask(priority);
    // By index and holding each child: an activation may change the list.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        CPPtr<CPGameObject> child = m_children[i];
        child->Activate(priority);
    }
    // The script comes after the children, so their "add_object" commands are issued before this
    // object's own.
    CPPtr<CPLuaScript> script = GetScript();
    if (!script)
        return;
    script->SetPriority(priority);
    if (CPKernel::Instance)
        CPKernel::Instance->AddTask(script);
    // The command carries the script's reference to this object, which it gives back with Release
    // or which goes back when it ends: none when the command is dropped.
    if (CPScriptManager::Instance)
        script->QueueCommandWithReference("add_object", {HandleToText(this)}, *this);
}

void CPGameObject::Deactivate()
{
    if (!m_active)
        return;
    if (CPTask* particles = ParticleTask())
        particles->Stop();
    m_active = false;
    if (m_currentAnimation)
        m_currentAnimation->Stop();
    // Walks by index and holds each child for the same reason as Activate: the list may change
    // during the call.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        CPPtr<CPGameObject> child = m_children[i];
        child->Deactivate();
    }
    SendToScript("delete_object");
}

// ---------------------------------------------------------------------------------------------
// Copying a prototype

void CPGameObject::CopyBodyFrom(const CPGameObject& source)
{
    m_kind = source.m_kind;
    // An object of kind kOwnBody gets no clone; SetBody then receives an empty pointer and clears
    // any body already here.
    CPRenderBody* body = source.m_kind == kOwnBody ? nullptr : source.RenderBody();
    SetBody(body ? body->CloneBody(*this) : CPPtr<CPManagedObject>());
}

void CPGameObject::CopyChildrenFrom(const CPGameObject& source)
{
    for (const CPPtr<CPGameObject>& sourceChild : source.m_children) {
        CPPtr<CPGameObject> child = MakeManaged<CPGameObject>(sourceChild->m_name);
        child->m_parent = this;
        child->CopyFrom(*sourceChild);
        m_children.push_back(child);
        m_childrenByName[child->m_name] = child;
    }
}

void CPGameObject::CopyFrom(const CPGameObject& source)
{
    if (&source == this)
        return;
    CopyBodyFrom(source);
    // Boxes and children are appended to what is already here, so the target should be a fresh
    // object: copying twice would double both.
    m_boxes.insert(m_boxes.end(), source.m_boxes.begin(), source.m_boxes.end());
    // The clone is as large as its source: what reads its extent (a thrown piece's height above
    // the ground, an enemy's steering radius, culling) needs the source's own box.
    m_ownBox = source.m_ownBox;
    for (const auto& [name, animation] : source.m_animations)
        SetAnimation(name, animation ? animation->CopyFor(*this) : CPPtr<CPObjectAnimation>());
    CopyChildrenFrom(source);
    m_shadowMaterial = source.m_shadowMaterial;
    m_fireMaterial = source.m_fireMaterial;
    m_flameType = source.m_flameType;
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_parentMatrix = source.m_parentMatrix;
    m_local = source.m_local;
    m_world = source.m_world;
    m_name = source.m_name;
    m_visible = source.m_visible;
    // Must follow the SetAnimation calls above, which clear this flag.
    m_static = source.m_static;
    m_shadow = source.m_shadow;
    m_script = source.m_script;
    m_transformChanged = false;
    m_dirty = true;
    if (source.m_physics)
        m_physics = source.m_physics->CopyFor(*this);
    // The copied children have updated with the parent matrix of their source; this pass gives
    // them the matrix of their new parent and rebuilds the collision box, which is not copied. The
    // active flag is not copied either, so the clone has to be activated separately.
    UpdateTransform();
}

// ---------------------------------------------------------------------------------------------
// Hits, damage and fire

bool CPGameObject::CrossRay(SPRayQuery& query)
{
    return CrossRay(query, SPSegmentTest(query.origin, query.direction, query.length));
}

bool CrossEach(std::span<const CPPtr<CPGameObject>> objects, SPRayQuery& query, SPSegmentTest& segment)
{
    bool hit = false;
    for (const CPPtr<CPGameObject>& object : objects) {
        // The segment is derived from the query's length, so it is rebuilt whenever a test has
        // changed that length.
        if (segment.length != query.length)
            segment = SPSegmentTest(query.origin, query.direction, query.length);
        // The call stands left of the ||, so the remaining objects are still tested after a hit.
        hit = object->CrossRay(query, segment) || hit;
    }
    // The caller may go on using the same segment, so it is brought up to date after the last
    // object too.
    if (segment.length != query.length)
        segment = SPSegmentTest(query.origin, query.direction, query.length);
    return hit;
}

bool CrossEach(std::span<const CPPtr<CPGameObject>> objects, SPRayQuery& query)
{
    SPSegmentTest segment(query.origin, query.direction, query.length);
    return CrossEach(objects, query, segment);
}

// Adds to the result without clearing it. A collision box includes the children's boxes, so an
// object can be listed because of a child, but the child itself is not added.
void AppendTouching(std::span<const CPPtr<CPGameObject>> objects, const SPVector3& centre, float radius,
                    std::vector<CPPtr<CPGameObject>>& result)
{
    for (const CPPtr<CPGameObject>& object : objects)
        if (object->CollisionBox().IntersectSphere(centre, radius))
            result.push_back(object);
}

bool CPGameObject::CrossRayInBox(SPRayQuery& query)
{
    // Ignoring an object skips its whole subtree, as the children are reached only from here.
    if (query.ignore.Get() == this)
        return false;
    bool hitHere = false;
    for (const CPObb& box : m_boxes)
        hitHere = box.IntersectSegment(query.origin, query.direction, query.length, query.hitPlane) || hitHere;
    if (hitHere) {
        query.hitObject = this;
        query.hitOwner = GetScriptOwner();
    }
    bool hit = hitHere;
    // Children are tested after this object's own boxes, and a hit among them replaces the object
    // and owner recorded above.
    for (const CPPtr<CPGameObject>& child : m_children)
        hit = child->CrossRay(query) || hit;
    return hit;
}

// Only the object's own script is told, not one further up the tree. A silent hit skips the script
// but still reaches the controller.
void CPGameObject::Damage(const SPVector3& position, const SPVector3& direction, float amount, float valueB,
                          bool silent, float valueD)
{
    if (!silent) {
        CPPtr<CPLuaScript> script = GetScript();
        if (script && CPScriptManager::Instance) {
            // The largest float prints as 39 digits, a point and 6 decimals; with a sign and the
            // terminator that is 48 characters, so 64 are enough.
            char text[64];
            std::snprintf(text, sizeof text, "%f", static_cast<double>(amount));
            CPScriptManager::Instance->SendCommandByObject(script, "damage", text);
        }
    }
    if (m_controller)
        m_controller->Damage(position, direction, amount * g_DamageFactor, valueB, silent, valueD);
}

void CPGameObject::AddFlameChild(const CPPtr<CPManagedObject>& flame)
{
    if (auto* body = dynamic_cast<CPRenderBody*>(flame.Get())) {
        // The task is started here directly, because the new child is never activated by this
        // method.
        if (CPTask* task = body->BodyTask()) {
            task->SetPriority(kFlamePriority);
            if (CPKernel::Instance)
                CPKernel::Instance->AddTask(AsTaskPointer(task));
        }
    }
    CPPtr<CPGameObject> child = MakeManaged<CPGameObject>("flame");
    // ParticleTask answers only for this kind, so the child's destructor needs it to find and stop
    // the flame.
    child->SetKind(kParticleSystem);
    child->SetBody(flame);
    AddChild(child);
}

void CPGameObject::SetOnFire()
{
    if (m_flameType >= 0) {
        // A flame type the particle manager does not list is a data error: nothing burns.
        CPPtr<CPManagedObject> flame = CPFlameSource::Instance ? CPFlameSource::Instance->CloneSystem(m_flameType)
                                                               : CPPtr<CPManagedObject>();
        if (flame)
            AddFlameChild(flame);
        m_transformChanged = false;
        // AddChild gives the flame no matrix; marking this object dirty makes the update below
        // hand its world matrix down.
        m_dirty = true;
        if (m_physics)
            m_physics->SetBodyPosition(m_position);
        UpdateTransform();
        // A negative type means nothing to light, so each object catches fire at most once per
        // type set. A type of 3 is used up here even if no system was found.
        m_flameType = -1;
    }
    // The list already includes a flame added above, so that child is visited too.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        CPPtr<CPGameObject> child = m_children[i];
        child->SetOnFire();
    }
}

void CPGameObject::SetShadow(bool shadow)
{
    m_shadow = shadow;
    for (const CPPtr<CPGameObject>& child : m_children)
        child->SetShadow(shadow);
}

void CPGameObject::SetGibOnDeath(bool gib)
{
    // The number is drawn only when there is a controller. Only an odd draw passes the setting on:
    // 7 % 2 is 1, while 8 % 2 is 0 and leaves the controller as it was.
    if (m_controller && GameRand() % 2 == 1)
        m_controller->SetGibOnDeath(gib);
}

// This and the two reports below go to this object's controller alone and are dropped without one.
void CPGameObject::OnAnimationStopped()
{
    if (m_controller)
        m_controller->OnAnimationStopped();
}

void CPGameObject::OnAnimationReport(float value)
{
    if (m_controller)
        m_controller->OnAnimationReport(value);
}

void CPGameObject::OnAnimationSecondFrame(float value)
{
    if (m_controller)
        m_controller->OnAnimationSecondFrame(value);
}
