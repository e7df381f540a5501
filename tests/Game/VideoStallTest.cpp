// The video's sound heard from the sound card while the main loop is held up, as it is while the
// window is inactive: its script starts the demo's video (two seconds of a tone) and stalls the
// loop for longer than the sound's stream holds, and OpenAL Soft's wave writer records what was
// played.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "HeardSound.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;
using namespace HeardSound;

namespace {

// The video starts, the loop runs a few frames, stalls for 1.8 s of the processor and runs on
// past the video's end.
const char* const kStallingMainScript =
    "PlayVideo('intro.avi')\n"
    "for i = 1, 10 do Update() end\n"
    "local until_ = os.clock() + 1.8\n"
    "while os.clock() < until_ do end\n"
    "for i = 1, 150 do Update() end\n"
    "KillAllTasks()\n"
    "while true do Update() end\n";

}  // namespace

TEST(VideoStallTest, TheVideosSoundPlaysOnWhileTheLoopIsHeldUp)
{
    TempWorkingFolder folder;
    PutDemoDataWithMainScript(kStallingMainScript);
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    TempWorkingFolder::PutFile("config.cfg", "soundVolume = 1\r\nscreenBPP = 32\r\n");
    const Heard heard = PlayAndListen();
    EXPECT_GE(heard.soundingSeconds, 1.6) << "the video's tone sounded across the stall";
    EXPECT_LE(heard.soundingSeconds, 2.1) << "once";
    EXPECT_LT(heard.longestGapSeconds, 0.25) << "with no silence in it";
}
