// The demo car driven in the real game under the offscreen driver, with the demo's own scripts:
// "New game" starts the demo level, the pointer goes to the ground beyond the crate ahead of the car
// and the fire key is held, so the turret turns there and the machine gun's tracers hit the crate
// (its script hears the blows), then the forward key drives the car away, leaving skid marks and
// dust on the ground behind it. Driven at a crate, the car stops against it and the crate stands
// where it stood; held in reverse against the wall, where it cannot move, its script jumps it
// sideways every few seconds. The game must end cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Frames of 20 ms of game time on the 1024 x 768 screen; the car starts in the middle of it,
// facing up, and the turret aims at the ground point under the pointer.
const char* const kDrivingPlayback =
    "10 click 512 296\n"  // New game
    "30 shot start.ppm\n"
    "30 move 300 150\n"  // beyond the crate ahead and to the left, seen from the car
    "40 key LCtrl 40\n"
    "90 key Up 60\n"
    "150 shot moved.ppm\n"
    "160 key Esc\n"
    "160 char 27\n"
    "180 click 512 476\n";  // Exit

// Down the west side to the north of the crate at (-30, -25), then on at full throttle into it.
const char* const kIntoTheCrate =
    "10 click 512 296\n"  // New game
    "30 drive -30 -15 700\n"
    "731 key Up 150\n"
    "1100 shot crate.ppm\n"
    "1110 key Esc\n"
    "1110 char 27\n"
    "1130 click 512 476\n";  // Exit

// Reverse held from the start: the wall lies 19 units behind the car.
const char* const kAgainstTheWall =
    "10 click 512 296\n"  // New game
    "30 key Down 450\n"
    "500 key Esc\n"
    "500 char 27\n"
    "520 click 512 476\n";  // Exit

// A mine dropped behind the car as it stands at its start, then full reverse over it, with the
// pointer out of the way: the wall lies 18 units behind the car.
const char* const kOverTheMine =
    "10 click 512 296\n"  // New game
    "40 move 900 700\n"
    "50 key Space\n"
    "80 key Down 35\n"
    "280 shot backed.ppm\n"
    "290 key Esc\n"
    "290 char 27\n"
    "310 click 512 476\n";  // Exit

// The forward key held from the start by a car that lies on its side against the west wall.
const char* const kStuckAtTheWall =
    "10 click 512 296\n"  // New game
    "30 key Up 440\n"
    "60 shot stuck.ppm\n"
    "470 shot freed.ppm\n"
    "480 key Esc\n"
    "480 char 27\n"
    "500 click 512 476\n";  // Exit

// The demo mission without its enemy sources: no scout's shots knock the freed car about.
const char* const kNoEnemies = "20 1 0 0 walker,100 100 money_bonus,100\n30 2 0 0 walker,100 100 money_bonus,100\n"
                               "40 3 0 0 scout,100 100 money_bonus,100\n";

constexpr SPRgb kDrivingGround{82, 130, 36}, kCrate{139, 90, 43};
constexpr SPRgb kMineMetal{66, 70, 74}, kMineLamp{255, 70, 40}, kWall{140, 132, 120};

// The car's place at the level script's last list of it ("demo: car at X,Y").
bool LastCarPlace(const std::string& log, float& x, float& y)
{
    const std::size_t at = log.rfind("demo: car at ");
    return at != std::string::npos && std::sscanf(log.c_str() + at, "demo: car at %f,%f", &x, &y) == 2;
}
const std::string& DemoActions()
{
    static const std::string actions = TempWorkingFolder::FileText(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Actions.cfg");
    return actions;
}

// The demo level's file with the car's start record (x, y, then the rotation's quaternion x, y, z,
// w) in place of its own; empty when it has none.
std::string DemoLevelWithCarStart(const std::vector<float>& place)
{
    std::string bytes = TempWorkingFolder::FileText(BinFolder() + "/Data/Levels/demo.lvl");
    const std::string record("\x07\0\0\0player1", 11);
    const std::size_t at = bytes.find(record);
    if (at == std::string::npos)
        return {};
    const float values[] = {place[0], place[1], 0, place[2], place[3], place[4], place[5]};
    bytes.replace(at + record.size(), sizeof values, reinterpret_cast<const char*>(values), sizeof values);
    return bytes;
}

// Where the car was before it drove off: ground at first, its tracks and dust afterwards.
constexpr int kTrackLeft = 460, kTrackTop = 430, kTrackRight = 560, kTrackBottom = 680;
}  // namespace

TEST(DrivingTest, TheCarShootsTheCrateBeyondThePointerAndDrivesOffLeavingItsTracks)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(DemoActions(), kDrivingPlayback), std::chrono::seconds(120));
    EXPECT_NE(log.find("crate: damage 10.0"), std::string::npos) << "no tracer hit the crate:\n" << log;
    const FramePicture start("start.ppm"), moved("moved.ppm");
    ASSERT_EQ(start.Width(), 1024);
    ASSERT_EQ(moved.Width(), 1024);
    const int area = (kTrackRight - kTrackLeft) * (kTrackBottom - kTrackTop);
    EXPECT_GT(start.CountNear(kTrackLeft, kTrackTop, kTrackRight, kTrackBottom, kDrivingGround, 24), area * 9 / 10)
        << "ground where the car is about to drive off";
    EXPECT_LT(moved.CountNear(kTrackLeft, kTrackTop, kTrackRight, kTrackBottom, kDrivingGround, 24), area * 8 / 10)
        << "its tracks and dust once it has driven off";
}

