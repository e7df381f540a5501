#include "DemoInterface.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "ModelFiles.h"
#include "Textures.h"

namespace {
constexpr int kSheetSide = 256;

// A shape of an icon in the piece's own pixels: whether a point lies inside it.
using SPShape = std::function<bool(float x, float y)>;

struct SPStroke {
    SPShape shape;
    std::uint32_t colour;
};

struct SPSheetPiece {
    int x, y, width, height;
    std::uint32_t inside, border;
    std::vector<SPStroke> glyph;
};

SPShape Box(float left, float top, float right, float bottom)
{
    return [=](float x, float y) { return x >= left && x < right && y >= top && y < bottom; };
}

SPShape Disc(float cx, float cy, float radius)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius; };
}

SPShape Ring(float cx, float cy, float inner, float outer)
{
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= inner * inner && d < outer * outer;
    };
}

// A stroke of the half width about the segment from a to b.
SPShape Bar(float ax, float ay, float bx, float by, float halfWidth)
{
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay;
        const float along = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float ox = x - ax - along * dx, oy = y - ay - along * dy;
        return ox * ox + oy * oy < halfWidth * halfWidth;
    };
}

// The triangle of the three corners, whichever way they wind.
SPShape Triangle(float ax, float ay, float bx, float by, float cx, float cy)
{
    return [=](float x, float y) {
        const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
        const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
        const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
        return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    };
}

// The icons are dark plates with the weapon drawn in its own colour, so that each reads by its
// outline at a glance: one barrel, two heavy barrels, a short barrel and its spread of shot, a
// rocket, a ball of plasma, a barrel in coils, two light barrels, a rocket on its target, a nozzle
// and its flame, a spiked mine and a bomb with its fuse.
constexpr std::uint32_t kPlate = 0xE0101820u;
constexpr std::uint32_t kGrey = 0xFFD8D8D8u, kSteel = 0xFF9098A8u, kBrass = 0xFFE0A040u, kRed = 0xFFE04030u,
                        kCyan = 0xFF40E0FFu, kWhite = 0xFFFFFFFFu, kViolet = 0xFFB070FFu, kGreen = 0xFF60D060u,
                        kYellow = 0xFFFFD020u, kOrange = 0xFFFF8020u, kDark = 0xFF303030u;

std::vector<SPStroke> MachineGun()
{
    return {{Box(8, 11, 26, 22), kGrey}, {Box(26, 14, 56, 18), kGrey}, {Box(12, 22, 18, 27), kGrey}};
}

std::vector<SPStroke> HeavyGun()
{
    return {{Box(6, 8, 24, 25), kSteel}, {Box(24, 9, 56, 14), kSteel}, {Box(24, 19, 56, 24), kSteel},
            {Box(52, 7, 57, 26), kSteel}};
}

std::vector<SPStroke> Shotgun()
{
    return {{Box(6, 12, 20, 21), kBrass}, {Box(20, 13, 36, 19), kBrass}, {Disc(44, 9, 2.5f), kBrass},
            {Disc(47, 16, 2.5f), kBrass}, {Disc(44, 23, 2.5f), kBrass}, {Disc(54, 12, 2.5f), kBrass},
            {Disc(54, 21, 2.5f), kBrass}};
}

std::vector<SPStroke> Rocket(float shift)
{
    return {{Box(14 + shift, 12, 44 + shift, 20), kRed},
            {Triangle(44 + shift, 10, 44 + shift, 22, 54 + shift, 16), kRed},
            {Triangle(8 + shift, 6, 20 + shift, 12, 14 + shift, 12), kRed},
            {Triangle(8 + shift, 26, 20 + shift, 20, 14 + shift, 20), kRed}};
}

std::vector<SPStroke> Plasma()
{
    return {{Ring(32, 16, 10, 13), kCyan}, {Disc(32, 16, 7), kCyan}, {Disc(30, 14, 3), kWhite}};
}

std::vector<SPStroke> Gauss()
{
    std::vector<SPStroke> strokes{{Box(6, 14, 58, 18), kViolet}};
    for (float x = 14; x < 50; x += 8)
        strokes.push_back({Box(x, 8, x + 4, 24), kViolet});
    return strokes;
}

std::vector<SPStroke> DoubleGun()
{
    return {{Box(10, 7, 22, 13), kGrey}, {Box(22, 9, 54, 11), kGrey}, {Box(10, 19, 22, 25), kGrey},
            {Box(22, 21, 54, 23), kGrey}};
}

std::vector<SPStroke> SmartRocket()
{
    std::vector<SPStroke> strokes = Rocket(-6);
    strokes.push_back({Ring(52, 16, 7, 9), kYellow});
    strokes.push_back({Box(51, 4, 53, 28), kYellow});
    return strokes;
}

