// A box mesh for tests and benchmarks: four vertices and two triangles per face, clockwise seen
// from outside, the whole texture on each face, white diffuse colour.
#pragma once

#include <cstdint>
#include <utility>

#include "Render/RenderObject.h"

inline void FillBoxMesh(CPRenderObject& body, float edge)
{
    const SPVector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const std::pair<float, float> corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    body.Vertices().reserve(24);
    body.Indices().reserve(36);
    for (const SPVector3& n : normals) {
        const SPVector3 u = n.x != 0 ? SPVector3(0, 1, 0) : SPVector3(1, 0, 0);
        const SPVector3 v = Vec3Cross(n, u);
        const auto base = static_cast<std::uint16_t>(body.Vertices().size());
        for (const auto& [a, b] : corners) {
            SPVertex vertex;
            vertex.position = (n + u * a + v * b) * (edge * 0.5f);
            vertex.normal = n;
            vertex.diffuse = 0xFFFFFFFFu;
            vertex.tex0 = {(a + 1) * 0.5f, (b + 1) * 0.5f};
            body.Vertices().push_back(vertex);
        }
        for (const int corner : {0, 1, 2, 0, 2, 3})
            body.Indices().push_back(static_cast<std::uint16_t>(base + corner));
    }
    body.WorldVertices() = body.Vertices();
}
