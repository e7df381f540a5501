#include "World/BranchIndex.h"

std::uint32_t CPBranchIndex::AddLeaf(const SPAabb& box, std::span<const CPPtr<CPGameObject>> objects)
{
    Node node;
    node.way.first = static_cast<std::uint32_t>(m_objects.size());
    m_objects.insert(m_objects.end(), objects.begin(), objects.end());
    node.way.end = static_cast<std::uint32_t>(m_objects.size());
    m_nodes.push_back(node);
    m_boxes.push_back(box);
    return static_cast<std::uint32_t>(m_nodes.size() - 1);
}

std::uint32_t CPBranchIndex::AddInner(const SPAabb& box)
{
    Node node;
    node.way.end = kInner;
    m_nodes.push_back(node);
    m_boxes.push_back(box);
    return static_cast<std::uint32_t>(m_nodes.size() - 1);
}

void CPBranchIndex::LinkLower(std::uint32_t node, std::uint32_t lower) { m_nodes[node].lower = lower; }

void CPBranchIndex::Seal()
{
    if (!m_nodes.empty() && m_nodes.front().way.end == kInner)
        MakeBlock(0);
}

// Blocks come depth first, each before the blocks of its grandchildren.
std::uint32_t CPBranchIndex::MakeBlock(std::uint32_t node)
{
    const auto index = static_cast<std::uint32_t>(m_blocks.size());
    m_blocks.emplace_back();
    m_nodes[node].block = index;
    std::uint32_t below[4];
    int belowCount = 0;
    const std::uint32_t children[2] = {node + 1, m_nodes[node].lower};
    for (int c = 0; c < 2; ++c) {
        Node& child = m_nodes[children[c]];
        m_blocks[index].children.Set(c, m_boxes[children[c]]);
        m_blocks[index].ways[c] = child.way;
        if (child.way.end != kInner)
            continue;
        child.block = index;
        child.lane = c;
        const std::uint32_t grandchildren[2] = {children[c] + 1, child.lower};
        for (int g = 0; g < 2; ++g) {
            const int lane = 2 * c + g;
            m_blocks[index].grandchildren.Set(lane, m_boxes[grandchildren[g]]);
            m_blocks[index].ways[2 + lane] = m_nodes[grandchildren[g]].way;
            if (m_nodes[grandchildren[g]].way.end == kInner)
                below[belowCount++] = static_cast<std::uint32_t>(lane);
        }
    }
    for (const std::uint32_t lane : std::span(below, static_cast<std::size_t>(belowCount))) {
        const std::uint32_t child = children[lane / 2];
        const std::uint32_t grandchild = lane % 2 == 0 ? child + 1 : m_nodes[child].lower;
        const std::uint32_t made = MakeBlock(grandchild);
        m_blocks[index].ways[2 + lane].first = made;
    }
    return index;
}

std::span<const CPPtr<CPGameObject>> CPBranchIndex::Objects(const Way& leaf) const
{
    return std::span(m_objects).subspan(leaf.first, leaf.end - leaf.first);
}

bool CPBranchIndex::CrossRay(std::uint32_t node, SPRayQuery& query) const
{
    SPSegmentTest segment(query.origin, query.direction, query.length);
    const SPAabb& box = m_boxes[node];
    if (!segment.Touches(box.centre, box.halfExtents))
        return false;
    const Node& here = m_nodes[node];
    if (here.way.end != kInner)
        return CrossObjects(Objects(here.way), query);
    if (here.lane == kBlockRoot)
        return CrossBlock(here.block, query, segment);
    return CrossChild(Enter(m_blocks[here.block], query, segment), here.lane, query, segment);
}

CPBranchIndex::Visit CPBranchIndex::Enter(const Block& block, const SPRayQuery& query,
                                          const SPSegmentTest& segment) const
{
    const SPBoxLanes<4>& boxes = block.grandchildren;
    const SPVector3& o = query.origin;
    const SPVector3& d = query.direction;
    return {block, segment.TouchesLanes(block.children), segment.TouchesLanes(boxes),
            (boxes.centreX - o.x) * d.x + (boxes.centreY - o.y) * d.y + (boxes.centreZ - o.z) * d.z,
            segment.length};
}

