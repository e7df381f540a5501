// The demo car driven in the real game under the offscreen driver, with the demo's own scripts:
// "New game" starts the demo level, the pointer goes to the ground beyond the crate ahead of the car
// and the fire key is held, so the turret turns there and the machine gun's tracers hit the crate
// (its script hears the blows), then the forward key drives the car away, leaving skid marks and
// dust on the ground behind it. Driven at a crate, the car stops against it and the crate stands
// where it stood; driven nose first into the wall, it stays there on its wheels, never jumped, and
// reverse backs it away. Lying on its side at the second level's west wall, either way round, while
// the level's enemies come for it, it is back on its wheels within seconds with only a steering key
// held, and drives off. The game must end cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoCar.h"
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

// The forward key held for seven seconds by a car that starts facing the west wall two units from
// it, then reverse for two.
const char* const kNoseIntoTheWall =
    "10 click 512 296\n"  // New game
    "30 key Up 350\n"
    "360 shot pressed.ppm\n"
    "385 key Down 100\n"
    "485 shot backed.ppm\n"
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

// A gunner, whose gun reaches 12, sent 10 east of the car as the second level starts: it fires on
// the car while the car lies on its side.
const char* const kGunnerBesideTheCar = "AddEnemy('gunner', x + 10, y)";

// The second level from its start (the shop's Back at 762,604): a steering key alone held for five
// seconds by a car that lies on its side, then the forward key for two; the high-score page's Back
// at 512,640 after Escape.
std::string OnItsSideInTheSecondLevel(const std::string& steeringKey)
{
    return "10 click 512 296\n"  // New game
           "40 click 100 100\n"  // the won mission's page
           "80 click 762 604\n"
           "105 shot lying.ppm\n"
           "105 key " +
           steeringKey +
           " 250\n"
           "360 key Up 100\n"
           "410 shot driving.ppm\n"
           "560 key Esc\n"
           "560 char 27\n"
           "575 click 512 640\n"
           "590 click 512 476\n";  // Exit
}

constexpr SPRgb kDrivingGround{82, 130, 36}, kCrate{139, 90, 43};
constexpr SPRgb kMineMetal{66, 70, 74}, kMineLamp{255, 70, 40}, kWall{140, 132, 120};

// Behind the car, which stands in the middle of the screen facing down the west side of the second
// level, and clear of the wall's shadow beside it.
constexpr SPBox kBehindOnTheSand{500, 430, 570, 680};
constexpr int kBehindArea = (kBehindOnTheSand.right - kBehindOnTheSand.left) * (kBehindOnTheSand.bottom - kBehindOnTheSand.top);

int SandBehindTheCar(const FramePicture& picture)
{
    int count = 0;
    for (int y = kBehindOnTheSand.top; y < kBehindOnTheSand.bottom; ++y)
        for (int x = kBehindOnTheSand.left; x < kBehindOnTheSand.right; ++x) {
            const SPRgb pixel = picture.At(x, y);
            count += pixel.r > pixel.g + 8 && pixel.g > pixel.b + 20 ? 1 : 0;
        }
    return count;
}

// The car's place at the level script's first list of it at least that many seconds into the level
// ("demo: N enemies at T", then "demo: car at X,Y").
bool CarPlaceAt(const std::string& log, float seconds, float& x, float& y)
{
    for (std::size_t at = log.find(" enemies at "); at != std::string::npos; at = log.find(" enemies at ", at + 1)) {
        float when = 0;
        if (std::sscanf(log.c_str() + at, " enemies at %f", &when) != 1 || when < seconds)
            continue;
        const std::size_t car = log.find("demo: car at ", at);
        return car != std::string::npos && std::sscanf(log.c_str() + car, "demo: car at %f,%f", &x, &y) == 2;
    }
    return false;
}

// The level's file with the car's start record (x, y, then the rotation's quaternion x, y, z, w) in
// place of its own; empty when it has none.
std::string LevelWithCarStart(const std::string& level, const std::vector<float>& place)
{
    std::string bytes = TempWorkingFolder::FileText(BinFolder() + "/Data/Levels/" + level + ".lvl");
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
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(DemoCar::DemoActions(), kDrivingPlayback), std::chrono::seconds(120));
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
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(DemoCar::DemoActions(), kIntoTheCrate), std::chrono::seconds(240));
    float x = 0, y = 0;
    ASSERT_TRUE(DemoCar::LastCarPlace(log, x, y)) << log;
    EXPECT_LT(std::fabs(x + 30), 1.5f) << "the car's side still overlaps the crate's: " << x;
    EXPECT_GT(y, -25 + 0.6f + 1.2f) << "stopped at the crate's face, not through it: " << y;
    EXPECT_LT(y, -25 + 0.6f + 2.6f) << "and against it: " << y;
    const FramePicture crate("crate.ppm");
    ASSERT_EQ(crate.Width(), 1024);
    EXPECT_GT(crate.CountNear(430, 260, 530, 370, kCrate, 30), 300) << "the crate drawn just ahead of the car";
}

