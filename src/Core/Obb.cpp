#include "Core/Obb.h"

#include "Core/Utilities.h"

namespace {
// Per corner: whether x, y, z take centre + half extent (true) or centre - half extent.
constexpr bool kCornerSigns[8][3] = {{false, false, false}, {true, false, false}, {true, true, false},
                                     {false, true, false},  {false, false, true}, {true, false, true},
                                     {true, true, true},    {false, true, true}};

// Per face: the corners (p, q, base) whose cross product (p - base) x (q - base) is the outward
// normal, and the corners of the face's two triangles.
struct FaceDef {
    int p, q, base;
    int triangles[2][3];
};
constexpr FaceDef kFaces[6] = {
    {2, 1, 0, {{0, 1, 2}, {0, 2, 3}}},  // -z
    {6, 5, 1, {{1, 5, 6}, {1, 2, 6}}},  // +x
    {7, 6, 2, {{2, 6, 7}, {2, 7, 3}}},  // +y
    {4, 7, 3, {{3, 4, 7}, {3, 4, 0}}},  // -x
    {5, 4, 0, {{0, 4, 5}, {0, 5, 1}}},  // -y
    {7, 4, 5, {{4, 5, 6}, {4, 6, 7}}},  // +z
};
constexpr int kTopFace = 5;

SPVector3 Xyz(const SPVector4& v) { return {v.x, v.y, v.z}; }

float AtLeastMinimum(float halfExtent) { return halfExtent >= 0.001f ? halfExtent : 0.001f; }
}  // namespace

CPObb::CPObb() : CPObb(SPVector4{}, SPVector4{}) {}

CPObb::CPObb(const SPVector4& centre_, const SPVector4& halfExtents_)
    : centre(centre_), halfExtents(halfExtents_), spareTransform(MatrixIdentity()),
      worldMatrix(MatrixIdentity()), localMatrix(MatrixIdentity())
{
}

void CPObb::Rebuild()
{
    halfExtents.x = AtLeastMinimum(halfExtents.x);
    halfExtents.y = AtLeastMinimum(halfExtents.y);
    halfExtents.z = AtLeastMinimum(halfExtents.z);
    for (int i = 0; i < 8; ++i) {
        const SPVector4 local{kCornerSigns[i][0] ? centre.x + halfExtents.x : centre.x - halfExtents.x,
                              kCornerSigns[i][1] ? centre.y + halfExtents.y : centre.y - halfExtents.y,
                              kCornerSigns[i][2] ? centre.z + halfExtents.z : centre.z - halfExtents.z, 1.0f};
        corners[i] = Vec4Transform(local, worldMatrix);
    }
    for (int f = 0; f < 6; ++f) {
        const SPVector3 base = Xyz(corners[kFaces[f].base]);
        const SPVector3 normal =
            Vec3Cross(Xyz(corners[kFaces[f].p]) - base, Xyz(corners[kFaces[f].q]) - base);
        planes[f] = {normal.x, normal.y, normal.z, -Vec3Dot(normal, base)};
    }
    worldMin = worldMax = Xyz(corners[0]);
    for (int i = 1; i < 8; ++i) {
        worldMin = Vec3Minimize(worldMin, Xyz(corners[i]));
        worldMax = Vec3Maximize(worldMax, Xyz(corners[i]));
    }
}

bool CPObb::IntersectSegment(const SPVector3& origin, const SPVector3& direction, float& distance,
                             SPPlane& plane) const
{
    bool hit = false;
    for (int f = 0; f < 6; ++f) {
        const float t = RayPlaneDistance(origin, direction, planes[f]);
        if (!(t < distance) || t < 0.0f)
            continue;
        const SPVector3 point = origin + direction * t;
        bool onFace = false;
        for (const auto& triangle : kFaces[f].triangles)
            onFace = onFace || PointInTriangle(point, Xyz(corners[triangle[0]]), Xyz(corners[triangle[1]]),
                                               Xyz(corners[triangle[2]]));
        if (!onFace)
            continue;
        plane = planes[f];
        distance = t;
        hit = true;
        if (f == kTopFace)
            return true;
    }
    return hit;
}