// The touched grandchildren's blocks and the touched leaves' objects are asked for at once, so
// that their misses overlap each other and the walk down to them.
void CPBranchIndex::AskAhead(const Visit& visit) const
{
    for (int lane = 0; lane < 4; ++lane) {
        const Way& way = visit.block.ways[2 + lane];
        if (!visit.grandchildTouched[lane] || !visit.childTouched[lane / 2])
            continue;
        if (way.end == kInner) {
            const char* bytes = reinterpret_cast<const char*>(&m_blocks[way.first]);
            for (std::size_t line = 0; line < sizeof(Block); line += 64)
                __builtin_prefetch(bytes + line);
        } else if (way.first != way.end) {
            m_objects[way.first]->AskAheadForRays();
        }
    }
    for (int c = 0; c < 2; ++c) {
        const Way& way = visit.block.ways[c];
        if (visit.childTouched[c] && way.end != kInner && way.first != way.end)
            m_objects[way.first]->AskAheadForRays();
    }
}

// The nearer half first: its hits shorten the segment, so the farther half is often missed.
bool CPBranchIndex::CrossBlock(std::uint32_t block, SPRayQuery& query, SPSegmentTest& segment) const
{
    const Block& here = m_blocks[block];
    const Visit visit = Enter(here, query, segment);
    AskAhead(visit);
    const SPBoxLanes<2>& boxes = here.children;
    const SPVector3& o = query.origin;
    const SPVector3& d = query.direction;
    const SPBoxLanes<2>::Lanes ahead =
        (boxes.centreX - o.x) * d.x + (boxes.centreY - o.y) * d.y + (boxes.centreZ - o.z) * d.z;
    const int nearer = ahead[0] <= ahead[1] ? 0 : 1;
    bool hit = false;
    for (const int child : {nearer, 1 - nearer}) {
        const bool touched = segment.length == visit.length ? visit.childTouched[child] != 0
                                                            : segment.TouchesLanes(here.children)[child] != 0;
        hit = (touched && CrossChild(visit, child, query, segment)) || hit;
    }
    return hit;
}

bool CPBranchIndex::CrossChild(const Visit& visit, int child, SPRayQuery& query, SPSegmentTest& segment) const
{
    const Way& way = visit.block.ways[child];
    if (way.end != kInner)
        return CrossLeaf(way, query, segment);
    const int upper = 2 * child, lower = upper + 1;
    const int nearer = visit.grandchildAhead[upper] <= visit.grandchildAhead[lower] ? upper : lower;
    bool hit = false;
    for (const int lane : {nearer, upper + lower - nearer}) {
        const bool touched = segment.length == visit.length
                                 ? visit.grandchildTouched[lane] != 0
                                 : segment.TouchesLanes(visit.block.grandchildren)[lane] != 0;
        hit = (touched && CrossGrandchild(visit, lane, query, segment)) || hit;
    }
    return hit;
}

bool CPBranchIndex::CrossGrandchild(const Visit& visit, int lane, SPRayQuery& query, SPSegmentTest& segment) const
{
    const Way& way = visit.block.ways[2 + lane];
    if (way.end == kInner)
        return CrossBlock(way.first, query, segment);
    return CrossLeaf(way, query, segment);
}

// The segment test is set up again only when a hit has shortened the query.
bool CPBranchIndex::CrossLeaf(const Way& leaf, SPRayQuery& query, SPSegmentTest& segment) const
{
    const bool hit = CrossObjects(Objects(leaf), query);
    if (query.length != segment.length)
        segment = SPSegmentTest(query.origin, query.direction, query.length);
    return hit;
}

void CPBranchIndex::QuerySphere(std::uint32_t node, const SPVector3& centre, float radius,
                                std::vector<CPPtr<CPGameObject>>& result) const
{
    if (!m_boxes[node].IntersectSphere(centre, radius))
        return;
    const Node& here = m_nodes[node];
    if (here.way.end == kInner) {
        QuerySphere(node + 1, centre, radius, result);
        QuerySphere(here.lower, centre, radius, result);
        return;
    }
    AddTouching(Objects(here.way), centre, radius, result);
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
