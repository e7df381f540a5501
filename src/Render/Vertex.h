// SPVertex: the 48-byte vertex of all drawn geometry (position, normal, diffuse and specular
// colours, two texture coordinate pairs; vertex format 0x2D2). Indices are 16-bit triangle lists.
#pragma once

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

constexpr std::uint32_t kVertexFvf = Platform::GfxFvf::Mesh;
constexpr std::uint32_t kVertexStride = sizeof(SPVertex);
