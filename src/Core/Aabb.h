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

inline bool SPAabb::IntersectSegment(const SPVector3& origin, const SPVector3& direction, float length) const
{
    const float h = length * 0.5f;
    const SPVector3 mid = origin + direction * h;
    const SPVector3 d = centre - mid;
    const SPVector3& e = halfExtents;
    const SPVector3 w{std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)};
    if (std::fabs(d.x) > w.x * h + e.x || std::fabs(d.y) > w.y * h + e.y || std::fabs(d.z) > w.z * h + e.z)
        return false;
    if (std::fabs(d.y * direction.z - d.z * direction.y) > e.y * w.z + e.z * w.y)
        return false;
    if (std::fabs(d.z * direction.x - d.x * direction.z) > e.x * w.z + e.z * w.x)
        return false;
    if (std::fabs(d.x * direction.y - d.y * direction.x) > e.x * w.y + e.y * w.x)
        return false;
    return true;
}
