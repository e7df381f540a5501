// The playback's drive of the demo car in the real game, and a key the playback presses as the
// drive ends: the drive lets go of the arrow keys it held, but not of the one the key event holds,
// so the car drives on.
#include <gtest/gtest.h>

#include <string>

#include "DemoCar.h"
#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

namespace {
// The car starts at (-40, 40) facing -y, up the screen; the drive takes it a little way toward the
// check point at (-40, 20) up to frame 50, and the forward key is pressed for two seconds from the
// given frame, which takes the car on to the north wall.
std::string DriveThenForward(int forwardFrame)
{
    return "10 click 512 296\n"  // New game
           "30 drive -40 20 20\n" +
           std::to_string(forwardFrame) +
           " key Up 100\n"
           "280 shot ahead.ppm\n"
           "290 key Esc\n"
           "290 char 27\n"
           "310 click 512 476\n";  // Exit
}

// The wall's face across the screen just ahead of a car that stands against it.
constexpr SPRgb kWallStone{140, 132, 120};
constexpr int kAheadLeft = 300, kAheadTop = 270, kAheadRight = 720, kAheadBottom = 330;
}  // namespace

TEST(PlaybackDriveTest, AKeyPressedAsTheDriveEndsStaysDownForItsFrames)
{
    // The drive's last frame, and the one after it, when it lets go of its keys.
    for (const int forwardFrame : {50, 51}) {
        TempWorkingFolder folder;
        const std::string log = GameProcess::PlayToTheEnd(
            GameProcess::StartDemoGamePlaying(DemoCar::DemoActions(), DriveThenForward(forwardFrame)),
            std::chrono::seconds(180));
        float x = 0, y = 0;
        ASSERT_TRUE(DemoCar::LastCarPlace(log, x, y)) << log;
        // The drive alone leaves the car short of its point, at y 33.5.
        EXPECT_LT(y, 0.0f) << "driven on from frame " << forwardFrame << " at (" << x << ", " << y << ")";
        const FramePicture ahead("ahead.ppm");
        ASSERT_EQ(ahead.Width(), 1024);
        const int area = (kAheadRight - kAheadLeft) * (kAheadBottom - kAheadTop);
        EXPECT_GT(ahead.CountNear(kAheadLeft, kAheadTop, kAheadRight, kAheadBottom, kWallStone, 24), area / 4)
            << "the wall just ahead of the car driven on from frame " << forwardFrame;
    }
}
