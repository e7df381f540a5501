// The interface's files give positions and sizes for a 1024 x 768 layout; they are scaled to the
// back buffer (screenWidth x screenHeight) as they are read, so everything held in memory is in
// screen pixels. Each product is formed in extended precision and then stored as a float.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Core/Config.h"
#include "Render/Vertex.h"

constexpr float kLayoutWidth = 1024.0f;
constexpr float kLayoutHeight = 768.0f;

inline float LayoutToScreenX(float x)
{
    return static_cast<float>(static_cast<long double>(x) * CPConfig::screenWidth / kLayoutWidth);
}

inline float LayoutToScreenY(float y)
{
    return static_cast<float>(static_cast<long double>(y) * CPConfig::screenHeight / kLayoutHeight);
}

// A corner of a window's or a glyph's quad: a screen position and the first texture coordinate;
// white and facing the screen, so that the texture shows as it is.
inline SPVertex QuadCorner(float x, float y, float u, float v)
{
    SPVertex vertex;
    vertex.position = {x, y, 0};
    vertex.normal = {0, 0, -1};
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.specular = 0xFF000000u;
    vertex.tex0 = {u, v};
    return vertex;
}

// Glyph and window quads address their vertices with 16-bit indices: at most this many quads fit
// one render object.
constexpr int kMaxQuads = 65536 / 4;

// A render order above a base from data or scripts, kept within 32 bits.
inline int RenderOrder(int base, int offset)
{
    const std::int64_t order = static_cast<std::int64_t>(base) + offset;
    return static_cast<int>(std::clamp<std::int64_t>(order, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
