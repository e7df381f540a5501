// SPAabb: an axis-aligned box with union, segment and sphere tests. The owner fills it with one
// of the operations before use.
#pragma once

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
    bool IntersectSegment(const SPVector3& origin, const SPVector3& direction, float length) const;
    bool IntersectSphere(const SPVector3& point, float radius) const;
};
