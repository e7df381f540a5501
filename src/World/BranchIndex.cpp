#include "World/BranchIndex.h"

std::uint32_t CPBranchIndex::AddNode(const SPAabb& box, std::span<const CPPtr<CPGameObject>> leafObjects)
{
    m_nodes.push_back({box.centre, box.halfExtents, 0, static_cast<std::uint32_t>(m_objects.size())});
    m_boxes.push_back(box);
    m_objects.insert(m_objects.end(), leafObjects.begin(), leafObjects.end());
    return static_cast<std::uint32_t>(m_nodes.size() - 1);
}

std::span<const CPPtr<CPGameObject>> CPBranchIndex::ObjectsOf(std::uint32_t leaf) const
{
    const std::uint32_t begin = m_nodes[leaf].objectsBegin;
    const std::size_t end = leaf + 1 < m_nodes.size() ? m_nodes[leaf + 1].objectsBegin : m_objects.size();
    return std::span(m_objects).subspan(begin, end - begin);
}

bool CPBranchIndex::CrossRay(std::uint32_t node, SPRayQuery& query) const
{
    SPSegmentTest segment(query.origin, query.direction, query.length);
    return CrossFrom(node, query, segment);
}

// The segment test is set up again only when a hit has shortened the query.
bool CPBranchIndex::CrossFrom(std::uint32_t node, SPRayQuery& query, SPSegmentTest& segment) const
{
    const Node& here = m_nodes[node];
    if (!segment.Touches(here.centre, here.halfExtents))
        return false;
    if (!here.lower) {
        const bool hit = CrossObjects(ObjectsOf(node), query);
        if (query.length != segment.length)
            segment = SPSegmentTest(query.origin, query.direction, query.length);
        return hit;
    }
    // The nearer half first: its hits shorten the segment, so the farther half is often missed.
    const std::uint32_t upper = node + 1;
    const float upperAhead = Vec3Dot(m_nodes[upper].centre - query.origin, query.direction);
    const float lowerAhead = Vec3Dot(m_nodes[here.lower].centre - query.origin, query.direction);
    const bool upperFirst = upperAhead <= lowerAhead;
    const bool nearHit = CrossFrom(upperFirst ? upper : here.lower, query, segment);
    const bool farHit = CrossFrom(upperFirst ? here.lower : upper, query, segment);
    return nearHit || farHit;
}

void CPBranchIndex::QuerySphere(std::uint32_t node, const SPVector3& centre, float radius,
                                std::vector<CPPtr<CPGameObject>>& result) const
{
    if (!m_boxes[node].IntersectSphere(centre, radius))
        return;
    if (const std::uint32_t lower = m_nodes[node].lower) {
        QuerySphere(node + 1, centre, radius, result);
        QuerySphere(lower, centre, radius, result);
        return;
    }
    AddTouching(ObjectsOf(node), centre, radius, result);
}

bool CPBranchIndex::CrossObjects(std::span<const CPPtr<CPGameObject>> objects, SPRayQuery& query)
{
    bool hit = false;
    for (const CPPtr<CPGameObject>& object : objects)
        hit = object->CrossRay(query) || hit;
    return hit;
}

void CPBranchIndex::AddTouching(std::span<const CPPtr<CPGameObject>> objects, const SPVector3& centre, float radius,
                                std::vector<CPPtr<CPGameObject>>& result)
{
    for (const CPPtr<CPGameObject>& object : objects) {
        if (object->CollisionBox().IntersectSphere(centre, radius))
            result.push_back(object);
    }
}
