/*
 * Builds meshes out of simple solids. The shape methods work out corners and hand them to AddQuad
 * or AddTriangle, which append vertices with a flat normal and the indices that join them. Nothing
 * is shared between faces, so edges stay sharp and each face has its own texture corners. Methods
 * add to what the mesh already holds, and most return it so that calls can be chained; Transform
 * moves everything added so far, so a piece with its own placement is built apart and then
 * appended.
 */
#include "ModelMesh.h"

#include <cmath>
#include <utility>

namespace {
SPVertex MakeVertex(const SPVector3& position, const SPVector3& normal, float u, float v)
{
    SPVertex vertex;
    vertex.position = position;
    vertex.normal = normal;
    vertex.diffuse = 0xFFFFFFFFu;
    // Both texture sets get the same coordinates.
    vertex.tex0 = {u, v};
    vertex.tex1 = {u, v};
    return vertex;
}
}  // namespace

// Corners in order (-u -v, +u -v, +u +v, -u +v) with v = normal x u wind clockwise from outside.
void SPModelMesh::AddQuad(const SPVector3 (&corners)[4], const SPVector3& normal)
{
    // Taken before the corners are added, so it is the index of the first one. Indices have 16
    // bits, so a mesh can address no more than 65536 vertices.
    const auto base = static_cast<std::uint16_t>(vertices.size());
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        vertices.push_back(MakeVertex(corners[i], normal, uv[i][0], uv[i][1]));
    // Two triangles that share the diagonal from corner 0 to corner 2.
    for (const int corner : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<std::uint16_t>(base + corner));
}

// Wound like the quads: (b - a) x (c - a) points out; the corners are swapped when it would not.
void SPModelMesh::AddTriangle(const SPVector3& a, SPVector3 b, SPVector3 c, const SPVector3& outward)
{
    SPVector3 normal = Vec3Normalize(Vec3Cross(b - a, c - a));
    // Only the sign counts, so `outward` need not have length 1 or be exactly the normal; a rough
    // direction away from the solid will do.
    if (Vec3Dot(normal, outward) < 0) {
        std::swap(b, c);
        normal = normal * -1.0f;
    }
    const auto base = static_cast<std::uint16_t>(vertices.size());
    vertices.push_back(MakeVertex(a, normal, 0, 1));
    vertices.push_back(MakeVertex(b, normal, 1, 1));
    vertices.push_back(MakeVertex(c, normal, 0.5f, 0));
    for (const int corner : {0, 1, 2})
        indices.push_back(static_cast<std::uint16_t>(base + corner));
}

SPModelMesh& SPModelMesh::AddBox(const SPVector3& centre, const SPVector3& size)
{
    const SPVector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const SPVector3 half = size * 0.5f;
    for (const SPVector3& n : normals) {
        // Any axis other than the normal's serves as u, and the cross product gives the third. For
        // n = (1, 0, 0), u is (0, 1, 0) and v is (0, 0, 1).
        const SPVector3 u = n.x != 0 ? SPVector3(0, 1, 0) : SPVector3(1, 0, 0);
        const SPVector3 v = Vec3Cross(n, u);
        const auto corner = [&](float a, float b) {
            // Each component is 1 or -1, a corner of a cube of side 2, which half the size then
            // stretches axis by axis. Six faces give 24 vertices and 36 indices.
            const SPVector3 unit = n + u * a + v * b;
            return SPVector3(centre.x + unit.x * half.x, centre.y + unit.y * half.y, centre.z + unit.z * half.z);
        };
        const SPVector3 corners[4] = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
        AddQuad(corners, n);
    }
    return *this;
}

// The axle lies along x. Each side adds a triangle to both caps and two to the tread, 12 vertices
// in all, so 8 sides make 96. At least 3 sides are needed for a solid.
SPModelMesh& SPModelMesh::AddWheel(const SPVector3& centre, float radius, float width, int sides)
{
    const float halfWidth = width * 0.5f;
    const auto rim = [&](int i, float x) {
        // Starts at +y and turns towards +z; i = sides is a full turn, which closes the ring.
        const float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        return SPVector3(centre.x + x, centre.y + radius * std::cos(angle), centre.z + radius * std::sin(angle));
    };
    for (int i = 0; i < sides; ++i) {
        // The sum of both rim points less twice the centre points outwards through the middle of
        // the side.
        const SPVector3 radial = rim(i, 0) + rim(i + 1, 0) - centre * 2.0f;
        AddTriangle({centre.x + halfWidth, centre.y, centre.z}, rim(i, halfWidth), rim(i + 1, halfWidth), {1, 0, 0});
        AddTriangle({centre.x - halfWidth, centre.y, centre.z}, rim(i, -halfWidth), rim(i + 1, -halfWidth), {-1, 0, 0});
        AddTriangle(rim(i, halfWidth), rim(i + 1, halfWidth), rim(i + 1, -halfWidth), radial);
        AddTriangle(rim(i, halfWidth), rim(i + 1, -halfWidth), rim(i, -halfWidth), radial);
    }
    return *this;
}

SPModelMesh& SPModelMesh::AddPyramid(const SPVector3& baseCentre, float baseSize, float height)
{
    const float h = baseSize * 0.5f;
    const SPVector3 top(baseCentre.x, baseCentre.y, baseCentre.z + height);
    const SPVector3 base[4] = {{baseCentre.x - h, baseCentre.y - h, baseCentre.z},
                               {baseCentre.x + h, baseCentre.y - h, baseCentre.z},
                               {baseCentre.x + h, baseCentre.y + h, baseCentre.z},
                               {baseCentre.x - h, baseCentre.y + h, baseCentre.z}};
    // The direction passed is level, though the face leans; for i = 0 it is (0, -2h, 0). The
    // corners as given would face inwards there, and AddTriangle swaps them.
    for (int i = 0; i < 4; ++i)
        AddTriangle(base[i], top, base[(i + 1) % 4], base[i] + base[(i + 1) % 4] - baseCentre * 2.0f);
    AddTriangle(base[0], base[2], base[1], {0, 0, -1});
    AddTriangle(base[0], base[3], base[2], {0, 0, -1});
    return *this;
}

// A flat square around the origin at z = 0, facing up. A size of 10 with 4 cells starts at -5 and
// steps by 2.5. Each cell shows the whole texture and has 4 vertices, so 128 cells a side is the
// most that 16-bit indices can reach.
SPModelMesh& SPModelMesh::AddGrid(float size, int cells)
{
    const float step = size / static_cast<float>(cells);
    const float start = -size * 0.5f;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const float x = start + step * static_cast<float>(column);
            const float y = start + step * static_cast<float>(row);
            const SPVector3 corners[4] = {{x, y, 0}, {x + step, y, 0}, {x + step, y + step, 0}, {x, y + step, 0}};
            AddQuad(corners, {0, 0, 1});
        }
    }
    return *this;
}

SPModelMesh& SPModelMesh::Transform(const SPMatrix& matrix)
{
    // The source is a copy because the result is written over the same vertex. The indices stay as
    // they are, so the winding is not turned for a mirroring matrix.
    for (SPVertex& vertex : vertices)
        MoveToWorld(SPVertex(vertex), matrix, vertex);
    return *this;
}

// The other mesh's indices count from its own first vertex and are moved up by the vertices
// already here: after a box of 24, index 3 becomes 27. `other` must not be this mesh, as both
// lists would be read while they grow.
SPModelMesh& SPModelMesh::Append(const SPModelMesh& other)
{
    const auto base = static_cast<std::uint16_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const std::uint16_t index : other.indices)
        indices.push_back(static_cast<std::uint16_t>(base + index));
    return *this;
}