std::vector<SPStroke> FlameThrower()
{
    return {{Box(6, 12, 24, 21), kSteel}, {Box(24, 14, 30, 19), kSteel}, {Triangle(30, 16, 56, 6, 56, 26), kOrange},
            {Triangle(30, 16, 50, 11, 50, 21), kYellow}};
}

std::vector<SPStroke> Mine()
{
    return {{Disc(32, 16, 9), kGreen}, {Box(30, 2, 34, 30), kGreen}, {Box(18, 14, 46, 18), kGreen},
            {Disc(32, 16, 3), kRed}};
}

std::vector<SPStroke> Bomb()
{
    return {{Disc(28, 18, 10), kDark}, {Ring(28, 18, 9, 10.5f), kYellow}, {Box(34, 6, 38, 11), kYellow},
            {Triangle(40, 2, 46, 6, 40, 8), kOrange}, {Triangle(46, 2, 42, 8, 48, 9), kYellow}};
}

// The arrow at the screen's border points up at its angle 0, toward the world's -y; the display
// turns it toward the check point. A red rim keeps it visible on sand.
std::vector<SPStroke> Arrow()
{
    return {{Triangle(16, 0, 0, 17, 32, 17), kRed}, {Box(9, 15, 23, 32), kRed},
            {Triangle(16, 4, 5, 15, 27, 15), kYellow}, {Box(12, 15, 20, 29), kYellow}};
}

// The shop's marker at the chosen row: a yellow wedge in an orange rim, pointing at the row, bright
// on the dark panel.
std::vector<SPStroke> RowMarker()
{
    return {{Triangle(2, 1, 2, 31, 31, 16), kOrange}, {Triangle(6, 7, 6, 25, 23, 16), kYellow}};
}

// The tick of a checked box: a short stroke down and a long one up, bright on the box's dark inside.
std::vector<SPStroke> Tick()
{
    return {{Bar(8, 16, 14, 23, 2.5f), kYellow}, {Bar(14, 23, 25, 8, 2.5f), kYellow}};
}

// Each piece has a border two pixels wide, under its glyph; a clear border and inside leave the
// glyph alone. No piece is larger than the pages draw it at 1024 x 768, so that there each texel
// covers a pixel or more and stays sharp; drawn smaller, the texture is filtered through its mip
// levels, so the slot, the marker and the small button keep clear of the other pieces. The menu
// sheet's rows from 192 down stay clear: a page's area that only catches clicks is cut from there.
std::vector<SPSheetPiece> MenuPieces()
{
    return {
        {0, 0, 128, 128, 0xC0182848u, 0xFF5080C0u, {}},    // panel
        {128, 0, 128, 32, 0xFF304870u, 0xFF90B0E0u, {}},   // button, normal
        {128, 32, 128, 32, 0xFF4870A8u, 0xFFFFFFFFu, {}},  // button, over
        {128, 64, 128, 32, 0xFF203050u, 0xFF607090u, {}},  // button, pressed
        {128, 96, 128, 32, 0xFF602020u, 0xFFC06040u, {}},  // title bar
        {0, 128, 64, 32, 0xFF404040u, 0xFF808080u, {}},    // shop slot
        {64, 160, 32, 32, 0u, 0u, RowMarker()},             // shop's marker
        {128, 144, 48, 32, 0xFF304870u, 0xFF90B0E0u, {}},  // small button, normal
        {128, 176, 48, 32, 0xFF4870A8u, 0xFFFFFFFFu, {}},  // small button, over
        {128, 208, 48, 32, 0xFF203050u, 0xFF607090u, {}},  // small button, pressed
        {192, 128, 32, 32, 0xFF101828u, 0xFF90B0E0u, {}},  // check box
        {192, 176, 32, 32, 0u, 0u, Tick()},                 // its tick
    };
}

