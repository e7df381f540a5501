// CPBranchIndex: the static tree laid out for its queries. A segment or sphere test through the
// tree visits a few dozen nodes; walking the nodes themselves loads each one from its own heap
// block. The index keeps the nodes in one array in depth-first order, the upper child right after
// its parent, with just what a segment test reads, the boxes for sphere tests beside it and the
// leaves' objects in one list, so a query reads memory in order. The tree adds its nodes once
// after its split; the index answers exactly as a walk over the nodes would: the same box tests,
// the same order of children and objects, so the same hits and the same choice among equally
// near ones.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Core/Aabb.h"
#include "Scene/GameObject.h"
#include "Scene/RayQuery.h"

class CPBranchIndex {
public:
    // Appends a node, a leaf until its lower child is linked; returns its place. A node's upper
    // child is the node added right after it.
    std::uint32_t AddNode(const SPAabb& box, std::span<const CPPtr<CPGameObject>> leafObjects);
    void LinkLower(std::uint32_t node, std::uint32_t lower) { m_nodes[node].lower = lower; }
    // Whether the segment hits an object of the branch at `node`; the query keeps the nearest hit.
    bool CrossRay(std::uint32_t node, SPRayQuery& query) const;
    // Appends every object of the branch's leaves whose collision box touches the sphere.
    void QuerySphere(std::uint32_t node, const SPVector3& centre, float radius,
                     std::vector<CPPtr<CPGameObject>>& result) const;

    // A leaf's part: the segment against each object in turn; the sphere against each collision box.
    static bool CrossObjects(std::span<const CPPtr<CPGameObject>> objects, SPRayQuery& query);
    static void AddTouching(std::span<const CPPtr<CPGameObject>> objects, const SPVector3& centre, float radius,
                            std::vector<CPPtr<CPGameObject>>& result);

private:
    struct Node {
        SPVector3 centre;
        SPVector3 halfExtents;
        std::uint32_t lower;         // the lower child's place (the upper one is next); 0 for a leaf
        std::uint32_t objectsBegin;  // a leaf's objects run up to the next node's begin
    };

    bool CrossFrom(std::uint32_t node, SPRayQuery& query, SPSegmentTest& segment) const;
    std::span<const CPPtr<CPGameObject>> ObjectsOf(std::uint32_t leaf) const;

    std::vector<Node> m_nodes;
    std::vector<SPAabb> m_boxes;  // by place, for the sphere tests
    // The leaves' objects, held here too, so that the index never outlives what it points at.
    std::vector<CPPtr<CPGameObject>> m_objects;
};
