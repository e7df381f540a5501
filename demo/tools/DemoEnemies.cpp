#include "DemoEnemies.h"

#include "ModelFiles.h"

namespace {
// The front is -y, as for every model of the game; the fin stands at the back.
const SPVector3 kSledSize{1.0f, 1.6f, 0.5f};
constexpr float kSledMass = 30.0f;
}  // namespace

HResult WriteDemoEnemies()
{
    SPModelPart scout;
    scout.name = "scout";
    scout.mesh.AddBox({0, 0, 0}, kSledSize).AddBox({0, 0.55f, 0.4f}, {0.1f, 0.5f, 0.3f});
    scout.physics = {kSledSize, kSledMass};
    SPModelShape shape;
    shape.size = kSledSize;
    shape.position = {0, 0, -kSledSize.z * 0.5f};
    shape.mass = kSledMass;
    scout.shapes = {shape};
    return WriteP3dMesh("Data\\Meshes\\scout.p3d", {scout});
}
