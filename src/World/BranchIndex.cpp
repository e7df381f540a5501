/*
 * Stores a binary tree of boxes in flat arrays and answers segment and sphere queries on it.
 * AddLeaf and AddInner append nodes and boxes at matching places, LinkLower supplies the child
 * that is not adjacent, and Seal packs two levels at a time into m_blocks. CrossRay descends
 * through the blocks with one shared segment that shrinks as hits are found, while QuerySphere
 * recurses over the nodes themselves. Sealing has to follow the last node and link and precede the
 * first ray query.
 */
#include "World/BranchIndex.h"

#include <bit>
#include <cstring>

std::uint32_t CPBranchIndex::AddLeaf(const SPAabb& box, std::span<const CPPtr<CPGameObject>> objects)
{
    Node node;
    // The leaf owns the half-open range from first to end in m_objects: with 10 objects stored, a
    // leaf of 3 gets 10 to 13 and an empty one 10 to 10.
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
    // An empty tree or a lone leaf gets no blocks; CrossRay tests a lone leaf's objects directly.
    if (!m_nodes.empty() && m_nodes.front().way.end == kInner)
        MakeBlock(0);
}

// Blocks come depth first, each before the blocks of its grandchildren.
std::uint32_t CPBranchIndex::MakeBlock(std::uint32_t node)
{
    // The block is addressed by this index throughout, because the recursive calls append to
    // m_blocks and can move its elements.
    const auto index = static_cast<std::uint32_t>(m_blocks.size());
    m_blocks.emplace_back();
    m_nodes[node].block = index;
    std::uint32_t below[4];
    int belowCount = 0;
    const std::uint32_t children[2] = {node + 1, m_nodes[node].lower};
    for (int c = 0; c < 2; ++c) {
        Node& child = m_nodes[children[c]];
        m_blocks[index].boxes.Set(4 + c, m_boxes[children[c]]);
        if (child.way.end != kInner) {
            m_blocks[index].leaves |= static_cast<std::uint8_t>(1u << c);
            // A leaf child fills only the first of its two turns. Its grandchild lanes keep zero
            // boxes, which Turns masks out whatever the test says of them.
            m_blocks[index].turns[2 * c] = child.way;
            continue;
        }
        // An inner child roots no block of its own; it remembers this one and its lane so that
        // CrossRay can start from it.
        child.block = index;
        child.lane = c;
        const std::uint32_t grandchildren[2] = {children[c] + 1, child.lower};
        for (int g = 0; g < 2; ++g) {
            const int lane = 2 * c + g;
            m_blocks[index].boxes.Set(lane, m_boxes[grandchildren[g]]);
            m_blocks[index].turns[lane] = m_nodes[grandchildren[g]].way;
            if (m_nodes[grandchildren[g]].way.end == kInner)
                below[belowCount++] = static_cast<std::uint32_t>(lane);
        }
    }
    // The lane's half names the child and its remainder the side: lane 3 is the lower child's
    // lower branch, lane 2 the node right after the lower child. Until this loop the turn of an
    // inner grandchild has no block index.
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
    Walk walk{query, SPSegmentTest(query.origin, query.direction, query.length)};
    const SPAabb& box = m_boxes[node];
    // The start node's box is tested here because a block holds only the boxes below its root; for
    // a child, CrossBlock then counts it as entered.
    if (!walk.segment.Touches(box.centre, box.halfExtents))
        return false;
    const Node& here = m_nodes[node];
    if (here.way.end != kInner)
        return CrossEach(Objects(here.way), query, walk.segment);
    return CrossBlock(walk, here.block, here.lane);
}

namespace {
bool ProcessorHasAvx2()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

unsigned LaneBits(const SPLaneMasks<4>& masks)
{
#if defined(__SSE__)
    return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<SPLanes<4>>(masks)));
#else
    unsigned bits = 0;
    // A set mask is negative, so masks of -1, 0, 0, -1 give 9, the same bits the SSE instruction
    // takes from the signs.
    for (int lane = 0; lane < 4; ++lane)
        bits |= (masks[lane] < 0 ? 1u : 0u) << lane;
    return bits;
#endif
}
}  // namespace

bool CPBranchIndex::s_eightLanes = ProcessorHasAvx2();

bool CPBranchIndex::UseEightLanes(bool eight)
{
    s_eightLanes = eight && ProcessorHasAvx2();
    // Asking for eight lanes without AVX2 leaves four in use and returns false.
    return s_eightLanes == eight;
}