// Scenery without mass never moves: the car driven into the crate at full throttle stops with its
// front against the crate's face, 1.8 + 0.6 units from its middle, and the crate is drawn just
// ahead of the car, where it stood. A crate that the car shoved aside would leave its picture
// behind as the car drove on through it.
TEST(DrivingTest, TheCarDrivenIntoACrateStopsAgainstItAndTheCrateStandsWhereItStood)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(DemoActions(), kIntoTheCrate), std::chrono::seconds(240));
    float x = 0, y = 0;
    ASSERT_TRUE(LastCarPlace(log, x, y)) << log;
    EXPECT_LT(std::fabs(x + 30), 1.5f) << "the car's side still overlaps the crate's: " << x;
    EXPECT_GT(y, -25 + 0.6f + 1.2f) << "stopped at the crate's face, not through it: " << y;
    EXPECT_LT(y, -25 + 0.6f + 2.6f) << "and against it: " << y;
    const FramePicture crate("crate.ppm");
    ASSERT_EQ(crate.Width(), 1024);
    EXPECT_GT(crate.CountNear(430, 260, 530, 370, kCrate, 30), 300) << "the crate drawn just ahead of the car";
}

// A car that stays put while a driving key is held, as one on its side does, is jumped sideways by
// its script every few seconds: held in reverse against the wall behind its start for eight
// seconds, it is jumped twice and still stands at the wall.
TEST(DrivingTest, TheCarHeldInReverseAgainstTheWallIsJumpedEveryFewSeconds)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(DemoActions(), kAgainstTheWall), std::chrono::seconds(180));
    const std::size_t first = log.find("jeep: jumped");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("jeep: jumped", first + 1), std::string::npos) << "jumped again while still held";
    float x = 0, y = 0;
    ASSERT_TRUE(LastCarPlace(log, x, y)) << log;
    EXPECT_GT(y, 54.0f) << "at the wall behind the start";
}

// The car's own mine lies low and flat: the car that drops one standing and backs away at full
// reverse runs over it and on, and the mine, dark with its red lamp, lies ahead of the car where it
// fell, 1.8 units behind the car's start and a little more. A crate-like mine stops the car at it.
TEST(DrivingTest, TheCarBacksOverItsOwnMine)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(DemoActions(), kOverTheMine), std::chrono::seconds(180));
    float x = 0, y = 0;
    ASSERT_TRUE(LastCarPlace(log, x, y)) << log;
    EXPECT_GT(y, 40 + 1.8f + 1.5f + 1.8f) << "its front past the mine: " << y;
    const FramePicture backed("backed.ppm");
    ASSERT_EQ(backed.Width(), 1024);
    // Ahead of the car, which stands in the middle of the screen facing up.
    EXPECT_GT(backed.CountNear(470, 180, 555, 330, kMineMetal, 24), 20) << "the mine's metal";
    EXPECT_GT(backed.CountNear(470, 180, 555, 330, kMineLamp, 60), 3) << "its lamp";
}

// A car lying on its side with its underside against the wall has no room there to trip back onto
// its wheels: its script, which jumps a car that stays put while a driving key is held, jumps it
// away from the wall first and then back toward its underside, and it drives off, away from the
// wall that lay beside it. The scouts the level sends would reach it meanwhile and decide by
// their shots where it goes, so none is sent.
TEST(DrivingTest, ACarOnItsSideAgainstTheWallComesFree)
{
    TempWorkingFolder folder;
    // A quarter turn about its length (a quaternion's x, y, z, w), its underside toward the west
    // wall's face at -58.
    const std::string level = DemoLevelWithCarStart({-57.2f, 40, 0, 0.7071068f, 0, 0.7071068f});
    ASSERT_FALSE(level.empty());
    const std::string log = PlayToTheEnd(
        StartDemoGamePlaying(DemoActions(), kStuckAtTheWall,
                             {{"Data/Levels/demo.lvl", level}, {"Data/Levels/demo.mis", kNoEnemies}}),
        std::chrono::seconds(240));
    EXPECT_NE(log.find("jeep: jumped"), std::string::npos) << log;
    float x = 0, y = 0;
    ASSERT_TRUE(LastCarPlace(log, x, y)) << log;
    EXPECT_LT(y, 40 - 15.0f) << "driven off down the west side";
    EXPECT_GT(x, -54.0f) << "off the wall's face at -58";
    const FramePicture stuck("stuck.ppm"), freed("freed.ppm");
    ASSERT_EQ(stuck.Width(), 1024);
    ASSERT_EQ(freed.Width(), 1024);
    // Beside the car, which stands in the middle of the screen facing up.
    EXPECT_GT(stuck.CountNear(380, 330, 500, 430, kWall, 8), 1000) << "the wall beside it at first";
    EXPECT_LT(freed.CountNear(380, 330, 500, 430, kWall, 8), 100) << "the wall beside it still";
}
