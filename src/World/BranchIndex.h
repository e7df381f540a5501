// CPBranchIndex: the static tree laid out for its queries. A segment test through the tree
// enters a few dozen nodes one below the other, and each step down waits for its node's memory;
// walking the nodes themselves loads each one from its own heap block. The index cuts the tree
// into blocks of two levels: an inner node's block holds the boxes of its two children and four
// grandchildren side by side, with where each goes on, in three cache lines, so a step down two
// levels waits for one block and one segment test of eight lanes covers all six boxes. Which
// ways down a block's walk takes follows from that test in bits, so the walk branches once for
// each way it takes rather than once for each box it tests; the blocks and leaves it will enter
// are asked for as soon as they are known. The boxes for sphere tests and the leaves' objects
// lie in lists of their own.
//
// The tree adds its nodes once after its split and then seals the index. The index answers
// exactly as a walk over the nodes would: the same box tests at the same lengths, upper before
// lower, the objects in order, so the same hits and the same choice among equally near ones. A
// box tested ahead of its turn is tested again when a hit has shortened the segment since.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Core/Aabb.h"
#include "Scene/GameObject.h"
#include "Scene/RayQuery.h"

class CPBranchIndex {
public:
    // Append a node and return its place; an inner node's upper child is the node added right
    // after it, and its lower child is linked once both children's branches have been added.
    std::uint32_t AddLeaf(const SPAabb& box, std::span<const CPPtr<CPGameObject>> objects);
    std::uint32_t AddInner(const SPAabb& box);
    void LinkLower(std::uint32_t node, std::uint32_t lower);
    // Lays the tree under the first node added out in blocks; once, after the last node.
    void Seal();
    // Whether the segment hits an object of the branch at `node`; the query keeps the nearest hit.
    bool CrossRay(std::uint32_t node, SPRayQuery& query) const;
    // Appends every object of the branch's leaves whose collision box touches the sphere.
    void QuerySphere(std::uint32_t node, const SPVector3& centre, float radius,
                     std::vector<CPPtr<CPGameObject>>& result) const;

    // Whether the box tests take lanes of eight, which they do where the processor has AVX2, and
    // otherwise lanes of four. Both answer alike; tests ask for each in turn. Returns whether the
    // width asked for is in use.
    static bool UsesEightLanes() { return s_eightLanes; }
    static bool UseEightLanes(bool eight);

private:
    static constexpr std::uint32_t kInner = UINT32_MAX;
    static constexpr int kBlockRoot = -1;

    // Where the walk goes on from a node: a leaf's objects from first to end; for an inner node
    // (end kInner) the block it roots (first), when it is a grandchild's place.
    struct Way {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };
    struct Node {
        Way way;
        std::uint32_t lower = 0;    // an inner node's lower child's place
        std::uint32_t block = 0;    // an inner node's block: the one it roots or the one it is a child in
        int lane = kBlockRoot;      // kBlockRoot, or its lane among the block's children
    };
    // A block's six boxes, one figure of them after the other (centre x, y, z, half extent x, y,
    // z), each figure in lanes: the grandchildren below child c in lanes 2c (upper) and 2c + 1,
    // the children in lanes 4 (upper) and 5. Eight lanes read from lane 0 run on into the next
    // figure, or into the spare lanes after the last: they are tested but never used.
    struct Figures {
        float lanes[6][6];
        float spare[2];
        void Set(int lane, const SPAabb& box);
        // N lanes of every figure from lane `first` on.
        template <int N>
        void Lanes(int first, SPBoxLanes<N>& boxes) const;
    };
    // The walk's four turns, in its order: the upper child's, then the lower child's; an inner
    // child's two are its grandchildren, a leaf child is its first alone.
    struct alignas(64) Block {
        Figures boxes{};
        Way turns[4];
        std::uint8_t leaves = 0;  // bit c: child c is a leaf
    };
    static_assert(sizeof(Block) == 192, "a block fills three cache lines");
    // A segment test through the index: the query and its segment, set up again whenever a hit
    // shortens the query.
    struct Walk {
        SPRayQuery& query;
        SPSegmentTest segment;
    };

    std::uint32_t MakeBlock(std::uint32_t node);
    // Bit l: the segment touches the box of lane l, in one test of eight lanes or two of four.
    static unsigned Touched(const Block& block, const SPSegmentTest& segment);
    static unsigned TouchedInFours(const Block& block, const SPSegmentTest& segment);
#if defined(__x86_64__)
    [[gnu::target("avx2")]] static unsigned TouchedInEight(const Block& block, const SPSegmentTest& segment);
#endif
    // Bit t: the walk takes turn t, its box touched and its child's too unless already entered.
    static unsigned Turns(const Block& block, const SPSegmentTest& segment, unsigned enteredChildren);
    void AskAhead(const Block& block, unsigned turns) const;
    // The branch of the block's root, or of its child `onlyChild` (0 or 1), whose box is touched.
    bool CrossBlock(Walk& walk, std::uint32_t block, int onlyChild) const;
    std::span<const CPPtr<CPGameObject>> Objects(const Way& leaf) const;

    static bool s_eightLanes;

    std::vector<Node> m_nodes;
    std::vector<SPAabb> m_boxes;  // by place
    std::vector<Block> m_blocks;
    // The leaves' objects, held here too, so that the index never outlives what it points at.
    std::vector<CPPtr<CPGameObject>> m_objects;
};
