// CPLevelBranch: one node of the level's kd-tree of everything that does not move. The tree is
// built once from the level's static objects and serves drawing only what the camera sees (with
// the shadows of static scenery), activating objects near the car and deactivating them once it
// has left, ray tests and sphere queries. Objects never move between nodes after the build.
//
// Every node keeps the flattened lists of all objects below it, so a visible leaf is queued and
// a node out of reach deactivated in one pass without walking object trees; the price is memory
// of objects times depth. A split always makes both halves smaller, so the tree ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Aabb.h"
#include "Core/ManagedObject.h"
#include "Scene/GameObject.h"
#include "Scene/RayQuery.h"
#include "World/BranchIndex.h"

class CPPerspectiveCamera;
class CPRenderBlock;

class CPLevelBranch : public CPManagedObject {
public:
    MANAGED_CLASS(CPLevelBranch, "CPLevelBranch")

    // The node's objects and its box, from their bounding boxes; the objects' whole subtrees
    // are sorted into static scenery meshes and the others (kind 5 goes into neither).
    void Build(const std::vector<CPPtr<CPGameObject>>& objects);
    // Splits the node at the middle of its objects' centres along their widest axis, recursively,
    // then lays the branch out for the ray and sphere queries.
    void Split(int depth);
    // Queues the visible leaves' objects into the renderer's dynamic block, static scenery with
    // its shadow.
    void View(const CPPerspectiveCamera& camera) const;
    // Activates the objects of the leaves within `radius` of (x, y) (height aside) and deactivates
    // those of nodes that went out of reach.
    void Activate(float x, float y, float radius);
    // Deactivates every object of the node's flattened list; the nodes keep their marks.
    void DeactivateAll();
    // Whether the segment hits an object; the query keeps the nearest hit.
    bool CrossRay(SPRayQuery& query) const;
    // Appends every object of the leaves whose collision box touches the sphere.
    void QuerySphere(const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result) const;

    const SPAabb& Box() const { return m_box; }
    bool IsLeaf() const { return !m_upper; }
    bool IsActive() const { return m_active; }
    const CPPtr<CPLevelBranch>& Upper() const { return m_upper; }
    const CPPtr<CPLevelBranch>& Lower() const { return m_lower; }
    const std::vector<CPPtr<CPGameObject>>& Objects() const { return m_objects; }
    const std::vector<CPPtr<CPGameObject>>& Others() const { return m_others; }
    const std::vector<CPPtr<CPGameObject>>& Statics() const { return m_statics; }

private:
    void SplitNodes(int depth);
    void TakeIndex(const std::shared_ptr<CPBranchIndex>& index);
    void Queue(CPRenderBlock& block) const;
    bool WithinReach(float x, float y, float radius) const;
    void ActivateLeaf();
    void DeactivateLeaf();
    void MarkInactive();

    SPAabb m_box{};
    CPPtr<CPLevelBranch> m_upper;
    CPPtr<CPLevelBranch> m_lower;
    std::vector<CPPtr<CPGameObject>> m_objects;
    std::vector<CPPtr<CPGameObject>> m_others;
    std::vector<CPPtr<CPGameObject>> m_statics;
    bool m_active = false;
    // Shared by every node of the split branch; a node built and never split has none.
    std::shared_ptr<const CPBranchIndex> m_index;
    std::uint32_t m_indexPlace = 0;
};
