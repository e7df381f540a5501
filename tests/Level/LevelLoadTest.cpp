// Building a level from its file: the demo level becomes its scenery, check points, sources,
// cells and car; every bad count, size, place or name refuses the file before anything is built,
// while odd records that can be built load; a level name cannot leave Data\Levels; and short
// fuzz runs of the reader and of the level's parts entering the physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <climits>
#include <limits>
#include <set>
#include <utility>

#include "Level/LevelFile.h"
#include "LevelFixture.h"
#include "Render/Camera.h"
#include "Render/AnimatedObject.h"
#include "Render/RenderObject.h"
#include "Support/CarScene.h"
#include "Support/Fuzz.h"
#include "World/LevelBranch.h"

namespace {

class LevelLoadTest : public LevelFixture {};

TEST_F(LevelLoadTest, TheDemoLevelBecomesItsWorld)
{
    CPLevel& level = LoadLevel("demo");
    EXPECT_EQ(CPLevel::Instance, &level);
    EXPECT_FLOAT_EQ(level.ExtentX(), 120.0f);
    EXPECT_EQ(level.CellsX(), 12);
    EXPECT_EQ(level.CellsY(), 12);
    ASSERT_EQ(level.Checkpoints().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(level.Checkpoints()[i].numberText, std::to_string(i + 1));
        EXPECT_EQ(level.Checkpoints()[i].number, i + 1);
        EXPECT_FALSE(level.Checkpoints()[i].marker->IsVisible());
    }
    EXPECT_EQ(level.Sources().count("gate"), 1u);
    EXPECT_EQ(level.Sources().count("hill"), 1u);
    ASSERT_TRUE(level.Car());
    EXPECT_FLOAT_EQ(level.Car()->GetPosition().x, -40.0f);
    EXPECT_FLOAT_EQ(level.Car()->GetPosition().z, 2.5f);
    EXPECT_TRUE(physics->IsTracked(level.Car().Get()));
    EXPECT_NEAR(level.GetCamera()->Angle(), -kPi / 2, 1e-4f) << "the car's front is -y, into the level";
    EXPECT_NEAR(level.Light().direction.x, 0.3f, 1e-6f);
    EXPECT_NEAR(level.Light().direction.y, 0.2f, 1e-6f);
    EXPECT_NEAR(level.Light().direction.z, -0.93f, 1e-6f);

    int parked = 0;
    for (int ix = 0; ix < level.CellsX(); ++ix)
        for (int iy = 0; iy < level.CellsY(); ++iy)
            for (const CPPtr<CPGameObject>& object : level.Cell(ix, iy)) {
                ++parked;
                EXPECT_EQ(object->Name(), "box");
                EXPECT_EQ(ix, static_cast<int>((object->GetPosition().x + 60) * 0.1f));
            }
    EXPECT_EQ(parked, 4) << "the boxes have mass, the crates and trees do not";
    // 5 trees, 3 crates, the mast's footing, 12 wall pieces and 8 fog pieces per edge, 4 fog
    // corners, 144 tiles.
    EXPECT_EQ(level.Root()->Objects().size(), 5u + 3u + 1u + 48u + 4u + 32u + 144u);
}

// Both demo levels stand inside a wall that the physics holds in place: pieces with bodies of
// their own, side by side all round the edge, none of them moved by a push.
TEST_F(LevelLoadTest, TheDemoLevelsAreWalledAllRound)
{
    for (const auto& [name, half] : {std::pair{"demo", 60.0f}, {"dunes", 70.0f}}) {
        SCOPED_TRACE(name);
        CPLevel& level = LoadLevel(name);
        float covered[4] = {};  // south, north, west, east: the length walled
        for (const CPPtr<CPGameObject>& object : level.Root()->Objects()) {
            if (object->Name() != "wall")
                continue;
            const CPPhysicData* data = PhysicDataOf(*object);
            ASSERT_NE(data, nullptr);
            EXPECT_LT(data->MainRecord().mass, 0.0f) << "held in place";
            const SPAabb& box = object->CollisionBox();
            EXPECT_GE(box.maximum.z - box.minimum.z, 3.0f - 1e-4f) << "higher than the car";
            const SPVector3 size = box.maximum - box.minimum;
            const bool alongX = size.x > size.y;
            const float low = alongX ? box.minimum.y : box.minimum.x, high = alongX ? box.maximum.y : box.maximum.x;
            const int edge = std::abs(low + half) < 1e-3f ? 0 : std::abs(high - half) < 1e-3f ? 1 : -1;
            ASSERT_GE(edge, 0) << "a wall on the level's edge";
            EXPECT_GE(std::min(size.x, size.y), 2.0f - 1e-4f) << "thick enough to stop a fast car";
            covered[2 * (alongX ? 0 : 1) + edge] += std::max(size.x, size.y);
        }
        for (const float length : covered)
            EXPECT_NEAR(length, 2 * half, 1e-3f);
    }
}

// The radio mast each level's script raises stands on a footing that stops the car: one block in
// each level, a shape that never moves, inside the wall, its top where the mast's foot is.
TEST_F(LevelLoadTest, TheMastsFootingStandsInsideEitherLevel)
{
    for (const auto& [name, half] : {std::pair{"demo", 60.0f}, {"dunes", 70.0f}}) {
        SCOPED_TRACE(name);
        CPLevel& level = LoadLevel(name);
        int footings = 0;
        for (const CPPtr<CPGameObject>& object : level.Root()->Objects()) {
            if (object->Name() != "footing")
                continue;
            ++footings;
            const CPPhysicData* data = PhysicDataOf(*object);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->MainRecord().mass, 0.0f) << "scenery that never moves";
            EXPECT_FALSE(data->GeometryRecords().empty()) << "a shape that stops the car";
            const SPAabb& box = object->CollisionBox();
            EXPECT_GT(box.minimum.x, -half + 2.0f);
            EXPECT_GT(box.minimum.y, -half + 2.0f);
            EXPECT_LT(box.maximum.x, half - 2.0f);
            EXPECT_LT(box.maximum.y, half - 2.0f);
            EXPECT_NEAR(box.maximum.z, 1.0f, 1e-3f) << "the mast stands on its top";
        }
        EXPECT_EQ(footings, 1);
    }
}

