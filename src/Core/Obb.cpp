#include "Core/Obb.h"

#include "Core/Utilities.h"

namespace {
// Per corner: whether x, y, z take centre + half extent (true) or centre - half extent.
constexpr bool kCornerSigns[8][3] = {{false, false, false}, {true, false, false}, {true, true, false},
                                     {false, true, false},  {false, false, true}, {true, false, true},
                                     {true, true, true},    {false, true, true}};

// Per face: the corner its plane passes through and the corners of its two triangles. Its
// outward normal is (p - base) x (q - base) for the corners p = 2, 6, 7, 4, 5, 7 and
// q = 1, 5, 6, 7, 4, 4 of the faces in this order, which BuildPlanes takes from the edges.
struct FaceDef {
    int base;
    int triangles[2][3];
};
constexpr FaceDef kFaces[6] = {
    {0, {{0, 1, 2}, {0, 2, 3}}},  // -z
    {1, {{1, 5, 6}, {1, 2, 6}}},  // +x
    {2, {{2, 6, 7}, {2, 7, 3}}},  // +y
    {3, {{3, 4, 7}, {3, 4, 0}}},  // -x
    {0, {{0, 4, 5}, {0, 5, 1}}},  // -y
    {5, {{4, 5, 6}, {4, 6, 7}}},  // +z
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
    // The lowest corner moved into the world, then the three edges moved along: every corner,
    // face normal and extent follows from these four vectors.
    const SPMatrix& w = worldMatrix;
    const SPVector4 low = Vec4Transform(
        {centre.x - halfExtents.x, centre.y - halfExtents.y, centre.z - halfExtents.z, 1.0f}, w);
    const float spanX = 2.0f * halfExtents.x, spanY = 2.0f * halfExtents.y, spanZ = 2.0f * halfExtents.z;
    const SPVector4 edges[3] = {{spanX * w[0][0], spanX * w[0][1], spanX * w[0][2], spanX * w[0][3]},
                                {spanY * w[1][0], spanY * w[1][1], spanY * w[1][2], spanY * w[1][3]},
                                {spanZ * w[2][0], spanZ * w[2][1], spanZ * w[2][2], spanZ * w[2][3]}};
    for (int i = 0; i < 8; ++i) {
        SPVector4 corner = low;
        for (int axis = 0; axis < 3; ++axis) {
            if (kCornerSigns[i][axis]) {
                corner.x += edges[axis].x;
                corner.y += edges[axis].y;
                corner.z += edges[axis].z;
                corner.w += edges[axis].w;
            }
        }
        corners[i] = corner;
    }
    BuildPlanes(Xyz(edges[0]), Xyz(edges[1]), Xyz(edges[2]));
    BuildExtent(Xyz(low), {Xyz(edges[0]), Xyz(edges[1]), Xyz(edges[2])});
}

// Each face's outward normal, (p - base) x (q - base) of the face table, is the cross product of
// two edges, taken either way round.
void CPObb::BuildPlanes(const SPVector3& edgeX, const SPVector3& edgeY, const SPVector3& edgeZ)
{
    const SPVector3 xy = Vec3Cross(edgeX, edgeY);
    const SPVector3 yz = Vec3Cross(edgeY, edgeZ);
    const SPVector3 zx = Vec3Cross(edgeZ, edgeX);
    const SPVector3 normals[6] = {-xy, yz, zx, -yz, -zx, xy};
    for (int f = 0; f < 6; ++f) {
        const SPVector3 base = Xyz(corners[kFaces[f].base]);
        planes[f] = {normals[f].x, normals[f].y, normals[f].z, -Vec3Dot(normals[f], base)};
    }
}

// The corners' extent: from the lowest corner, each edge reaches down or up along each axis.
void CPObb::BuildExtent(const SPVector3& low, const std::array<SPVector3, 3>& edges)
{
    worldMin = worldMax = low;
    for (const SPVector3& edge : edges) {
        worldMin += Vec3Minimize(edge, {0, 0, 0});
        worldMax += Vec3Maximize(edge, {0, 0, 0});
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