// The in-game display: one icon per weapon of the demo's table, the mine, the empty mine place,
// the counters' panel, the super weapon, the border arrow and the check-point notice.
std::vector<SPSheetPiece> HudPieces()
{
    return {
        {0, 0, 64, 32, kPlate, kGrey, MachineGun()},
        {64, 0, 64, 32, kPlate, kSteel, HeavyGun()},
        {128, 0, 64, 32, kPlate, kBrass, Shotgun()},
        {192, 0, 64, 32, kPlate, kRed, Rocket(0)},
        {0, 32, 64, 32, kPlate, kCyan, Plasma()},
        {64, 32, 64, 32, kPlate, kViolet, Gauss()},
        {128, 32, 64, 32, 0x80102030u, 0xFF90B0E0u, {}},  // weapon slot
        {192, 32, 64, 32, 0x80202020u, 0xFF505050u, {}},  // no mine
        {0, 64, 64, 32, kPlate, kGreen, Mine()},
        {64, 64, 64, 32, 0xC0182848u, 0xFF5080C0u, {}},   // counter panel
        {128, 64, 64, 32, kPlate, kYellow, Bomb()},       // super weapon
        {192, 64, 32, 32, 0u, 0u, Arrow()},
        {0, 96, 256, 32, 0xFFB02020u, 0xFFFFD020u, {}},   // check-point notice
        {0, 128, 64, 32, kPlate, kGrey, DoubleGun()},
        {64, 128, 64, 32, kPlate, kYellow, SmartRocket()},
        {128, 128, 64, 32, kPlate, kOrange, FlameThrower()},
    };
}

// The last stroke that covers a pixel's middle gives its colour; four samples a pixel smooth the
// outlines.
std::uint32_t GlyphPixel(const std::vector<SPStroke>& glyph, int x, int y, std::uint32_t background)
{
    constexpr float kSamples[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    float sum[4] = {};
    for (const auto& [dx, dy] : kSamples) {
        std::uint32_t colour = background;
        for (const SPStroke& stroke : glyph)
            if (stroke.shape(static_cast<float>(x) + dx, static_cast<float>(y) + dy))
                colour = stroke.colour;
        for (int channel = 0; channel < 4; ++channel)
            sum[channel] += static_cast<float>(colour >> (channel * 8) & 0xFFu);
    }
    std::uint32_t pixel = 0;
    for (int channel = 0; channel < 4; ++channel)
        pixel |= static_cast<std::uint32_t>(sum[channel] / 4.0f + 0.5f) << (channel * 8);
    return pixel;
}

HResult WriteSheet(const char* path, const std::vector<SPSheetPiece>& pieces)
{
    std::vector<std::uint32_t> pixels(kSheetSide * kSheetSide, 0u);
    for (const SPSheetPiece& piece : pieces) {
        for (int y = 0; y < piece.height; ++y) {
            for (int x = 0; x < piece.width; ++x) {
                const bool edge = x < 2 || y < 2 || x >= piece.width - 2 || y >= piece.height - 2;
                pixels[static_cast<std::size_t>((piece.y + y) * kSheetSide + piece.x + x)] =
                    GlyphPixel(piece.glyph, x, y, edge ? piece.border : piece.inside);
            }
        }
    }
    return WriteTgaImage(path, kSheetSide, kSheetSide, pixels);
}

SPVertex ArrowCorner(float x, float y)
{
    SPVertex vertex;
    vertex.position = {x, y, 0};
    vertex.normal = {0, 0, -1};
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.tex0 = {0.5f, 0.5f};
    return vertex;
}

HResult WriteCursor()
{
    SPModelPart arrow;
    arrow.name = "cursor";
    arrow.mesh.vertices = {ArrowCorner(0, 0), ArrowCorner(0, 20), ArrowCorner(5, 15), ArrowCorner(14, 14)};
    arrow.mesh.indices = {0, 1, 2, 0, 2, 3};
    return WritePlainMesh("Data\\Meshes\\cursor.msh", {arrow});
}

// The aiming cursors: four bars around the mouse point with a gap in the middle.
HResult WriteCrosshair()
{
    SPModelPart cross;
    cross.name = "crosshair";
    const float bars[4][4] = {{-12, -1, -4, 1}, {4, -1, 12, 1}, {-1, -12, 1, -4}, {-1, 4, 1, 12}};
    for (const auto& [x0, y0, x1, y1] : bars) {
        const auto first = static_cast<std::uint16_t>(cross.mesh.vertices.size());
        for (const SPVertex& corner : {ArrowCorner(x0, y0), ArrowCorner(x0, y1), ArrowCorner(x1, y1), ArrowCorner(x1, y0)})
            cross.mesh.vertices.push_back(corner);
        for (const int index : {0, 1, 2, 0, 2, 3})
            cross.mesh.indices.push_back(static_cast<std::uint16_t>(first + index));
    }
    return WritePlainMesh("Data\\Meshes\\crosshair.msh", {cross});
}
}  // namespace

HResult WriteDemoInterface()
{
    if (Failed(WriteSheet("Data\\Textures\\interface.tga", MenuPieces())) ||
        Failed(WriteSheet("Data\\Textures\\hud.tga", HudPieces())) || Failed(WriteCursor()))
        return HR_FAIL;
    return WriteCrosshair();
}
