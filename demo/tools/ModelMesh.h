// SPModelMesh: the triangle meshes of the demo models, built from a few solids: boxes, prisms
// (wheels), pyramids (tree crowns) and flat grids (the ground). Faces wind clockwise seen from
// outside, as the game draws them; every vertex is white, with the whole texture on each face.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Math.h"
#include "Render/Vertex.h"

struct SPModelMesh {
    std::vector<SPVertex> vertices;
    std::vector<std::uint16_t> indices;

    // A box of that size around the centre.
    SPModelMesh& AddBox(const SPVector3& centre, const SPVector3& size);
    // A prism of `sides` sides around an axis along x (a wheel), `width` long.
    SPModelMesh& AddWheel(const SPVector3& centre, float radius, float width, int sides);
    // A four-sided pyramid standing on its base's centre.
    SPModelMesh& AddPyramid(const SPVector3& baseCentre, float baseSize, float height);
    // A flat square in the z = 0 plane facing up, `cells` by `cells` quads.
    SPModelMesh& AddGrid(float size, int cells);
    // Every vertex moved by the matrix (normals turned, not moved).
    SPModelMesh& Transform(const SPMatrix& matrix);
    // The other mesh's triangles after this one's.
    SPModelMesh& Append(const SPModelMesh& other);

private:
    void AddQuad(const SPVector3 (&corners)[4], const SPVector3& normal);
    void AddTriangle(const SPVector3& a, SPVector3 b, SPVector3 c, const SPVector3& outward);
};
