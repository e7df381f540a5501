// CPObb: an oriented bounding box. A centre and half extents placed in the world by a matrix,
// with its world corners, outward face planes and world-aligned extent after Rebuild, and a
// segment test that finds the nearest face hit.
#pragma once

#include <array>
#include <string>

#include "Platform/Math.h"

class CPObb {
public:
    CPObb();
    CPObb(const SPVector4& centre, const SPVector4& halfExtents);
    virtual ~CPObb() = default;
    CPObb(const CPObb&) = default;
    CPObb& operator=(const CPObb&) = default;

    virtual std::string ClassName() const { return "CPObb"; }

    // Recomputes corners, planes and extent from centre, half extents and the world matrix.
    void Rebuild();
    // The nearest face hit closer than `distance` along the segment; updates distance and plane.
    bool IntersectSegment(const SPVector3& origin, const SPVector3& direction, float& distance,
                          SPPlane& plane) const;

private:
    void BuildPlanes(const SPVector3& edgeX, const SPVector3& edgeY, const SPVector3& edgeZ);
    void BuildExtent(const SPVector3& low, const std::array<SPVector3, 3>& edges);

public:

    // The segment test's data first, so that it takes few cache lines.
    SPPlane planes[6];
    SPVector4 corners[8];
    SPVector4 centre;
    SPVector4 halfExtents;
    SPMatrix spareTransform;
    SPVector3 worldMin;
    SPVector3 worldMax;
    SPMatrix worldMatrix;
    SPMatrix localMatrix;
};
