#include "DemoInterface.h"

#include <cstdint>
#include <vector>

#include "ModelFiles.h"
#include "Textures.h"

namespace {
constexpr int kSheetSide = 256;

struct SPSheetPiece {
    int x, y, width, height;
    std::uint32_t inside, border;
};

// Each piece has a border two pixels wide.
constexpr SPSheetPiece kMenuPieces[] = {
    {0, 0, 128, 128, 0xC0182848u, 0xFF5080C0u},   // panel
    {128, 0, 128, 32, 0xFF304870u, 0xFF90B0E0u},  // button, normal
    {128, 32, 128, 32, 0xFF4870A8u, 0xFFFFFFFFu}, // button, over
    {128, 64, 128, 32, 0xFF203050u, 0xFF607090u}, // button, pressed
    {128, 96, 128, 32, 0xFF602020u, 0xFFC06040u}, // title bar
    {0, 128, 64, 64, 0xFF404040u, 0xFF808080u},   // shop slot
};

// The in-game display: one icon per weapon of the demo's table, the mine, the empty mine place,
// the counters' panel, the super weapon, the border arrow and the check-point notice.
constexpr SPSheetPiece kHudPieces[] = {
    {0, 0, 64, 32, 0xFFC0C0C0u, 0xFF606060u},     // mgun
    {64, 0, 64, 32, 0xFF808080u, 0xFF303030u},    // hmgun
    {128, 0, 64, 32, 0xFFC08040u, 0xFF603010u},   // shotgun
    {192, 0, 64, 32, 0xFFC03030u, 0xFF601010u},   // rlauncher
    {0, 32, 64, 32, 0xFF30C0E0u, 0xFF106080u},    // plasma
    {64, 32, 64, 32, 0xFF8040E0u, 0xFF402080u},   // gauss
    {128, 32, 64, 32, 0x80102030u, 0xFF90B0E0u},  // weapon slot
    {192, 32, 64, 32, 0x80202020u, 0xFF505050u},  // no mine
    {0, 64, 64, 32, 0xFF40A040u, 0xFF205020u},    // mine
    {64, 64, 64, 32, 0xC0182848u, 0xFF5080C0u},   // counter panel
    {128, 64, 64, 32, 0xFFFFE040u, 0xFFFF8000u},  // super weapon
    {192, 64, 32, 32, 0xFFFFD020u, 0xFFC03010u},  // arrow
    {0, 96, 256, 32, 0xFFB02020u, 0xFFFFD020u},   // check-point notice
};

template <std::size_t Count>
HResult WriteSheet(const char* path, const SPSheetPiece (&pieces)[Count])
{
    std::vector<std::uint32_t> pixels(kSheetSide * kSheetSide, 0u);
    for (const SPSheetPiece& piece : pieces) {
        for (int y = 0; y < piece.height; ++y) {
            for (int x = 0; x < piece.width; ++x) {
                const bool edge = x < 2 || y < 2 || x >= piece.width - 2 || y >= piece.height - 2;
                pixels[static_cast<std::size_t>((piece.y + y) * kSheetSide + piece.x + x)] =
                    edge ? piece.border : piece.inside;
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
    if (Failed(WriteSheet("Data\\Textures\\interface.tga", kMenuPieces)) ||
        Failed(WriteSheet("Data\\Textures\\hud.tga", kHudPieces)) || Failed(WriteCursor()))
        return HR_FAIL;
    return WriteCrosshair();
}
