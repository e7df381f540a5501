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
constexpr SPSheetPiece kPieces[] = {
    {0, 0, 128, 128, 0xC0182848u, 0xFF5080C0u},   // panel
    {128, 0, 128, 32, 0xFF304870u, 0xFF90B0E0u},  // button, normal
    {128, 32, 128, 32, 0xFF4870A8u, 0xFFFFFFFFu}, // button, over
    {128, 64, 128, 32, 0xFF203050u, 0xFF607090u}, // button, pressed
    {128, 96, 128, 32, 0xFF602020u, 0xFFC06040u}, // title bar
    {0, 128, 64, 64, 0xFF404040u, 0xFF808080u},   // shop slot
};

HResult WriteSheet()
{
    std::vector<std::uint32_t> pixels(kSheetSide * kSheetSide, 0u);
    for (const SPSheetPiece& piece : kPieces) {
        for (int y = 0; y < piece.height; ++y) {
            for (int x = 0; x < piece.width; ++x) {
                const bool edge = x < 2 || y < 2 || x >= piece.width - 2 || y >= piece.height - 2;
                pixels[static_cast<std::size_t>((piece.y + y) * kSheetSide + piece.x + x)] =
                    edge ? piece.border : piece.inside;
            }
        }
    }
    return WriteTgaImage("Data\\Textures\\interface.tga", kSheetSide, kSheetSide, pixels);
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
}  // namespace

HResult WriteDemoInterface()
{
    if (Failed(WriteSheet()))
        return HR_FAIL;
    return WriteCursor();
}