// Every vertex the level and what it loads read takes the grey the level sets, whatever colour
// the manager held before.
TEST_F(LevelLoadTest, TheLevelReadsItsModelsInItsGreyVertexColour)
{
    Manager().SetVertexColour(0xFFFFFFFFu);
    CPLevel& level = LoadLevel("demo");
    EXPECT_EQ(Manager().VertexColour(), 0xFF404040u);
    int bodies = 0;
    for (const CPPtr<CPGameObject>& root : {CPPtr<CPGameObject>(level.Car()), level.Root()->Objects().front()}) {
        std::vector<CPPtr<CPGameObject>> parts;
        root->Collect(parts);
        for (const CPPtr<CPGameObject>& part : parts)
            if (auto* body = dynamic_cast<CPRenderObject*>(part->Body().Get())) {
                ++bodies;
                for (const SPVertex& vertex : body->Vertices())
                    ASSERT_EQ(vertex.diffuse, 0xFF404040u) << part->Name();
            }
    }
    EXPECT_GT(bodies, 1);
}

// The tiles are drawn merged: each writes its vertices in its place, 10 units wide every 10 units
// from -55 to 55, so that together they cover the level once.
TEST_F(LevelLoadTest, TheGroundTilesWriteTheirVerticesInTheirPlaces)
{
    CPLevel& level = LoadLevel("demo");
    float west = 0, east = 0;
    int tiles = 0;
    for (const CPPtr<CPGameObject>& object : level.Root()->Objects()) {
        auto* body = dynamic_cast<CPRenderObject*>(object->Body().Get());
        if (object->Name() != "land" || !body)
            continue;
        ++tiles;
        std::vector<SPVertex> vertices(static_cast<std::size_t>(body->GetVertexCount()));
        std::vector<std::uint16_t> indices(static_cast<std::size_t>(body->GetIndexCount()));
        ASSERT_TRUE(body->Fill(vertices.data(), indices.data(), 0)) << "tile " << tiles;
        for (const SPVertex& v : vertices) {
            west = std::min(west, v.position.x);
            east = std::max(east, v.position.x);
        }
    }
    EXPECT_EQ(tiles, 144);
    EXPECT_FLOAT_EQ(west, -60.0f);
    EXPECT_FLOAT_EQ(east, 60.0f);
}

