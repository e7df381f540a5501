// The game's test switches in the real program: a playback file that cannot be read or does not
// fit runs no frame and says why in the log, and a shot named outside the working folder is not
// written there while the game plays on and ends cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Ten frames, then a mark and the end of the game.
const char* const kPlaybackSwitchMainScript =
    "for i = 1, 10 do Update() end\n"
    "local f = io.open('ran.txt', 'w') f:write('ran') f:close()\n"
    "KillAllTasks()\n"
    "while true do Update() end\n";
}  // namespace

TEST(PlaybackSwitchTest, ABadFileRunsNoFrameAndAShotCannotLeaveTheWorkingFolder)
{
    TempWorkingFolder folder;
    PutDemoDataWithMainScript(kPlaybackSwitchMainScript);
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    const std::string outside = (folder.Folder().parent_path() / (folder.Folder().filename().string() + ".ppm")).string();
    const struct {
        const char* what;
        std::string playback;  // empty: no file at all
        std::string logged;
        bool runs;
    } cases[] = {
        {"no file", "", "Playback - play.txt: cannot be read", false},
        {"a line that does not fit", "1 move 5 5\n2 key Kay\n", "Playback - play.txt: line 2: no key is named Kay", false},
        {"a shot up and out", "3 shot ..\\" + std::filesystem::path(outside).filename().string() + "\n",
         "Playback: no shot of frame 3 to ..\\", true},
        {"a shot elsewhere", "3 shot " + outside + "\n", "Playback: no shot of frame 3 to /", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("play.txt");
        std::filesystem::remove("ran.txt");
        if (!c.playback.empty())
            TempWorkingFolder::PutFile("play.txt", c.playback);
        Process game = StartGameIn(folder.Folder().string(), {"SDL_VIDEODRIVER=offscreen", "KESTRAVA_PLAYBACK=play.txt",
                                                                  "KESTRAVA_LOG=game.log"});
        ASSERT_TRUE(game.Started());
        EXPECT_EQ(game.WaitForExit(std::chrono::seconds(90)), 0);
        EXPECT_NE(TempWorkingFolder::FileText("game.log").find(c.logged), std::string::npos)
            << TempWorkingFolder::FileText("game.log");
        EXPECT_EQ(std::filesystem::exists("ran.txt"), c.runs);
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
}
