#include "Core/Aabb.h"

#include <cmath>

SPMatrix g_LevelShadowMatrix;

void SPAabb::FromObbs(const std::vector<CPObb>& boxes)
{
    if (boxes.empty()) {
        minimum = {1000000.0f, 1000000.0f, 1000000.0f};
        maximum = {-1000000.0f, -1000000.0f, -1000000.0f};
        return;
    }
    minimum = boxes.front().worldMin;
    maximum = boxes.front().worldMax;
    for (const CPObb& box : boxes) {
        minimum = Vec3Minimize(minimum, box.worldMin);
        maximum = Vec3Maximize(maximum, box.worldMax);
    }
    UpdateCentre();
}

void SPAabb::Grow(const SPAabb& other)
{
    minimum = Vec3Minimize(minimum, other.minimum);
    maximum = Vec3Maximize(maximum, other.maximum);
}

void SPAabb::Merge(const SPAabb& other)
{
    Grow(other);
    UpdateCentre();
}

void SPAabb::SetFromObb(const CPObb& box)
{
    minimum = box.worldMin;
    maximum = box.worldMax;
}

void SPAabb::UpdateCentre()
{
    centre = (minimum + maximum) * 0.5f;
    halfExtents = (maximum - minimum) * 0.5f;
}

void SPAabb::Transform()
{
    // The lowest corner projected, then the three edges projected along: each corner is the sum,
    // before the division by w.
    const SPMatrix& m = g_LevelShadowMatrix;
    const SPVector4 low = Vec3Transform(minimum, m);
    const SPVector3 span = maximum - minimum;
    const SPVector4 edges[3] = {{span.x * m[0][0], span.x * m[0][1], span.x * m[0][2], span.x * m[0][3]},
                                {span.y * m[1][0], span.y * m[1][1], span.y * m[1][2], span.y * m[1][3]},
                                {span.z * m[2][0], span.z * m[2][1], span.z * m[2][2], span.z * m[2][3]}};
    for (int i = 0; i < 8; ++i) {
        SPVector4 projected = low;
        for (int axis = 0; axis < 3; ++axis) {
            if (i & (1 << axis)) {
                projected.x += edges[axis].x;
                projected.y += edges[axis].y;
                projected.z += edges[axis].z;
                projected.w += edges[axis].w;
            }
        }
        // Without a level the matrix is all zeros, and a corner can project to infinity along
        // a light parallel to the ground: such points add nothing.
        if (projected.w == 0.0f)
            continue;
        const float inverseW = 1.0f / projected.w;
        const SPVector3 point{projected.x * inverseW, projected.y * inverseW, projected.z * inverseW};
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            continue;
        minimum = Vec3Minimize(minimum, point);
        maximum = Vec3Maximize(maximum, point);
    }
}