// The level's draws come from the game's generator, each a fraction of 0 to 1: the tiles' detail
// maps are offset by half a tile or not at all, both ways across the level, and each idle
// animation starts within its first second at a speed of 0.8 to 1.2, no two alike.
TEST_F(LevelLoadTest, TheLevelsRandomDrawsLandInTheirRanges)
{
    const CPPtr<CPGameObject> plain = Manager().Load("land.rdf", 20);
    const SPVector2 plainCorner = dynamic_cast<CPRenderObject&>(*plain->Body()).Vertices().front().tex0;
    std::set<std::pair<float, float>> offsets;
    for (const CPPtr<CPGameObject>& object : LoadLevel("demo").Root()->Objects())
        if (auto* tile = dynamic_cast<CPRenderObject*>(object->Body().Get()); tile && object->Name() == "land") {
            const SPVector2 corner = tile->Vertices().front().tex1;
            const std::pair offset{corner.x - plainCorner.x, corner.y - plainCorner.y};
            EXPECT_TRUE(offset.first == 0.0f || offset.first == 0.5f) << offset.first;
            EXPECT_TRUE(offset.second == 0.0f || offset.second == 0.5f) << offset.second;
            offsets.insert(offset);
        }
    EXPECT_EQ(offsets.size(), 4u) << "144 tiles show every offset";

    TempWorkingFolder::PutFile("Data/Meshes/idler.rdf", "model = anim;idle,emp_pulse.anm\n");
    LevelBytes bytes;
    bytes.Header(20).Int(8);
    for (int i = 0; i < 8; ++i)
        bytes.Record("idler" + std::to_string(i), -15.0f + 4.0f * static_cast<float>(i), 0);
    PutLevel("idlers", bytes.Bytes());
    std::set<float> speeds;
    for (const CPPtr<CPGameObject>& object : LoadLevel("idlers").Root()->Objects())
        if (auto* idler = dynamic_cast<CPAnimatedObject*>(object->Body().Get())) {
            EXPECT_EQ(idler->AnimationName(), "idle");
            const double start = idler->StartTime() - CPGlobalTimer::TotalTime;
            EXPECT_GE(start, 0.0);
            EXPECT_LE(start, 1.0);
            EXPECT_GE(idler->Speed(), 0.8f);
            EXPECT_LE(idler->Speed(), 1.2f);
            speeds.insert(idler->Speed());
        }
    EXPECT_EQ(speeds.size(), 8u) << "each idler drew its own speed";
}

TEST_F(LevelLoadTest, ALevelNameCannotLeaveTheLevelsFolder)
{
    TempWorkingFolder::PutFile("Data/outside.lvl", LevelBytes().Header(20).Int(0).Bytes());
    for (const char* name : {"../outside", "..\\outside", "/tmp/x", "a\\b", "c:demo", ""}) {
        CPLevel& level = LoadLevel(name, false);
        EXPECT_FALSE(level.Car()) << name;
    }
    log.clear();
    LoadLevel("Absent", false);
    // "Невозможно открыть файл" in code page 1251, with the path as built.
    EXPECT_EQ(log, std::vector<std::string>{"\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xEE\xF2\xEA\xF0\xFB\xF2\xFC "
                                            "\xF4\xE0\xE9\xEB - Data\\Levels\\Absent.lvl."});
}

