// SPAabb: an axis-aligned box with union, segment and sphere tests. The owner fills it with one
// of the operations before use.
#pragma once

#include <cmath>
#include <cstdint>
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
    // Inline too: the level tests every enemy's box against each enemy's look-ahead sphere.
    bool IntersectSphere(const SPVector3& point, float radius) const;
};

// Floats side by side, four or eight, and masks of the same width.
template <int N>
struct SPLaneTypes;
template <>
struct SPLaneTypes<4> {
    using Lanes = float __attribute__((vector_size(16)));
    using Masks = std::int32_t __attribute__((vector_size(16)));
};
template <>
struct SPLaneTypes<8> {
    using Lanes = float __attribute__((vector_size(32)));
    using Masks = std::int32_t __attribute__((vector_size(32)));
};
template <int N>
using SPLanes = typename SPLaneTypes<N>::Lanes;
template <int N>
using SPLaneMasks = typename SPLaneTypes<N>::Masks;

// Boxes side by side, one per lane, so that one segment test covers them all.
template <int N>
struct SPBoxLanes {
    SPLanes<N> centreX, centreY, centreZ;
    SPLanes<N> halfX, halfY, halfZ;
};

// A segment set up for testing many boxes: what depends only on the segment is worked out once.
// The arithmetic is the box's own, step for step, so both give the same answer to the last bit;
// the lanes repeat it per lane in the same order.
struct SPSegmentTest {
    SPSegmentTest(const SPVector3& origin, const SPVector3& direction, float length);
    // Separating axes of the segment and the box of this centre and half extents.
    bool Touches(const SPVector3& centre, const SPVector3& halfExtents) const;
    // The same answer, the axes in turn up to the first that parts them: for lists of boxes that
    // the segment mostly misses.
    bool TouchesMostlyMissed(const SPVector3& centre, const SPVector3& halfExtents) const;
    // The same test of every lane's box, lane by lane: all ones in the lanes the segment misses.
    // Vectors go by reference, so that a caller built for wider vectors than the program's own
    // takes the test inline whatever the calling convention.
    template <int N>
    void MissesLanes(const SPBoxLanes<N>& boxes, SPLaneMasks<N>& missed) const;

    float length;
    SPVector3 direction;
    SPVector3 mid;
    SPVector3 spread;  // |direction| per axis
    SPVector3 reach;   // spread x half the length

private:
    template <int N>
    static void Magnitude(SPLanes<N>& v);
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

inline bool SPSegmentTest::TouchesMostlyMissed(const SPVector3& centre, const SPVector3& e) const
{
    const SPVector3 d = centre - mid;
    if (std::fabs(d.x) > reach.x + e.x || std::fabs(d.y) > reach.y + e.y || std::fabs(d.z) > reach.z + e.z)
        return false;
    return Touches(centre, e);
}

template <int N>
[[gnu::always_inline]] inline void SPSegmentTest::Magnitude(SPLanes<N>& v)
{
    v = reinterpret_cast<SPLanes<N>>(reinterpret_cast<SPLaneMasks<N>>(v) & 0x7fffffff);
}

template <int N>
[[gnu::always_inline]] inline void SPSegmentTest::MissesLanes(const SPBoxLanes<N>& b, SPLaneMasks<N>& missed) const
{
    const SPLanes<N> dx = b.centreX - mid.x, dy = b.centreY - mid.y, dz = b.centreZ - mid.z;
    SPLanes<N> ax = dx, ay = dy, az = dz;
    SPLanes<N> yz = dy * direction.z - dz * direction.y, zx = dz * direction.x - dx * direction.z,
               xy = dx * direction.y - dy * direction.x;
    Magnitude<N>(ax), Magnitude<N>(ay), Magnitude<N>(az);
    Magnitude<N>(yz), Magnitude<N>(zx), Magnitude<N>(xy);
    const SPVector3& w = spread;
    missed = (ax > reach.x + b.halfX) | (ay > reach.y + b.halfY) | (az > reach.z + b.halfZ) |
             (yz > b.halfY * w.z + b.halfZ * w.y) | (zx > b.halfX * w.z + b.halfZ * w.x) |
             (xy > b.halfX * w.y + b.halfY * w.x);
}

inline bool SPAabb::IntersectSegment(const SPVector3& origin, const SPVector3& direction, float length) const
{
    return SPSegmentTest(origin, direction, length).Touches(centre, halfExtents);
}

inline bool SPAabb::IntersectSphere(const SPVector3& point, float radius) const
{
    float sum = 0.0f;
    const float p[3] = {point.x, point.y, point.z};
    const float lo[3] = {minimum.x, minimum.y, minimum.z};
    const float hi[3] = {maximum.x, maximum.y, maximum.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (p[axis] < lo[axis])
            sum += (p[axis] - lo[axis]) * (p[axis] - lo[axis]);
        else if (p[axis] > hi[axis])
            sum += (p[axis] - hi[axis]) * (p[axis] - hi[axis]);
    }
    return sum <= radius * radius;
}
