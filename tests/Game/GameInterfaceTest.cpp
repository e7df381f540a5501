// The demo's in-game display in the real game under the offscreen driver, with the demo's own
// scripts: "New game" starts the level under the display, whose check-point notice shows for the
// first four seconds of each check point only; the machine gun's icon gives way to the heavy gun's when the next
// weapon is chosen, and a dropped mine lowers the mine count. Escape and "Exit" end the game,
// which must end cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Frames of 20 ms of game time; the level starts as "New game" is released, in frame 12.
const char* const kPlayback =
    "10 click 512 296\n"  // New game
    "40 shot start.ppm\n"
    "60 key E\n"  // the next weapon
    "80 shot weapon.ppm\n"
    "90 key Space 2\n"  // a mine
    "110 shot mine.ppm\n"
    "280 shot later.ppm\n"
    "290 key Esc\n"
    "290 char 27\n"
    "300 click 512 476\n";  // Exit

const char* const kActions = "fire;Fire;LCtrl\r\nmine;Drop mine;Space\r\nnext_weapon;Next weapon;E\r\n";

// Colours of the display's pieces (demo/tools/DemoInterface.cpp) and where they are on the
// 1024 x 768 screen. The weapon's icon, 1.5 times its size in the sheet, is a gun drawn on a dark
// plate: the machine gun's one barrel runs through the icon's middle, the heavy gun's two barrels
// above and below it.
// The notice lies beside the counters at the foot, clear of the first marker ahead of the car.
constexpr SPRgb kNotice{176, 32, 32}, kMachineGun{216, 216, 216}, kHeavyGun{144, 152, 168};
constexpr int kNoticeX = 880, kNoticeY = 745, kFirstMarkerX = 512, kFirstMarkerY = 150;
constexpr int kIconX = 76, kIconMiddleY = 728, kIconUpperY = 720;
// The mine's icon: a green mine with a red middle.
constexpr SPRgb kMineMiddle{224, 64, 48}, kMineBody{96, 208, 96};
constexpr int kMineX = 176, kMineY = 728, kMineBodyX = 164;

bool DarkPlate(SPRgb pixel) { return pixel.r < 70 && pixel.g < 70 && pixel.b < 70; }

// Drives through the first two check points of a mission without enemies or bonuses, each drive
// begun once the notice before it has gone: the first from the start, the second from the first
// check point.
const char* const kTwoCheckPoints =
    "10 click 512 296\n"
    "250 shot first-gone.ppm\n"
    "260 drive -40 20 200\n"  // reached about frame 310
    "380 shot second.ppm\n"
    "560 shot second-gone.ppm\n"
    "570 drive 0 0 400\n"  // reached about frame 760
    "840 shot third.ppm\n"
    "850 key Esc\n"
    "850 char 27\n"
    "860 click 512 476\n";

const char* const kQuietMission = "20 1 0 0 walker,100 0 money_bonus,100\n30 2 0 0 walker,100 0 money_bonus,100\n"
                                  "40 3 0 0 scout,100 0 money_bonus,100\n";

// Pixels of the box that differ between the pictures by more than the tolerance in a channel.
int Changed(const FramePicture& a, const FramePicture& b, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += a.Near(x, y, b.At(x, y), 40) ? 0 : 1;
    return count;
}
}  // namespace

TEST(GameInterfaceTest, TheDisplayShowsTheNoticeTheWeaponAndTheMinesDuringTheLevel)
{
    TempWorkingFolder folder;
    Process game = StartDemoGamePlaying(kActions, kPlayback);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(120)), 0) << "a clean end, with no leak the sanitizers saw";

    const FramePicture start("start.ppm"), weapon("weapon.ppm"), mine("mine.ppm"), later("later.ppm");
    for (const FramePicture* picture : {&start, &weapon, &mine, &later})
        ASSERT_EQ(picture->Width(), 1024);
    EXPECT_TRUE(start.Near(kNoticeX, kNoticeY, kNotice, 30)) << "the notice in the first seconds";
    EXPECT_EQ(start.CountNear(kFirstMarkerX - 60, kFirstMarkerY - 30, kFirstMarkerX + 60, kFirstMarkerY + 30, kNotice, 12), 0)
        << "the first marker ahead is clear of it";
    EXPECT_FALSE(later.Near(kNoticeX, kNoticeY, kNotice, 60)) << "no notice after four seconds";
    EXPECT_TRUE(start.Near(kIconX, kIconMiddleY, kMachineGun, 20)) << "the first weapon's barrel";
    EXPECT_TRUE(DarkPlate(start.At(kIconX, kIconUpperY))) << "and the plate above it";
    EXPECT_TRUE(weapon.Near(kIconX, kIconUpperY, kHeavyGun, 20)) << "the next weapon's upper barrel";
    EXPECT_TRUE(DarkPlate(weapon.At(kIconX, kIconMiddleY))) << "and the plate between its barrels";
    EXPECT_TRUE(start.Near(kMineX, kMineY, kMineMiddle, 20)) << "the mine's red middle";
    EXPECT_TRUE(start.Near(kMineBodyX, kMineY, kMineBody, 20)) << "in its green body";
    // Inside the count's box only: the level's fog border shows beside it at the screen's foot.
    EXPECT_GT(Changed(weapon, mine, 240, 708, 294, 750), 10) << "the mine count changed";
    EXPECT_EQ(Changed(start, weapon, 240, 708, 294, 750), 0) << "and only then";
    EXPECT_GT(Changed(start, later, 484, 22, 592, 52), 10) << "the level's time left counts down";
}