TEST_F(LevelLoadTest, ABadFileIsRefusedWholeAndBuildsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut header", LevelBytes().Float(0).Float(0).Float(20).Bytes()},
        {"tiny level", LevelBytes().Header(1).Int(0).Bytes()},
        {"huge level", LevelBytes().Header(1e9f).Int(0).Bytes()},
        {"NaN size", LevelBytes().Float(0).Float(0).Float(nan).Float(20).Int(0).Int(0).Bytes()},
        {"light count beyond the bytes", LevelBytes().Float(0).Float(0).Float(20).Float(20).Int(1000).Bytes()},
        {"negative object count", LevelBytes().Header(20).Int(-1).Bytes()},
        {"object count beyond the bytes", LevelBytes().Header(20).Int(3).Record("crate", 0, 0).Bytes()},
        {"object far from the level", LevelBytes().Header(20).Int(1).Record("crate", 2e5f, 0).Bytes()},
        {"NaN place", LevelBytes().Header(20).Int(1).Record("crate", nan, 0).Bytes()},
        {"name with a path", LevelBytes().Header(20).Int(1).Record("..\\..\\x", 0, 0).Bytes()},
        {"cut record", LevelBytes().Header(20).Int(1).String("crate").Float(1).Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutLevel("bad", c.bytes);
        CPLevel& level = LoadLevel("bad", false);
        EXPECT_FALSE(level.Car());
        EXPECT_TRUE(level.Checkpoints().empty());
    }
    PutLevel("good", LevelBytes().Header(20).Int(2).Record("chk1_1", 0, 0).Record("player", 5, 5).Bytes());
    CPLevel& level = LoadLevel("good");
    EXPECT_EQ(level.Checkpoints().size(), 1u);
    EXPECT_FLOAT_EQ(level.Car()->GetPosition().x, 5.0f);
}

TEST_F(LevelLoadTest, OddRecordsThatCanBeBuiltLoad)
{
    PutLevel("numbers", LevelBytes()
                            .Header(20)
                            .Int(3)
                            .Record("chk12a", 0, 0)
                            .Record("chk-3a", 1, 1)
                            .Record("chk99999999999a", 2, 2)
                            .Bytes());
    CPLevel& numbered = LoadLevel("numbers");
    ASSERT_EQ(numbered.Checkpoints().size(), 3u) << "a check point's number is no index";
    EXPECT_EQ(numbered.Checkpoints()[0].numberText, "12");
    EXPECT_EQ(numbered.Checkpoints()[0].number, 12);
    EXPECT_EQ(numbered.Checkpoints()[1].number, -3);
    EXPECT_EQ(numbered.Checkpoints()[2].number, INT_MAX);
    EXPECT_TRUE(numbered.Car());

    PutLevel("digits", LevelBytes().Header(20).Int(2).Record("123", 3, 4).Record("player", 5, 5).Bytes());
    CPLevel& digits = LoadLevel("digits");
    ASSERT_TRUE(digits.Car());
    const std::size_t scenery = 4u + 16u;  // corners, tiles
    ASSERT_EQ(digits.Root()->Objects().size(), scenery + 1) << "the nameless model falls back";
    EXPECT_TRUE(std::any_of(digits.Root()->Objects().begin(), digits.Root()->Objects().end(),
                            [](const CPPtr<CPGameObject>& o) { return o->GetPosition().x == 3.0f; }));

    PutLevel("outside", LevelBytes()
                            .Header(20)
                            .Int(3)
                            .Record("box", 20.5f, -20.5f)
                            .Record("src_gate1", 21, 0)
                            .Record("player", 5, 5)
                            .Bytes());
    CPLevel& outside = LoadLevel("outside");
    ASSERT_TRUE(outside.Car());
    EXPECT_EQ(outside.Cell(outside.CellsX() - 1, 0).size(), 1u) << "parked in the border cell";
    EXPECT_FLOAT_EQ(outside.Sources().at("gate").x, 21.0f);
}

TEST_F(LevelLoadTest, NamesLoseTheirTrailingDigitsFirst)
{
    EXPECT_EQ(CutTrailingDigits("tree12"), "tree");
    EXPECT_EQ(CutTrailingDigits("chk3_1"), "chk3_");
    EXPECT_EQ(CheckpointNumberText(CutTrailingDigits("chk3")), "");
    EXPECT_EQ(CheckpointNumberText(CutTrailingDigits("chk3_1")), "3");
    EXPECT_EQ(CheckpointNumberText("chk12a"), "12");
    PutLevel("names", LevelBytes()
                          .Header(20)
                          .Int(3)
                          .Record("player1", -5, -5)
                          .Record("src_gate1", 1, 1)
                          .Record("src_gate2", 2, 2)
                          .Bytes());
    CPLevel& level = LoadLevel("names");
    EXPECT_FLOAT_EQ(level.Car()->GetPosition().x, -5.0f) << "player1 is the player record";
    ASSERT_EQ(level.Sources().count("gate"), 1u);
    EXPECT_FLOAT_EQ(level.Sources().at("gate").x, 2.0f) << "the later source wins";
}