// A car on its wheels stopped by a wall is the player's to drive: facing the west wall two units
// from it (its face at -58, the car's nose 1.8 ahead of its middle), held at full throttle for seven
// seconds, it drives into the wall and stays there, never jumped nor lifted aside, the wall right
// ahead of it; reverse then backs it away from the wall.
TEST(DrivingTest, ACarDrivenNoseFirstIntoTheWallStaysThereOnItsWheelsAndReverseBacksItAway)
{
    TempWorkingFolder folder;
    // A quarter turn about the upright (a quaternion's x, y, z, w): its front toward -x.
    const std::string level = LevelWithCarStart("demo", {-54, 40, 0, 0, -0.7071068f, 0.7071068f});
    ASSERT_FALSE(level.empty());
    const std::string log = PlayToTheEnd(
        StartDemoGamePlaying(DemoCar::DemoActions(), kNoseIntoTheWall, {{"Data/Levels/demo.lvl", level}}), std::chrono::seconds(180));
    EXPECT_EQ(log.find("jeep: jumped"), std::string::npos) << log;
    float x = 0, y = 0;
    ASSERT_TRUE(CarPlaceAt(log, 5, x, y)) << log;
    EXPECT_LT(x, -58 + 1.8f + 0.6f) << "its nose against the wall";
    EXPECT_NEAR(y, 40, 0.3f) << "where it drove in";
    ASSERT_TRUE(DemoCar::LastCarPlace(log, x, y)) << log;
    EXPECT_GT(x, -58 + 10.0f) << "backed away";
    const FramePicture pressed("pressed.ppm"), backed("backed.ppm");
    ASSERT_EQ(pressed.Width(), 1024);
    ASSERT_EQ(backed.Width(), 1024);
    // Just ahead of the car, which stands in the middle of the screen facing up.
    EXPECT_GT(pressed.CountNear(412, 240, 612, 340, kWall, 8), 3000) << "the wall right ahead of it";
    EXPECT_LT(backed.CountNear(412, 240, 612, 340, kWall, 8), 300) << "the wall ahead of it still";
}

// The car's own mine lies low and flat: the car that drops one standing and backs away at full
// reverse runs over it and on, and the mine, dark with its red lamp, lies ahead of the car where it
// fell, 1.8 units behind the car's start and a little more. A crate-like mine stops the car at it.
TEST(DrivingTest, TheCarBacksOverItsOwnMine)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(DemoCar::DemoActions(), kOverTheMine), std::chrono::seconds(180));
    float x = 0, y = 0;
    ASSERT_TRUE(DemoCar::LastCarPlace(log, x, y)) << log;
    EXPECT_GT(y, 40 + 1.8f + 1.5f + 1.8f) << "its front past the mine: " << y;
    const FramePicture backed("backed.ppm");
    ASSERT_EQ(backed.Width(), 1024);
    // Ahead of the car, which stands in the middle of the screen facing up.
    EXPECT_GT(backed.CountNear(470, 180, 555, 330, kMineMetal, 24), 20) << "the mine's metal";
    EXPECT_GT(backed.CountNear(470, 180, 555, 330, kMineLamp, 60), 3) << "its lamp";
}

// A car lying on its side at the second level's west wall (its face at -68), its roof or its
// underside to the wall, with only a steering key held, is back on its wheels where it lay within
// five seconds, under the fire of a gunner sent beside it and with the enemies that the level sends
// coming: once the forward key is held it drives off down the west side, laying its tracks and dust
// on the sand behind it, and the shots do not destroy it.
TEST(DrivingTest, ACarOnItsSideAtTheSecondLevelsWestWallIsBackOnItsWheelsWithinFiveSeconds)
{
    struct Case {
        const char* name;
        std::vector<float> place;  // x, y and the rotation's quaternion x, y, z, w
        const char* steeringKey;
    } cases[] = {
        // Quarter turns about its length: its roof toward -x, its middle 1.25 from the wall's face,
        // or its underside, its middle 0.8 from it.
        {"its roof to the wall", {-66.75f, 40, 0, -0.7071068f, 0, 0.7071068f}, "Left"},
        {"its wheels to the wall", {-67.2f, 40, 0, 0.7071068f, 0, 0.7071068f}, "Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkingFolder folder;
        const std::string level = LevelWithCarStart("dunes", c.place);
        ASSERT_FALSE(level.empty());
        const std::string played = PlayToTheEnd(
            StartDemoGamePlaying(DemoCar::DemoActions(), OnItsSideInTheSecondLevel(c.steeringKey),
                                 {{"Data/Levels/dunes.lvl", level},
                                  {"Data/Scripts/crate.lua", FirstLevelWonAtOnce(kGunnerBesideTheCar)}}),
            std::chrono::seconds(240));
        const std::size_t second = played.find("demo: level_won");
        ASSERT_NE(second, std::string::npos) << played;
        const std::string log = played.substr(second);
        // The level's first count of its enemies comes a second in, before the car is righted.
        EXPECT_LT(log.find("jeep: damage"), log.find(" enemies at 1.")) << "the gunner's shots reach it as it lies:\n" << log;
        EXPECT_EQ(log.find("jeep: destroyed"), std::string::npos) << log;
        float x = 0, y = 0;
        ASSERT_TRUE(CarPlaceAt(log, 4, x, y)) << log;
        EXPECT_LT(std::hypot(x - c.place[0], y - c.place[1]), 1.5f) << "righted where it lay: " << x << "," << y;
        ASSERT_TRUE(CarPlaceAt(log, 9, x, y)) << log;
        EXPECT_LT(y, c.place[1] - 15) << "driven off down the west side";
        // Sand behind it while it lies there, its tracks and dust a second after the forward key
        // goes down.
        const FramePicture lying("lying.ppm"), driving("driving.ppm");
        ASSERT_EQ(lying.Width(), 1024);
        ASSERT_EQ(driving.Width(), 1024);
        EXPECT_GT(SandBehindTheCar(lying), kBehindArea * 95 / 100) << "sand behind it as it lies there";
        EXPECT_LT(SandBehindTheCar(driving), kBehindArea * 75 / 100) << "its tracks and dust behind it";
    }
}
