#include "DemoLevel.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Core/FileWriter.h"
#include "DemoModels.h"
#include "ModelFiles.h"
#include "Textures.h"

namespace {

struct SPLevelObject {
    const char* name;
    float x, y, z;
    float turn = 0;  // radians about z
};

// A stretch of road or track painted into the level's colour map: its centre and its size along
// x and y.
struct SPRoadPiece {
    float x, y;
    float sizeX, sizeY;
};

// The colours of a level's ground: a checker of large squares, the road and the road's edge lines.
struct SPGroundColours {
    std::uint32_t light, dark, road, edge;
};

// The light falls slanted from above, 0.93 down and (x, y) across; the stored matrix's third
// column gives the direction as (x, -y, -z).
struct SPLevelLight {
    float x, y;
};

// What tells one level from another: its name, half its side, its records, its road, its ground's
// colours and where its light falls from.
struct SPLevelLayout {
    const char* name;
    float halfSize;
    std::span<const SPLevelObject> objects;
    std::span<const SPRoadPiece> road;
    SPGroundColours ground;
    SPLevelLight light;
};

// The car faces -y, down the west side toward its first check point, as it does in every level:
// the check-point arrow and the follow camera take that heading. The route runs on across the
// middle to the south-east.
const SPLevelObject kDemoObjects[] = {
    {"player1", -40, 40, 0},
    {"chk1_1", -40, 20, 0},
    {"chk2_1", 0, 0, 0},
    {"chk3_1", 30, -30, 0},
    // The sources lie 65 units from the car's start, where a mission's sources send their enemies.
    {"src_gate1", 25, 38, 0},
    {"src_hill", -36, -25, 0},
    {"tree1", -20, -45, 0},
    {"tree2", -10, 20, 0},
    {"tree3", 20, -10, 0},
    {"tree4", 45, 10, 0},
    {"tree5", -45, 5, 0},
    {"crate1", -30, -25, 0},
    {"crate2", 10, 35, 0},
    {"crate3", -50, 25, 0},
    // Left of the car's start, and far from it.
    {"box1", -45, 42, 0.7f},
    {"box2", -48, 36, 0.7f},
    {"box3", 45, 45, 0.7f},
    {"box4", 50, 40, 0.7f},
    // Under the radio mast that the level's script raises.
    {"footing", kMastFoot.x, kMastFoot.y, kMastFoot.z},
};

const SPRoadPiece kDemoRoad[] = {{0, 0, 116, 6}};

// The car faces -y, down the track toward its first check point: the track runs down the west side,
// across the middle and up the east side.
const SPLevelObject kDunesObjects[] = {
    {"player1", -40, 45, 0},
    {"chk1_1", -40, 20, 0},
    {"chk2_1", -10, -30, 0},
    {"chk3_1", 25, -32, 0},
    {"chk4_1", 40, 30, 0},
    // 65 units from the car's start, as in the first level; their spawn points stay 20 units
    // inside the border.
    {"src_ridge", 25, 45, 0},
    {"src_oasis", -40, -20, 0},
    {"tree1", -50, 30, 0},
    {"tree2", -28, 5, 0},
    {"tree3", 0, -45, 0},
    {"tree4", 35, 0, 0},
    {"tree5", 10, 25, 0},
    {"tree6", 55, -50, 0},
    {"crate1", -32, 32, 0},
    {"crate2", -5, -15, 0},
    {"crate3", 45, 15, 0},
    {"box1", -45, 42, 0.7f},
    {"box2", -36, 40, 0.7f},
    // Beside the track, clear of the way to the third check point.
    {"box3", 18, -22, 0.7f},
    {"box4", 30, -42, 0.7f},
    {"box5", 50, 50, 0.7f},
    {"footing", kMastFoot.x, kMastFoot.y, kMastFoot.z},
};

const SPRoadPiece kDunesTrack[] = {
    {-40, 10, 6, 80},
    {0, -30, 86, 6},
    {40, 5, 6, 76},
};

// Each level's light falls toward the camera behind the car's start, so that the shadows fall
// where the player sees them rather than behind what casts them.
const SPLevelLayout kLevels[] = {
    // Grass with a tarmac road, and sand with a track of packed darker sand.
    {"demo", 60, kDemoObjects, kDemoRoad, {0xFF4A7A20u, 0xFF5A8A28u, 0xFF505050u, 0xFFD8D8D8u}, {0.3f, 0.2f}},
    {"dunes", 70, kDunesObjects, kDunesTrack, {0xFFC8A860u, 0xFFB89850u, 0xFF9C7C48u, 0xFF9C7C48u}, {0.3f, 0.2f}},
};

constexpr std::uint32_t kLightColour = 0x00FFF0E0u;

// The border wall: pieces of 10 units standing on the level's edge all round, thick and tall
// enough that the physics stops a car at full speed against them.
constexpr float kWallLength = 10, kWallThickness = 2, kWallHeight = 3;

std::vector<SPLevelObject> BorderWalls(float half)
{
    std::vector<SPLevelObject> walls;
    const float line = half - kWallThickness / 2;
    const int pieces = static_cast<int>(2 * half / kWallLength);
    for (int i = 0; i < pieces; ++i) {
        const float along = -half + kWallLength * (static_cast<float>(i) + 0.5f);
        walls.push_back({"wall", along, -line, 0});
        walls.push_back({"wall", along, line, 0});
        walls.push_back({"wall", -line, along, 0, kPi / 2});
        walls.push_back({"wall", line, along, 0, kPi / 2});
    }
    return walls;
}

void Float(CPFileWriter& writer, float value) { writer.Write(&value, 4); }

void WriteRecord(CPFileWriter& writer, const SPLevelObject& object)
{
    writer.WriteString(object.name);
    const float qz = std::sin(object.turn / 2), qw = std::cos(object.turn / 2);
    for (const float value : {object.x, object.y, object.z, 0.0f, 0.0f, qz, qw, 0.0f, 0.0f, 0.0f})
        Float(writer, value);
}

HResult WriteLevelFile(const SPLevelLayout& level)
{
    CPFileWriter writer(std::string("Data\\Levels\\") + level.name + ".lvl", false);
    Float(writer, 0);
    Float(writer, 0);
    Float(writer, level.halfSize);
    Float(writer, level.halfSize);
    writer.WriteInt(1);
    writer.WriteInt(static_cast<std::int32_t>(kLightColour));
    const float matrix[12] = {1, 0, level.light.x, 0, 0, 1, -level.light.y, 0, 0, 0, 0.93f, 0};
    for (const float e : matrix)
        Float(writer, e);
    const std::vector<SPLevelObject> walls = BorderWalls(level.halfSize);
    writer.WriteInt(static_cast<std::int32_t>(level.objects.size() + walls.size()));
    for (const SPLevelObject& object : level.objects)
        WriteRecord(writer, object);
    for (const SPLevelObject& wall : walls)
        WriteRecord(writer, wall);
    return writer.Save();
}

// The level's own mesh is never drawn: an empty part, whose activation starts the level's script.
HResult WriteLevelMesh(const SPLevelLayout& level)
{
    SPModelPart part;
    part.name = level.name;
    return WritePlainMesh(std::string("Data\\Meshes\\") + level.name + ".msh", {part});
}

// The ground tiles spread the colour map over the whole level once, its top row at the level's
// far edge (+y): a checker of four squares a side, with the road painted in.
constexpr int kColourMapSide = 256;
constexpr float kEdgeLine = 0.5f;  // units of the road's edge painted as its line

std::uint32_t GroundAt(const SPLevelLayout& level, float x, float y)
{
    for (const SPRoadPiece& piece : level.road) {
        const float acrossX = piece.sizeX / 2 - std::fabs(x - piece.x);
        const float acrossY = piece.sizeY / 2 - std::fabs(y - piece.y);
        if (acrossX >= 0 && acrossY >= 0)
            return std::fmin(acrossX, acrossY) < kEdgeLine ? level.ground.edge : level.ground.road;
    }
    const float square = level.halfSize / 2;
    const int column = static_cast<int>(std::floor((x + level.halfSize) / square));
    const int row = static_cast<int>(std::floor((y + level.halfSize) / square));
    return (column + row) % 2 == 0 ? level.ground.light : level.ground.dark;
}

HResult WriteColourMap(const SPLevelLayout& level)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(kColourMapSide * kColourMapSide);
    const float pixel = 2 * level.halfSize / kColourMapSide;
    for (int row = 0; row < kColourMapSide; ++row)
        for (int column = 0; column < kColourMapSide; ++column)
            pixels.push_back(GroundAt(level, -level.halfSize + (static_cast<float>(column) + 0.5f) * pixel,
                                      level.halfSize - (static_cast<float>(row) + 0.5f) * pixel));
    return WriteTgaImage(std::string("Data\\Textures\\") + level.name + "\\color.dds", kColourMapSide,
                         kColourMapSide, pixels);
}