TEST_F(LevelLoadTest, LevelFilesFromAnyBytesLoadOrAreRefused)
{
    std::ifstream in("Data/Levels/demo.lvl", std::ios::binary);
    SPFuzzInput input;
    input.valid.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(input.valid.empty());
    input.fragments = {std::string("\xff\xff\xff\x7f", 4), std::string("\0\0\0\0", 4), "chk", "src", "player"};
    FuzzReader(input, [this](const std::vector<char>& bytes) {
        PutLevel("fuzz", std::string(bytes.begin(), bytes.end()));
        CPLevel& level = NewLevel();
        if (level.Load("fuzz")) {
            level.Start();
            level.UpdateRules();
        }
        DeleteLevel();
        CPManagedObject::CollectGarbage();
    }, 300);
}

// A part of mass 1 with a box and a cylinder, and a child of the same.
std::string PartFile(const SPTestPhysics& physics, const SPTestShape& box, const SPTestShape& cylinder)
{
    const MeshBytes child = P3dPart("lid", Placement({0, 0, 1}, {0, 0, 0, 1}), physics, Triangle(1), {box});
    const MeshBytes crate =
        P3dPart("crate", Placement({0, 0, 1}, {0, 0, 0, 1}), physics, Triangle(), {box, cylinder}, {child});
    return MeshFile({crate}).Bytes();
}

// Parts from any bytes, seeded with numbers that once aborted the physics (a root mass of the
// bits 0x00000060, a cylinder of radius +inf or 1e38, a box of sides 1e38): every part that loads
// gets its body as the level wakes it, a copy stands on another on the ground, and the physics
// steps them and keeps every body's place a number.
TEST_F(LevelLoadTest, LevelPartsFromAnyBytesGetBodiesThatStep)
{
    const SPTestPhysics plain{1, 1, 1, 100};
    const SPTestShape box = BoxShape(1, 1, 1, 100);
    const SPTestShape cylinder = CylinderShape(0.5f, 1, 100);
    SPTestPhysics tinyMass = plain;
    tinyMass.mass = std::bit_cast<float>(0x00000060u);
    SPFuzzInput input;
    input.valid = PartFile(plain, box, cylinder);
    input.seeds = {PartFile(tinyMass, box, cylinder),
                   PartFile(plain, box, CylinderShape(std::numeric_limits<float>::infinity(), 1, 100)),
                   PartFile(plain, box, CylinderShape(1e38f, 5, 100)),
                   PartFile(plain, BoxShape(1e38f, 1, 1e38f, 100), cylinder)};
    // The numbers' own bytes: 0x00000060, +inf, 1e38 and NaN.
    input.fragments = {std::string("\x60\0\0\0", 4), std::string("\0\0\x80\x7f", 4),
                       std::string("\x99\x76\x96\x7e", 4), std::string("\0\0\xc0\x7f", 4)};
    PutDescription("part.rdf", "mesh = part.p3d\n");
    CPPtr<CPGameObject> ground = MakeManaged<CPGameObject>("terrain");
    int lost = 0;
    FuzzReader(input, [&](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Data/Meshes/part.p3d", std::string(bytes.begin(), bytes.end()));
        physics->AddTerrainSource(GroundQuad(*ground, 50));
        physics->Init();
        std::vector<CPPtr<CPGameObject>> parts;
        for (const float lift : {0.0f, 1.1f}) {
            if (CPPtr<CPGameObject> root = Load("part.rdf")) {
                root->SetPosition(root->GetPosition() + SPVector3{0, 0, lift});
                root->Collect(parts);
            }
        }
        for (const CPPtr<CPGameObject>& part : parts) {
            if (part->Physics())
                part->Physics()->Enable();
            physics->TrackObject(*part);
        }
        for (int frame = 0; frame < 10; ++frame)
            physics->Update();
        for (const CPPtr<CPGameObject>& part : parts) {
            const SPVector3 at = part->GetPosition();
            if (part->Physics() && PhysicDataOf(*part)->RigidBody())
                lost += !(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        }
        parts.clear();
        CPManagedObject::CollectGarbage();
    }, 300);
    EXPECT_EQ(lost, 0) << "bodies whose place is no longer a number";
}

}  // namespace
