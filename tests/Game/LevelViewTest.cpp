// Both demo levels as the player sees them in the real game under the offscreen driver, with the
// demo's own data: after "New game" (and, for the second level, a first level won at once through
// the shop) the car is driven three seconds at full throttle, then three seconds in reverse. It
// stays on the screen near its middle, on the ground, and the wall round the level keeps it there;
// the boxes near the first level's start cast their shadows on the grass. Driven to the first check
// point, the border arrow points toward the next one. A car with the laser sight fitted shows its
// beam toward the pointer, one without it none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Frames of 20 ms; a click takes three frames. New game 512,296, the shop's Back 762,604, the
// high-score page's Back 512,640, Exit 512,476; a click anywhere ends the page of a won mission.
// Each playback drives from the frame given on and leaves the level by Escape; a won level's score
// first opens the high-score page.
std::string Drive(int from, bool scored)
{
    const auto at = [](int frame, const std::string& event) { return std::to_string(frame) + " " + event + "\n"; };
    return at(from, "shot start.ppm") + at(from + 1, "key Up 150") + at(from + 151, "shot ahead.ppm") +
           at(from + 152, "key Down 150") + at(from + 302, "shot reversed.ppm") + at(from + 310, "key Esc") +
           at(from + 310, "char 27") + (scored ? at(from + 325, "click 512 640") : "") +
           at(from + 340, "click 512 476");
}

constexpr SPRgb kGrass{82, 130, 36}, kCarBody{78, 107, 42};

bool Grass(SPRgb pixel) { return std::abs(pixel.r - kGrass.r) <= 24 && std::abs(pixel.g - kGrass.g) <= 24 &&
                                 std::abs(pixel.b - kGrass.b) <= 24; }
// The first level's ground: its grass, or its grey road.
bool GrassOrRoad(SPRgb pixel)
{
    const int low = std::min({pixel.r, pixel.g, pixel.b}), high = std::max({pixel.r, pixel.g, pixel.b});
    return Grass(pixel) || (high - low <= 8 && low >= 64 && high <= 96);
}
bool Sand(SPRgb pixel) { return pixel.r > pixel.g + 8 && pixel.g > pixel.b + 20; }
// Grass under a shadow: darker than the lit grass by a third or more, still green.
bool ShadowedGrass(SPRgb pixel) { return pixel.g >= 30 && pixel.g <= 95 && pixel.g > pixel.r + 10 && pixel.r > pixel.b; }

struct SPLevelCase {
    const char* level;
    SPFiles files;
    std::string playback;
    bool (*ground)(SPRgb);
};

// Plays a case on the demo data at 1024 x 768 to the game's end; gives its exit code.
int PlayLevelCase(const SPLevelCase& c)
{
    LinkDemoDataWith(c.files);
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;LCtrl\r\n");
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n");
    return StartPlaying(c.playback).WaitForExit(std::chrono::seconds(180));
}

// The car's body within the middle third of the screen, and the level's ground below and beside it
// (what lies ahead may be the wall round the level, with nothing beyond it).
void ExpectCarOnTheGroundInTheMiddle(const FramePicture& picture, bool (*ground)(SPRgb), const char* shot)
{
    ASSERT_EQ(picture.Width(), 1024) << shot;
    EXPECT_GT(picture.CountNear(341, 256, 683, 512, kCarBody, 6), 400) << shot << ": the car near the middle";
    int groundAround = 0;
    for (int x = 256; x < 768; x += 16)
        groundAround += ground(picture.At(x, 568)) ? 1 : 0;
    for (int y = 296; y < 568; y += 16)
        for (const int x : {256, 768})
            groundAround += ground(picture.At(x, y)) ? 1 : 0;
    EXPECT_GT(groundAround, 46) << shot << ": ground below and beside the car, of 66 points";
}
}  // namespace

TEST(LevelViewTest, TheCarDrivenAheadAndBackStaysOnTheGroundInTheMiddleOfTheScreenInBothLevels)
{
    const SPLevelCase cases[] = {
        {"demo", {}, "10 click 512 296\n" + Drive(30, false), GrassOrRoad},
        {"dunes", {{"Data/Scripts/crate.lua", FirstLevelWonAtOnce()}},
         "10 click 512 296\n40 click 100 100\n80 click 762 604\n" + Drive(110, true), Sand},
    };
    for (const SPLevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        TempWorkingFolder folder;
        EXPECT_EQ(PlayLevelCase(c), 0) << "a clean end";
        for (const char* shot : {"start.ppm", "ahead.ppm", "reversed.ppm"})
            ExpectCarOnTheGroundInTheMiddle(FramePicture(shot), c.ground, shot);
        if (c.ground == GrassOrRoad) {
            // The two boxes left of the car's start, whose shadows fall down and right of them.
            const FramePicture start("start.ppm");
            int shadowed = 0;
            for (int y = 280; y < 460; ++y)
                for (int x = 300; x < 460; ++x)
                    shadowed += ShadowedGrass(start.At(x, y)) ? 1 : 0;
            EXPECT_GT(shadowed, 150) << "the boxes' shadows on the grass";
        }
    }
}

namespace {
// The border arrow's yellow in the display's sheet.
constexpr SPRgb kArrowYellow{255, 208, 32};

// Arrow pixels that one of two pictures a blink apart shows and the other does not, within a box
// of the screen: what stands still in both (a yellow text, the sand) counts for nothing.
int BlinkingArrowPixels(const FramePicture& on, const FramePicture& off, int left, int top, int right, int bottom)
{
    return std::abs(on.CountNear(left, top, right, bottom, kArrowYellow, 40) -
                    off.CountNear(left, top, right, bottom, kArrowYellow, 40));
}
}  // namespace

