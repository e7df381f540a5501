/*
 * Builds and walks a binary tree over the level's static objects. Build gives a node its box and
 * sorted lists, and Split divides it down to the leaves and then lays the finished tree out in one
 * index shared by its nodes. Drawing and activation walk the nodes themselves from the top and
 * drop whole branches by their boxes, while ray and sphere queries go to the index. Each node's
 * active mark tells Activate what changed since the last call, so the marks must agree with the
 * state of the objects below.
 */
#include "World/LevelBranch.h"

#include <cmath>

#include "Render/Camera.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"

namespace {
constexpr int kActivationPriority = 200;

bool IsStaticScenery(const CPGameObject& object)
{
    return object.GetKind() == CPGameObject::kStaticMesh && object.IsStatic();
}

SPVector3 CentreOf(const CPGameObject& object) { return object.BoundingBox().centre; }

float Along(const SPVector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
}  // namespace

void CPLevelBranch::Build(const std::vector<CPPtr<CPGameObject>>& objects)
{
    // An index laid out earlier describes other objects; without one, queries fall back to this
    // node's own box and list.
    m_index = nullptr;
    m_objects = objects;
    if (m_objects.empty())
        return;
    m_box = m_objects.front()->BoundingBox();
    for (std::size_t i = 1; i < m_objects.size(); ++i)
        m_box.Merge(m_objects[i]->BoundingBox());
    // The box and the split work on the root objects, but drawing and deactivation need every
    // descendant, so the subtrees are flattened here once.
    std::vector<CPPtr<CPGameObject>> everything;
    for (const CPPtr<CPGameObject>& object : m_objects)
        object->Collect(everything);
    for (CPPtr<CPGameObject>& object : everything) {
        if (object->GetKind() == CPGameObject::kOwnBody)
            continue;
        (IsStaticScenery(*object) ? m_statics : m_others).push_back(std::move(object));
    }
}

void CPLevelBranch::Split(int depth)
{
    // The tree must have its final shape before it is laid out, since each node is entered as
    // either a leaf or an inner node.
    SplitNodes(depth);
    const auto index = std::make_shared<CPBranchIndex>();
    TakeIndex(index);
    index->Seal();
}

// Depth first, the upper child right after its parent, as the index lays the nodes out.
void CPLevelBranch::TakeIndex(const std::shared_ptr<CPBranchIndex>& index)
{
    m_index = index;
    m_indexPlace = IsLeaf() ? index->AddLeaf(m_box, m_objects) : index->AddInner(m_box);
    if (IsLeaf())
        return;
    m_upper->TakeIndex(index);
    m_lower->TakeIndex(index);
    // The lower child's place is known only once the whole upper branch is in. If the upper child
    // has two leaves, the order is node, upper child, its two leaves, then the lower child in
    // fifth place.
    index->LinkLower(m_indexPlace, m_lower->m_indexPlace);
}

void CPLevelBranch::SplitNodes(int depth)
{
    if (m_objects.size() < 2)
        return;
    // The range is taken over the centres, not the boxes, so the middle falls between the objects
    // however large they are.
    SPVector3 low = CentreOf(*m_objects.front()), high = low;
    for (const CPPtr<CPGameObject>& object : m_objects) {
        low = Vec3Minimize(low, CentreOf(*object));
        high = Vec3Maximize(high, CentreOf(*object));
    }
    const SPVector3 mid = (low + high) * 0.5f;
    const SPVector3 extent = high - low;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.x && extent.y >= extent.z ? 1 : 2;
    std::vector<CPPtr<CPGameObject>> upper, lower;
    // Each object goes to exactly one half, even when its box crosses the middle, so sibling boxes
    // can overlap. With centres at 0, 4 and 10 along the axis the middle is 5: 10 goes to the
    // upper half, 0 and 4 to the lower. A centre exactly on the middle goes lower.
    for (const CPPtr<CPGameObject>& object : m_objects)
        (Along(CentreOf(*object), axis) > Along(mid, axis) ? upper : lower).push_back(object);
    // When all centres coincide, everything lands in the lower half. The node then stays a leaf
    // with several objects; splitting on would recurse forever with the same list.
    if (upper.empty() || lower.empty())
        return;
    m_upper = MakeManaged<CPLevelBranch>();
    m_lower = MakeManaged<CPLevelBranch>();
    m_upper->Build(upper);
    m_lower->Build(lower);
    m_upper->SplitNodes(depth + 1);
    m_lower->SplitNodes(depth + 1);
}

void CPLevelBranch::View(const CPPerspectiveCamera& camera) const
{
    if (!camera.IsBoxVisible(m_box.minimum, m_box.maximum))
        return;
    if (!IsLeaf()) {
        m_upper->View(camera);
        m_lower->View(camera);
        return;
    }
    if (CPRender::Instance) {
        if (CPPtr<CPRenderBlock> block = CPRender::Instance->GetDynamicBlock())
            Queue(*block);
    }
}

// The lists already hold every descendant, so objects go one by one, not as trees.
void CPLevelBranch::Queue(CPRenderBlock& block) const
{
    for (const CPPtr<CPGameObject>& object : m_others)
        block.AddObject(object);
    for (const CPPtr<CPGameObject>& object : m_statics) {
        block.AddObject(object);
        // A shadow caster is queued a second time, with its shadow material.
        if (object->CastsShadow())
            block.AddObjectWithMaterial(DynamicCast<CPMaterial>(object->ShadowMaterial()), object);
    }
}

// The reach is a rectangle, the box widened by the radius on both axes, not a circle. With a half
// extent of 10 and a radius of 50, a point less than 60 from the centre on both x and y is within
// it.
bool CPLevelBranch::WithinReach(float x, float y, float radius) const
{
    return std::fabs(y - m_box.centre.y) < radius + m_box.halfExtents.y &&
           std::fabs(x - m_box.centre.x) < radius + m_box.halfExtents.x;
}

void CPLevelBranch::Activate(float x, float y, float radius)
{
    if (WithinReach(x, y, radius)) {
        if (!IsLeaf()) {
            m_upper->Activate(x, y, radius);
            m_lower->Activate(x, y, radius);
            // The inner node is marked even if neither child was in reach, so that leaving its box
            // later clears the whole branch.
            m_active = true;
        } else if (!m_active) {
            ActivateLeaf();
        }
        return;
    }
    // Leaves are activated only through their ancestors, which are marked in the same call, so an
    // unmarked node has nothing active below it.
    if (!m_active)
        return;
    if (!IsLeaf()) {
        m_upper->DeactivateAll();
        m_lower->DeactivateAll();
        // The marks below must be cleared too; a leaf still marked active would be skipped when
        // the car comes back.
        MarkInactive();
    } else {
        DeactivateLeaf();
    }
}

void CPLevelBranch::ActivateLeaf()
{
    for (const CPPtr<CPGameObject>& object : m_objects) {
        if (object->HasCollision() && object->Physics())
            object->Physics()->Enable();
        object->Activate(kActivationPriority);
    }
    // A node above that left reach deactivated only these, leaving their static scenery roots
    // active, so the roots' activation above did not reach them.
    for (const CPPtr<CPGameObject>& object : m_others)
        object->Activate(kActivationPriority);
    m_active = true;
}

void CPLevelBranch::DeactivateLeaf()
{
    for (const CPPtr<CPGameObject>& object : m_objects) {
        if (object->Physics())
            object->Physics()->Disable();
        object->Deactivate();
    }
    m_active = false;
}

void CPLevelBranch::MarkInactive()
{
    m_active = false;
    if (!IsLeaf()) {
        m_upper->MarkInactive();
        m_lower->MarkInactive();
    }
}

// Works from the flattened list, so no child nodes are visited. Static scenery is not in that list
// and is left as it is.
void CPLevelBranch::DeactivateAll()
{
    for (const CPPtr<CPGameObject>& object : m_others)
        object->Deactivate();
}

// A node built and never split is a leaf and has no index.
bool CPLevelBranch::CrossRay(SPRayQuery& query) const
{
    // The search starts at this node's place in the shared index, so a query on an inner node
    // covers only its own branch.
    if (m_index)
        return m_index->CrossRay(m_indexPlace, query);
    // The box test comes first, so a segment that misses the box tests none of the objects.
    return m_box.IntersectSegment(query.origin, query.direction, query.length) &&
           CrossEach(m_objects, query);
}

void CPLevelBranch::QuerySphere(const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result) const
{
    if (m_index)
        m_index->QuerySphere(m_indexPlace, centre, radius, result);
    else if (m_box.IntersectSphere(centre, radius))
        AppendTouching(m_objects, centre, radius, result);
}
