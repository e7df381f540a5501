#include "World/BranchIndex.h"

#include <bit>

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

void CPBranchIndex::BoxPair::Set(int lane, const SPAabb& box)
{
    centreX[lane] = box.centre.x;
    centreY[lane] = box.centre.y;
    centreZ[lane] = box.centre.z;
    halfX[lane] = box.halfExtents.x;
    halfY[lane] = box.halfExtents.y;
    halfZ[lane] = box.halfExtents.z;
}

SPBoxLanes CPBranchIndex::BoxPair::Lanes() const
{
    const auto widen = [](const float (&pair)[2]) { return SPBoxLanes::Lanes{pair[0], pair[1], 0, 0}; };
    return {widen(centreX), widen(centreY), widen(centreZ), widen(halfX), widen(halfY), widen(halfZ)};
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
        if (child.way.end != kInner) {
            m_blocks[index].leaves |= static_cast<std::uint8_t>(1u << c);
            m_blocks[index].turns[2 * c] = child.way;
            continue;
        }
        child.block = index;
        child.lane = c;
        const std::uint32_t grandchildren[2] = {children[c] + 1, child.lower};
        for (int g = 0; g < 2; ++g) {
            const int lane = 2 * c + g;
            m_blocks[index].grandchildren.Set(lane, m_boxes[grandchildren[g]]);
            m_blocks[index].turns[lane] = m_nodes[grandchildren[g]].way;
            if (m_nodes[grandchildren[g]].way.end == kInner)
                below[belowCount++] = static_cast<std::uint32_t>(lane);
        }
    }
    for (const std::uint32_t lane : std::span(below, static_cast<std::size_t>(belowCount))) {
        const std::uint32_t child = children[lane / 2];
        const std::uint32_t grandchild = lane % 2 == 0 ? child + 1 : m_nodes[child].lower;
        const std::uint32_t made = MakeBlock(grandchild);
        m_blocks[index].turns[lane].first = made;
    }
    return index;
}

std::span<const CPPtr<CPGameObject>> CPBranchIndex::Objects(const Way& leaf) const
{
    return std::span(m_objects).subspan(leaf.first, leaf.end - leaf.first);
}

bool CPBranchIndex::CrossRay(std::uint32_t node, SPRayQuery& query) const
{
    const SPAabb& box = m_boxes[node];
    if (!box.IntersectSegment(query.origin, query.direction, query.length))
        return false;
    const Node& here = m_nodes[node];
    if (here.way.end != kInner)
        return CrossObjects(Objects(here.way), query);
    Walk walk{query, SPSegmentLanes(query.origin, query.direction, query.length)};
    return CrossBlock(walk, here.block, here.lane);
}

// A grandchild's turn is its lane; a leaf child's is its upper grandchild's lane.
unsigned CPBranchIndex::Turns(const Block& block, const SPSegmentLanes& segment, unsigned enteredChildren)
{
    const unsigned leaves = block.leaves;
    const unsigned children = (LaneBits(segment.Touches(block.children.Lanes())) & 3u) | enteredChildren;
    const unsigned inner = children & ~leaves & 3u;
    const unsigned below = ((inner & 1u) * 3u | (inner & 2u) * 6u) & LaneBits(segment.Touches(block.grandchildren));
    const unsigned leavesTouched = children & leaves;
    return below | (leavesTouched & 1u) | (leavesTouched & 2u) << 1;
}

// The blocks and leaves the walk will enter are asked for at once, so that their misses overlap
// each other and the walk down to the first of them.
void CPBranchIndex::AskAhead(const Block& block, unsigned turns) const
{
    for (; turns != 0; turns &= turns - 1) {
        const Way& way = block.turns[std::countr_zero(turns)];
        if (way.end == kInner) {
            const char* bytes = reinterpret_cast<const char*>(&m_blocks[way.first]);
            for (std::size_t line = 0; line < sizeof(Block); line += 64)
                __builtin_prefetch(bytes + line);
        } else if (way.first != way.end) {
            m_objects[way.first]->AskAheadForRays();
        }
    }
}

// A hit shortens the segment; the turns left are then tested again at the new length, except the
// box of the child the walk is inside, which it entered at the longer one.
bool CPBranchIndex::CrossBlock(Walk& walk, std::uint32_t index, int onlyChild) const
{
    const Block& block = m_blocks[index];
    const unsigned entered = onlyChild < 0 ? 0u : 1u << onlyChild;
    const unsigned allowed = onlyChild < 0 ? 0xFu : 0x3u << (2 * onlyChild);
    unsigned turns = Turns(block, walk.segment, entered) & allowed;
    AskAhead(block, turns);
    bool hit = false;
    while (turns != 0) {
        const int turn = std::countr_zero(turns);
        const float length = walk.segment.length;
        hit = CrossWay(walk, block.turns[turn]) || hit;
        turns &= turns - 1;
        if (walk.segment.length != length)
            turns = Turns(block, walk.segment, 1u << (turn >> 1)) & allowed & ~((2u << turn) - 1u);
    }
    return hit;
}

// The segment is set up again only when a hit has shortened the query.
bool CPBranchIndex::CrossWay(Walk& walk, const Way& way) const
{
    if (way.end == kInner)
        return CrossBlock(walk, way.first, -1);
    SPRayQuery& query = walk.query;
    const bool hit = CrossObjects(Objects(way), query);
    if (query.length != walk.segment.length)
        walk.segment = SPSegmentLanes(query.origin, query.direction, query.length);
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
