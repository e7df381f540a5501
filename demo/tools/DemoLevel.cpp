#include "DemoLevel.h"

#include <string>
#include <vector>

#include "Core/FileWriter.h"
#include "ModelFiles.h"

namespace {

constexpr float kHalfSize = 60.0f;

struct SPLevelObject {
    const char* name;
    float x, y, z;
};

const SPLevelObject kObjects[] = {
    {"player1", -40, -40, 0},
    {"chk1_1", -40, -20, 0},
    {"chk2_1", 0, 0, 0},
    {"chk3_1", 30, 30, 0},
    // The sources lie 65 units from the car's start, where a mission's sources send their enemies.
    {"src_gate1", 25, -38, 0},
    {"src_hill", -36, 25, 0},
    {"tree1", -20, -45, 0},
    {"tree2", -10, 20, 0},
    {"tree3", 20, -10, 0},
    {"tree4", 45, 10, 0},
    {"tree5", -45, 5, 0},
    {"crate1", -30, -25, 0},
    {"crate2", 10, 35, 0},
    {"box1", -35, -42, 0.7f},
    {"box2", -32, -36, 0.7f},
    {"box3", 45, 45, 0.7f},
    {"box4", 50, 40, 0.7f},
};

// The light falls slanted from above; its matrix's third column gives the direction.
const float kLightMatrix[12] = {1, 0, 0.3f, 0, 0, 1, -0.2f, 0, 0, 0, 0.93f, 0};
constexpr std::uint32_t kLightColour = 0x00FFF0E0u;

void Float(CPFileWriter& writer, float value) { writer.Write(&value, 4); }

HResult WriteLevelFile()
{
    CPFileWriter writer("Data\\Levels\\demo.lvl", false);
    Float(writer, 0);
    Float(writer, 0);
    Float(writer, kHalfSize);
    Float(writer, kHalfSize);
    writer.WriteInt(1);
    writer.WriteInt(static_cast<std::int32_t>(kLightColour));
    for (const float e : kLightMatrix)
        Float(writer, e);
    writer.WriteInt(static_cast<std::int32_t>(std::size(kObjects)));
    for (const SPLevelObject& object : kObjects) {
        writer.WriteString(object.name);
        for (const float value : {object.x, object.y, object.z, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
            Float(writer, value);
    }
    return writer.Save();
}

HResult WriteModel(const char* path, const char* name, const SPVector3& centre, const SPVector3& size)
{
    SPModelPart part;
    part.name = name;
    part.mesh.AddBox(centre, size);
    return WritePlainMesh(path, {part});
}

// A box of 1.2 units and 40 kg: the physics moves it.
HResult WriteBox()
{
    SPModelPart box;
    box.name = "box";
    box.mesh.AddBox({0, 0, 0}, {1.2f, 1.2f, 1.2f});
    box.physics = {{1.2f, 1.2f, 1.2f}, 40};
    SPModelShape shape;
    shape.size = {1.2f, 1.2f, 1.2f};
    shape.position = {0, 0, -0.6f};
    shape.mass = 40;
    box.shapes = {shape};
    return WriteP3dMesh("Data\\Meshes\\box.p3d", {box});
}

}  // namespace

HResult WriteDemoLevel()
{
    if (Failed(WriteLevelFile()) || Failed(WriteBox()) ||
        Failed(WriteModel("Data\\Meshes\\checkpoint.msh", "checkpoint", {0, 0, 2}, {0.6f, 0.6f, 4})) ||
        Failed(WriteModel("Data\\Meshes\\fog.msh", "fog", {0, 0, 0.5f}, {10, 1, 1})) ||
        Failed(WriteModel("Data\\Meshes\\demo.msh", "demo", {0, 0, 0.02f}, {116, 6, 0.04f})))
        return HR_FAIL;
    return HR_OK;
}