// Driven straight ahead from its start, over the first check point, the car keeps facing -y, the
// heading the border arrow takes its world directions from: the next check point lies to the right
// of it and a little ahead, off the screen, and the arrow blinks right of the middle, above it,
// and nowhere else.
TEST(LevelViewTest, TheArrowPointsTowardTheNextCheckPointInBothLevels)
{
    const auto at = [](int frame, const std::string& event) { return std::to_string(frame) + " " + event + "\n"; };
    const auto pastTheFirstPoint = [&](int from, int frames, bool scored) {
        const int stopped = from + frames + 250;  // at rest, the check-point notice gone
        return at(from, "key Up " + std::to_string(frames)) + at(stopped, "shot on.ppm") + at(stopped + 13, "shot off.ppm") +
               at(stopped + 20, "key Esc") + at(stopped + 20, "char 27") + (scored ? at(stopped + 35, "click 512 640") : "") +
               at(stopped + 50, "click 512 476");
    };
    // Each car comes to rest beside its level's next check point, which stands 40 units right of the
    // start's line in the first level and 30 in the second.
    const SPLevelCase cases[] = {
        {"demo", {}, "10 click 512 296\n" + pastTheFirstPoint(30, 55, false), Grass},
        {"dunes", {{"Data/Scripts/crate.lua", FirstLevelWonAtOnce()}}, "10 click 512 296\n40 click 100 100\n80 click 762 604\n" + pastTheFirstPoint(110, 98, true),
         Sand},
    };
    for (const SPLevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        TempWorkingFolder folder;
        EXPECT_EQ(PlayLevelCase(c), 0) << "a clean end";
        EXPECT_NE(TempWorkingFolder::FileText("game.log").find("demo: check_point 1"), std::string::npos);
        const FramePicture on("on.ppm"), off("off.ppm");
        ASSERT_EQ(on.Width(), 1024);
        ASSERT_EQ(off.Width(), 1024);
        EXPECT_GT(BlinkingArrowPixels(on, off, 512, 0, 1024, 384), 150) << "the arrow right of the middle, above it";
        EXPECT_LT(BlinkingArrowPixels(on, off, 0, 0, 512, 768), 40) << "none left of the middle";
        EXPECT_LT(BlinkingArrowPixels(on, off, 512, 384, 1024, 768), 40) << "none below the middle";
    }
}

namespace {
struct SPScreenPoint {
    int x = 0, y = 0;
};

// At the first level's start the car's turret stands just above the screen's middle; the pointer
// is moved below and right of it, over the grass.
constexpr SPScreenPoint kTurretAtStart{512, 347}, kPointer{760, 560};

// A new game with the pointer moved at its start, where a frame is shot; then the game is left.
std::string PointerMovedAtTheStart()
{
    return "10 click 512 296\n20 move " + std::to_string(kPointer.x) + " " + std::to_string(kPointer.y) +
           "\n40 shot start.ppm\n50 key Esc\n50 char 27\n60 click 512 476\n";
}

// Of 30 points along the first half of the way from the turret toward the pointer, those where the
// one picture has a pixel much redder than the other within 24 pixels across the way. The beam runs
// level at the turret's height, so it drifts off the line to the pointer's point on the ground.
int BeamPointsOnlyIn(const FramePicture& picture, const FramePicture& other)
{
    const double dx = kPointer.x - kTurretAtStart.x, dy = kPointer.y - kTurretAtStart.y;
    const double length = std::hypot(dx, dy);
    int points = 0;
    for (int percent = 20; percent < 50; ++percent) {
        const double x = kTurretAtStart.x + dx * percent / 100, y = kTurretAtStart.y + dy * percent / 100;
        bool found = false;
        for (int across = -24; across <= 24 && !found; ++across) {
            const int px = static_cast<int>(std::lround(x - dy / length * across));
            const int py = static_cast<int>(std::lround(y + dx / length * across));
            found = picture.At(px, py).r > other.At(px, py).r + 40;
        }
        points += found ? 1 : 0;
    }
    return points;
}

struct SPSightCase {
    const char* car;
    SPFiles files;
    bool beam;
};
}  // namespace

// The same frame of the first level's start with the new game's car, which has the laser sight
// fitted, and with one that has none: only the sight's picture has the beam toward the pointer.
TEST(LevelViewTest, TheLaserSightShowsAsABeamTowardThePointerOnlyWhenFitted)
{
    const SPSightCase cases[] = {
        {"laser fitted", {}, true},
        {"no laser",
         {{"Data/player.dat", "mgun\nhmgun\nshotgun\nmine\narmor1\nbamper1\nengine1\nnone\n0\nnone\nnone\n"}},
         false},
    };
    std::vector<FramePicture> pictures;
    for (const SPSightCase& c : cases) {
        SCOPED_TRACE(c.car);
        TempWorkingFolder folder;
        EXPECT_EQ(PlayLevelCase({c.car, c.files, PointerMovedAtTheStart(), Grass}), 0) << "a clean end";
        pictures.emplace_back("start.ppm");
        ASSERT_EQ(pictures.back().Width(), 1024);
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int points = BeamPointsOnlyIn(pictures[i], pictures[1 - i]);
        if (cases[i].beam)
            EXPECT_GE(points, 27) << cases[i].car << ": points of 30 on the beam toward the pointer";
        else
            EXPECT_LE(points, 1) << cases[i].car << ": points of 30 on a beam";
    }
}
