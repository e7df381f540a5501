// SPAabb: an axis-aligned box with union, segment and sphere tests. The owner fills it with one
// of the operations before use.
#pragma once

#include <cmath>
#include <vector>

#include "Core/Obb.h"
#include "Platform/Math.h"

// Projects points along the level light onto the ground; all zeros until a level sets it.
extern SPMatrix g_LevelShadowMatrix;

struct SPAabb {
    SPVector3 centre;
    SPVector3 minimum;
    SPVector3 maximum;
    SPVector3 halfExtents;

    // The union of the boxes' world extents; an empty list leaves an inverted box.
    void FromObbs(const std::vector<CPObb>& boxes);
    void Merge(const SPAabb& other);
    // The union without recomputing centre and half extents.
    void Grow(const SPAabb& other);
    void SetFromObb(const CPObb& box);
    void UpdateCentre();
    // Grows the box to cover its own corners projected by the level shadow matrix.
    void Transform();
    // Separating axes of the box and the segment; inline, as the level's ray queries test many boxes.
    bool IntersectSegment(const SPVector3& origin, const SPVector3& direction, float length) const;
    bool IntersectSphere(const SPVector3& point, float radius) const;
};

// A segment set up for testing many boxes: what depends only on the segment is worked out once.
// The arithmetic is the box's own, step for step, so both give the same answer to the last bit.
struct SPSegmentTest {
    SPSegmentTest(const SPVector3& origin, const SPVector3& direction, float length);
    // Separating axes of the segment and the box of this centre and half extents.
    bool Touches(const SPVector3& centre, const SPVector3& halfExtents) const;

    float length;
    SPVector3 direction;
    SPVector3 mid;
    SPVector3 spread;  // |direction| per axis
    SPVector3 reach;   // spread x half the length
};

inline SPSegmentTest::SPSegmentTest(const SPVector3& origin, const SPVector3& direction_, float length_)
    : length(length_), direction(direction_)
{
    const float h = length * 0.5f;
    mid = origin + direction * h;
    spread = {std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)};
    reach = {spread.x * h, spread.y * h, spread.z * h};
}

// Every axis is tested and the answers are or-ed without branching: a tree query meets as many
// boxes that are missed as boxes that are touched, and a mispredicted branch costs more than the
// arithmetic it would save.
inline bool SPSegmentTest::Touches(const SPVector3& centre, const SPVector3& e) const
{
    const SPVector3 d = centre - mid;
    const SPVector3& w = spread;
    const bool apart = (std::fabs(d.x) > reach.x + e.x) | (std::fabs(d.y) > reach.y + e.y) |
                       (std::fabs(d.z) > reach.z + e.z) |
                       (std::fabs(d.y * direction.z - d.z * direction.y) > e.y * w.z + e.z * w.y) |
                       (std::fabs(d.z * direction.x - d.x * direction.z) > e.x * w.z + e.z * w.x) |
                       (std::fabs(d.x * direction.y - d.y * direction.x) > e.x * w.y + e.y * w.x);
    return !apart;
}

inline bool SPAabb::IntersectSegment(const SPVector3& origin, const SPVector3& direction, float length) const
{
    return SPSegmentTest(origin, direction, length).Touches(centre, halfExtents);
}