void CPBranchIndex::Figures::Set(int lane, const SPAabb& box)
{
    const float figures[6] = {box.centre.x,      box.centre.y,      box.centre.z,
                              box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    for (int figure = 0; figure < 6; ++figure)
        lanes[figure][lane] = figures[figure];
}

// Read from the bytes of the whole record: eight lanes from lane 0 run on into the next figure.
template <int N>
[[gnu::always_inline]] inline void CPBranchIndex::Figures::Lanes(int first, SPBoxLanes<N>& boxes) const
{
    // The offset shifts the start within every figure: four lanes from lane 4 give centreX its own
    // lanes 4 and 5, then lanes 0 and 1 of the next figure. The copies go through memcpy because
    // these addresses need not have a vector's alignment.
    const char* bytes = reinterpret_cast<const char*>(this) + sizeof(float) * first;
    constexpr std::size_t figure = sizeof lanes[0];
    std::memcpy(&boxes.centreX, bytes, sizeof boxes.centreX);
    std::memcpy(&boxes.centreY, bytes + figure, sizeof boxes.centreY);
    std::memcpy(&boxes.centreZ, bytes + 2 * figure, sizeof boxes.centreZ);
    std::memcpy(&boxes.halfX, bytes + 3 * figure, sizeof boxes.halfX);
    std::memcpy(&boxes.halfY, bytes + 4 * figure, sizeof boxes.halfY);
    std::memcpy(&boxes.halfZ, bytes + 5 * figure, sizeof boxes.halfZ);
}

unsigned CPBranchIndex::Touched(const Block& block, const SPSegmentTest& segment)
{
#if defined(__x86_64__)
    // The AVX2 version may run only on a processor that has it; s_eightLanes is set only after
    // that check.
    if (s_eightLanes)
        return TouchedInEight(block, segment);
#endif
    return TouchedInFours(block, segment);
}

unsigned CPBranchIndex::TouchedInFours(const Block& block, const SPSegmentTest& segment)
{
    SPBoxLanes<4> grandchildren, children;
    block.boxes.Lanes(0, grandchildren);
    block.boxes.Lanes(4, children);
    SPLaneMasks<4> low, high;
    segment.MissesLanes(grandchildren, low);
    segment.MissesLanes(children, high);
    // The masks mark misses, so they are inverted; 0x3F drops bits 6 and 7, which belong to no
    // box.
    return ~(LaneBits(low) | LaneBits(high) << 4) & 0x3Fu;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] unsigned CPBranchIndex::TouchedInEight(const Block& block, const SPSegmentTest& segment)
{
    SPBoxLanes<8> boxes;
    block.boxes.Lanes(0, boxes);
    SPLaneMasks<8> missed;
    segment.MissesLanes(boxes, missed);
    return ~static_cast<unsigned>(__builtin_ia32_movmskps256(reinterpret_cast<SPLanes<8>>(missed))) & 0x3Fu;
}
#endif

// A grandchild's turn is its lane; a leaf child's is its upper grandchild's lane.
unsigned CPBranchIndex::Turns(const Block& block, const SPSegmentTest& segment, unsigned enteredChildren)
{
    const unsigned leaves = block.leaves;
    const unsigned touched = Touched(block, segment);
    const unsigned children = (touched >> 4) | enteredChildren;
    const unsigned inner = children & ~leaves & 3u;
    // Multiplying spreads a child's bit over its grandchildren's: 1 times 3 is bits 0 and 1, 2
    // times 6 is bits 2 and 3. With leaves 1 and touched 0x38, inner is 2, below is 8 and the
    // result is 9: the upper leaf, then the last grandchild.
    const unsigned below = ((inner & 1u) * 3u | (inner & 2u) * 6u) & touched;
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
            // An empty leaf is skipped because its first index belongs to another leaf or lies
            // past the end of m_objects.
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
        const Way& way = block.turns[turn];
        const float length = walk.segment.length;
        const bool wayHit = way.end == kInner ? CrossBlock(walk, way.first, -1)
                                              : CrossEach(Objects(way), walk.query, walk.segment);
        // The way is walked before this line, so an earlier hit does not skip a later way that may
        // hold a nearer one.
        hit = wayHit || hit;
        turns &= turns - 1;
        // Only turns after this one are kept: after turn 1, (2 << 1) - 1 is 3 and clears bits 0
        // and 1, while turn >> 1 marks child 0 as entered.
        if (walk.segment.length != length)
            turns = Turns(block, walk.segment, 1u << (turn >> 1)) & allowed & ~((2u << turn) - 1u);
    }
    return hit;
}

void CPBranchIndex::QuerySphere(std::uint32_t node, const SPVector3& centre, float radius,
                                std::vector<CPPtr<CPGameObject>>& result) const
{
    if (!m_boxes[node].IntersectSphere(centre, radius))
        return;
    const Node& here = m_nodes[node];
    if (here.way.end == kInner) {
        // The upper child needs no link, being the next node. Both branches are searched, since
        // the sphere can touch both boxes.
        QuerySphere(node + 1, centre, radius, result);
        QuerySphere(here.lower, centre, radius, result);
        return;
    }
    AppendTouching(Objects(here.way), centre, radius, result);
}
