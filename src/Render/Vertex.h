// SPVertex: the 48-byte vertex of all drawn geometry (position, normal, diffuse and specular
// colours, two texture coordinate pairs; vertex format 0x2D2). Indices are 16-bit triangle lists.
#pragma once

#include <array>
#include <cstdint>

#include "Platform/GfxTypes.h"
#include "Platform/Math.h"

struct SPVertex {
    SPVector3 position;
    SPVector3 normal;
    std::uint32_t diffuse = 0;   // A8R8G8B8
    std::uint32_t specular = 0;  // A8R8G8B8
    SPVector2 tex0;
    SPVector2 tex1;
};
static_assert(sizeof(SPVertex) == 48, "the vertex keeps its 48-byte layout");

// Moves a model vertex's position (with the translation) and normal (without it, not
// renormalised) into the world of `w`; the colours and texture coordinates stay as they are.
inline void MoveToWorld(const SPVertex& model, const SPMatrix& w, SPVertex& world)
{
    const SPVector3& p = model.position;
    const SPVector3& n = model.normal;
    world.position = {p.x * w[0][0] + p.y * w[1][0] + p.z * w[2][0] + w[3][0],
                      p.x * w[0][1] + p.y * w[1][1] + p.z * w[2][1] + w[3][1],
                      p.x * w[0][2] + p.y * w[1][2] + p.z * w[2][2] + w[3][2]};
    world.normal = {n.x * w[0][0] + n.y * w[1][0] + n.z * w[2][0], n.x * w[0][1] + n.y * w[1][1] + n.z * w[2][1],
                    n.x * w[0][2] + n.y * w[1][2] + n.z * w[2][2]};
}

constexpr std::uint32_t kVertexFvf = Platform::GfxFvf::Mesh;
constexpr std::uint32_t kVertexStride = sizeof(SPVertex);

// A pre-transformed corner of a screen quad (vertex format XYZRHW | DIFFUSE | TEX1, 28 bytes).
struct SPScreenVertex {
    float x, y, z, rhw;
    std::uint32_t color;  // A8R8G8B8
    float u, v;
};
static_assert(sizeof(SPScreenVertex) == 28, "the screen quad's stride is 28");
using SPScreenQuad = std::array<SPScreenVertex, 4>;

// A quad over the pixels 0 .. width - 1 by 0 .. height - 1, drawn as a strip of two triangles,
// its texture spread once over it; the half-pixel offsets put texel centres on pixel centres.
inline SPScreenQuad ScreenQuad(float width, float height, std::uint32_t color)
{
    const float right = width - 0.5f, bottom = height - 0.5f;
    return {{
        {right, -0.5f, 1, 1, color, 1, 0},
        {right, bottom, 1, 1, color, 1, 1},
        {-0.5f, -0.5f, 1, 1, color, 0, 0},
        {-0.5f, bottom, 1, 1, color, 0, 1},
    }};
}