// Each check point the level's script shows after one is reached brings the notice back for its
// own four seconds, though the game never runs the display between the reach and the next one.
TEST(GameInterfaceTest, TheNoticeShowsAgainForEachNextCheckPoint)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(kActions, kTwoCheckPoints, {{"Data/Levels/demo.mis", kQuietMission}}), std::chrono::seconds(180));
    EXPECT_EQ(FirstMissingInOrder(log, std::vector<std::string>{"demo: check_point 1", "demo: check_point 2"}), "")
        << log;

    const struct {
        const char* shot;
        bool notice;
    } shots[] = {{"first-gone.ppm", false}, {"second.ppm", true}, {"second-gone.ppm", false}, {"third.ppm", true}};
    for (const auto& s : shots) {
        const FramePicture picture(s.shot);
        ASSERT_EQ(picture.Width(), 1024) << s.shot;
        EXPECT_EQ(picture.Near(kNoticeX, kNoticeY, kNotice, 30), s.notice) << s.shot;
    }
}

namespace {
// Frames of 20 ms. The main menu's shop swaps the machine gun for the rocket launcher, a game is
// begun with it and left, then the shop sells all three weapons and the next game is begun
// unarmed. The pointer stays where New game was clicked, at the aiming cursor's middle.
const char* const kUnarmedAfterRockets =
    "10 click 512 596\n"  // Shop
    "20 click 712 196\n"  // the first slot
    "30 click 512 604\n"  // Sell
    "40 click 332 232\n"  // the second offer: the rocket launcher
    "50 click 262 604\n"  // Buy
    "60 click 762 604\n"  // Back
    "70 click 512 296\n"  // New game
    "100 shot armed.ppm\n"
    "110 key Esc\n"
    "110 char 27\n"
    "130 click 512 596\n"
    "140 click 712 196\n150 click 512 604\n"
    "160 click 712 232\n170 click 512 604\n"
    "180 click 712 268\n190 click 512 604\n"
    "200 click 762 604\n"
    "210 click 512 296\n"
    "240 shot unarmed.ppm\n"
    "250 key Esc\n"
    "250 char 27\n"
    "270 click 512 476\n";

// The rocket's red body across the icon's middle; the aiming cursors' bars right of the pointer:
// the rocket launchers' red one, the guns' yellow one.
constexpr SPRgb kRocket{224, 64, 48}, kRocketCursor{161, 48, 32}, kGunCursor{255, 209, 64};
constexpr int kCursorBarX = 520, kCursorBarY = 296;
}  // namespace

// A car with no weapon shows neither the icon nor the aiming cursor of the last game's weapon.
TEST(GameInterfaceTest, AnUnarmedCarShowsNothingOfTheLastGamesWeapon)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(kActions, kUnarmedAfterRockets), std::chrono::seconds(120));
    EXPECT_EQ(FirstMissingInOrder(log, std::vector<std::string>{"shop: bought rlauncher", "shop: car ,,,"}), "") << log;

    const FramePicture armed("armed.ppm"), unarmed("unarmed.ppm");
    ASSERT_EQ(armed.Width(), 1024);
    ASSERT_EQ(unarmed.Width(), 1024);
    EXPECT_TRUE(armed.Near(kIconX, kIconMiddleY, kRocket, 20)) << "the rocket launcher's icon";
    EXPECT_TRUE(armed.Near(kCursorBarX, kCursorBarY, kRocketCursor, 20)) << "and its cursor";
    EXPECT_FALSE(unarmed.Near(kIconX, kIconMiddleY, kRocket, 60)) << "no rocket's icon";
    EXPECT_FALSE(DarkPlate(unarmed.At(kIconX, kIconMiddleY))) << "nor any other icon's plate";
    EXPECT_TRUE(unarmed.Near(kCursorBarX, kCursorBarY, kGunCursor, 20)) << "the guns' cursor, as a new level starts";
}
