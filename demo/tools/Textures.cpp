#include "Textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/FileWriter.h"

namespace {
constexpr int kSide = 8;
constexpr int kRoundSide = 32;  // the soft round marks and glows

// The pixel at (x, y), A8R8G8B8.
using SPPattern = std::function<std::uint32_t(int x, int y)>;

HResult WriteTga(const std::string& name, const SPPattern& pattern)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels.push_back(pattern(x, y));
    return WriteTgaImage("Data\\Textures\\" + name, kSide, kSide, pixels);
}

SPPattern Solid(std::uint32_t colour)
{
    return [colour](int, int) { return colour; };
}

SPPattern Bordered(std::uint32_t inside, std::uint32_t border)
{
    return [=](int x, int y) { return x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1 ? border : inside; };
}

SPPattern Checker(std::uint32_t a, std::uint32_t b)
{
    return [=](int x, int y) { return (x / 2 + y / 2) % 2 == 0 ? a : b; };
}

float SmoothStep(float from, float to, float x)
{
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// How far a pixel of a round texture lies from its middle, in half widths.
float ReachFromMiddle(int x, int y)
{
    constexpr float kHalf = kRoundSide / 2.0f;
    const float dx = (static_cast<float>(x) + 0.5f - kHalf) / kHalf;
    const float dy = (static_cast<float>(y) + 0.5f - kHalf) / kHalf;
    return std::sqrt(dx * dx + dy * dy);
}

// An explosion's burnt ground: a blast lays it with a half edge of twice its radius and burns as
// far as one and a half radii, so the mark is dark to half the texture's half width and gone at
// three quarters, round whatever way the spot is turned. A little mottling keeps it from looking
// like a painted disc.
std::uint32_t ScorchPixel(int x, int y)
{
    const float mottle = 0.85f + 0.15f * std::sin(static_cast<float>(x * 7 + y * 13));
    const float alpha = 0.85f * (1.0f - SmoothStep(0.25f, 0.75f, ReachFromMiddle(x, y))) * mottle;
    const auto a = static_cast<std::uint32_t>(std::lround(alpha * 255.0f));
    return a << 24 | 0x1A1410u;
}

// An explosion's added glow: a warm halo, brightest in the middle and gone at its edge, so that
// no square of it shows.
std::uint32_t GlowPixel(int x, int y)
{
    const float alpha = 0.44f * (1.0f - SmoothStep(0.0f, 1.0f, ReachFromMiddle(x, y)));
    const auto a = static_cast<std::uint32_t>(std::lround(alpha * 255.0f));
    return a << 24 | 0xFFF0C8u;
}

// The mine's lamp: a red light, white-hot in its middle and soft to its edge.
std::uint32_t LampPixel(int x, int y)
{
    const float reach = ReachFromMiddle(x, y);
    const auto a = static_cast<std::uint32_t>(std::lround(255.0f * (1.0f - SmoothStep(0.1f, 1.0f, reach))));
    const auto g = static_cast<std::uint32_t>(std::lround(200.0f * (1.0f - SmoothStep(0.0f, 0.4f, reach))));
    return a << 24 | 0xFF0000u | g << 8 | g / 2;
}

HResult WriteRound(const std::string& name, std::uint32_t (*pixel)(int x, int y))
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kRoundSide; ++y)
        for (int x = 0; x < kRoundSide; ++x)
            pixels.push_back(pixel(x, y));
    return WriteTgaImage("Data\\Textures\\" + name, kRoundSide, kRoundSide, pixels);
}
}  // namespace

HResult WriteTgaImage(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    CPFileWriter writer(path, false);
    std::uint8_t header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = static_cast<std::uint8_t>(width & 0xFF);
    header[13] = static_cast<std::uint8_t>(width >> 8);
    header[14] = static_cast<std::uint8_t>(height & 0xFF);
    header[15] = static_cast<std::uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 0x28;  // top row first, 8 bits of alpha
    writer.Write(header, sizeof header);
    for (const std::uint32_t pixel : pixels)
        writer.WriteInt(static_cast<std::int32_t>(pixel));
    return writer.Save();
}

HResult WriteDemoTextures()
{
    const std::pair<const char*, SPPattern> textures[] = {
        {"jeep.tga", Solid(0xFF4E6B2Au)},
        {"wheel.tga", Solid(0xFF282828u)},
        {"crate.tga", Bordered(0xFF8B5A2Bu, 0xFF4A2E12u)},
        {"crate_fire.tga", Checker(0xFFFF8020u, 0xFF301008u)},
        {"bark.tga", Solid(0xFF5A3C1Eu)},
        {"leaves.tga", Checker(0xFF2E7D32u, 0x002E7D32u)},
        {"ground.tga", Checker(0xFF3A5F0Bu, 0xFF456F12u)},
        {"walker.tga", Solid(0xFFA03020u)},
        {"cursor.tga", Solid(0xFFFFD040u)},
        {"marker.tga", Bordered(0xFFFFD020u, 0xFFC03010u)},
        {"fog.tga", Solid(0x60D8DCE0u)},
        {"wall.tga", Bordered(0xFF8C8478u, 0xFF5C5448u)},
        {"road.tga", Bordered(0xFF505050u, 0xFFE0E0E0u)},
        {"bonus.tga", Bordered(0xFF30C0FFu, 0xFFFFFFFFu)},
        {"wreck.tga", Checker(0xFF2B2622u, 0xFF151311u)},
        {"mast.tga", Checker(0xFFC03020u, 0xFFE8E8E8u)},
        {"mine.tga", Bordered(0xFF3C4044u, 0xFF1E2022u)},
        {"demo\\detail1.dds", Solid(0xFFFFFFFFu)},
        {"demo\\detail2.dds", Solid(0xFFFFFFFFu)},
        {"dunes\\detail1.dds", Solid(0xFFFFFFFFu)},
        {"dunes\\detail2.dds", Solid(0xFFFFFFFFu)},
    };
    for (const auto& [name, pattern] : textures)
        if (Failed(WriteTga(name, pattern)))
            return HR_FAIL;
    const std::pair<const char*, std::uint32_t (*)(int, int)> rounds[] = {
        {"scorch.tga", ScorchPixel}, {"glow_shot.tga", GlowPixel}, {"mine_lamp.tga", LampPixel}};
    for (const auto& [name, pixel] : rounds)
        if (Failed(WriteRound(name, pixel)))
            return HR_FAIL;
    return HR_OK;
}