// The check point's marker: a post, and on the ground a ring round the reach within which the car
// has passed it (its distance below the root of 8).
HResult WriteCheckpointMarker()
{
    constexpr float kReach = 2.83f;
    constexpr int kSegments = 24;
    SPModelPart marker;
    marker.name = "checkpoint";
    marker.mesh.AddBox({0, 0, 2}, {0.6f, 0.6f, 4});
    const float length = 2 * kPi * kReach / kSegments + 0.05f;
    for (int i = 0; i < kSegments; ++i) {
        SPModelMesh segment;
        segment.AddBox({kReach, 0, 0.05f}, {0.3f, length, 0.06f});
        marker.mesh.Append(segment.Transform(MatrixRotationZ(2 * kPi * static_cast<float>(i) / kSegments)));
    }
    return WritePlainMesh("Data\\Meshes\\checkpoint.msh", {marker});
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

// A wall piece that no push moves: its body is an animated one, held where the level places it.
HResult WriteWall()
{
    const SPVector3 size{kWallLength, kWallThickness, kWallHeight};
    constexpr float kHeldInPlace = -1;
    SPModelPart wall;
    wall.name = "wall";
    wall.mesh.AddBox({0, 0, kWallHeight / 2}, size);
    wall.physics = {size, kHeldInPlace};
    wall.shapes = {Box({0, 0, 0}, size, kHeldInPlace)};
    return WriteP3dMesh("Data\\Meshes\\wall.p3d", {wall});
}

// A piece of the fog border: a sheet of mist 10 units long along its local y, which the level
// turns along its edge; the corner piece is two such sheets meeting at a right angle, each
// reaching 5 units back and 15 on, to where the edge pieces begin.
HResult WriteFog()
{
    constexpr float kMistHeight = 2.5f;
    SPModelPart edge;
    edge.name = "fog";
    edge.mesh.AddBox({0, 0, kMistHeight / 2}, {0.1f, 10, kMistHeight});
    SPModelPart corner;
    corner.name = "fog";
    corner.mesh.AddBox({0, 5, kMistHeight / 2}, {0.1f, 20, kMistHeight})
        .AddBox({5, 0, kMistHeight / 2}, {20, 0.1f, kMistHeight});
    return Succeeded(WritePlainMesh("Data\\Meshes\\fog.msh", {edge})) &&
                   Succeeded(WritePlainMesh("Data\\Meshes\\fogu.msh", {corner}))
               ? HR_OK
               : HR_FAIL;
}

}  // namespace

HResult WriteDemoLevels()
{
    for (const SPLevelLayout& level : kLevels)
        if (Failed(WriteLevelFile(level)) || Failed(WriteLevelMesh(level)) || Failed(WriteColourMap(level)))
            return HR_FAIL;
    if (Failed(WriteBox()) || Failed(WriteWall()) || Failed(WriteFog()) ||
        Failed(WriteCheckpointMarker()))
        return HR_FAIL;
    return HR_OK;
}
