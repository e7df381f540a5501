// The demo car driven in the real game under the offscreen driver, with the demo's own scripts:
// "New game" starts the demo level, the pointer goes to the ground beyond the crate ahead of the car
// and the fire key is held, so the turret turns there and the machine gun's tracers hit the crate
// (its script hears the blows), then the forward key drives the car away, leaving skid marks and
// dust on the ground behind it. The game must end cleanly.
#include <gtest/gtest.h>

#include <string>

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

constexpr SPRgb kDrivingGround{82, 130, 36};
// Where the car was before it drove off: ground at first, its tracks and dust afterwards.
constexpr int kTrackLeft = 460, kTrackTop = 430, kTrackRight = 560, kTrackBottom = 680;
}  // namespace

TEST(DrivingTest, TheCarShootsTheCrateBeyondThePointerAndDrivesOffLeavingItsTracks)
{
    TempWorkingFolder folder;
    const std::string demoActions = TempWorkingFolder::FileText(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Actions.cfg");
    const pid_t game = StartDemoGamePlaying(demoActions, kDrivingPlayback);
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitForExit(game, std::chrono::seconds(120)), 0) << "a clean end, with no leak the sanitizers saw";

    const std::string log = TempWorkingFolder::FileText("game.log");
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
