// The real game with the bloom setting on and a video started by its main script: it draws with
// the glow, plays the demo's video to its end and beyond, and still goes down cleanly, with
// nothing of the video left behind for the leak check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {

const char* const kVideoMainScript =
    "PlayVideo('intro.avi')\n"
    "local started = io.open('started.txt', 'w')\n"
    "started:write('video')\n"
    "started:close()\n"
    "while true do\n"
    "    Update()\n"
    "end\n";

// The demo data and key bindings, but for the scripts, which are the test's own.
void PutVideoData()
{
    PutDemoDataWithMainScript(kVideoMainScript);
    TempWorkingFolder::PutFile("config.cfg", "bloom = 1\r\nscreenBPP = 32\r\n");
    TempWorkingFolder::PutFile("Actions.cfg", TempWorkingFolder::FileText(BinFolder() + "/Actions.cfg"));
}

}  // namespace

TEST(VideoAndBloomTest, TheGamePlaysAVideoWithBloomOnAndEndsCleanly)
{
    TempWorkingFolder folder;
    PutVideoData();
    Process game = StartGameIn(folder.Folder().string(), {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitUntilCatching(game, SIGTERM, std::chrono::seconds(60)));
    const ChildProcess::WorkLimit start(game.Id(), std::chrono::seconds(60));
    // The script makes the file before it writes it: only its text tells that it went on.
    while (TempWorkingFolder::FileText("started.txt") != "video" && !start.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TempWorkingFolder::FileText("started.txt"), "video") << "the script went on past PlayVideo";
    // Past the video's two seconds, so that its end has come and gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ASSERT_TRUE(game.Signal(SIGTERM)) << "the game ended before it was asked to";
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(30)), 0);
    EXPECT_NE(TempWorkingFolder::FileText("config.cfg").find("bloom = 1"), std::string::npos);
}
