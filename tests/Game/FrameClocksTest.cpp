// The frame clocks the real game notes for the benchmarks under a playback: one line a frame in
// order, both clocks moving forward, the main thread's CPU clock catching the frame whose script
// works hard, and a path outside the working folder left unwritten while the game plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Ten frames, of which the fifth spends a while in the script, then the end of the game.
const char* const kFrameClocksMainScript =
    "for i = 1, 4 do Update() end\n"
    "local sum = 0 for i = 1, 20000000 do sum = sum + i end\n"
    "for i = 1, 6 do Update() end\n"
    "KillAllTasks()\n"
    "while true do Update() end\n";
constexpr int kBusyFrame = 5;

// Without Actions.cfg the input task, and so the loop, would not start.
Process StartWithFrames(const TempWorkingFolder& folder, const std::string& framesPath)
{
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    TempWorkingFolder::PutFile("play.txt", "1 move 5 5\n");
    return StartGameIn(folder.Folder().string(), {"SDL_VIDEODRIVER=offscreen", "KESTRAVA_PLAYBACK=play.txt",
                                                  "KESTRAVA_LOG=game.log", "KESTRAVA_FRAMES=" + framesPath});
}
}  // namespace

TEST(FrameClocksTest, EachFrameBeginsWithBothClocksNotedInOrder)
{
    TempWorkingFolder folder;
    PutDemoDataWithMainScript(kFrameClocksMainScript);
    Process game = StartWithFrames(folder, "frames.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_EQ(game.WaitForExit(std::chrono::seconds(90)), 0);

    const std::vector<SPFrameClock> clocks = ReadFrameClocks(TempWorkingFolder::FileText("frames.txt"));
    ASSERT_GE(clocks.size(), 10u) << "frames numbered in order\n" << TempWorkingFolder::FileText("game.log");
    for (std::size_t n = 1; n < clocks.size(); ++n) {
        EXPECT_GE(clocks[n].seconds - clocks[n - 1].seconds, 0) << "frame " << n;
        EXPECT_GE(clocks[n].cpuSeconds - clocks[n - 1].cpuSeconds, 0) << "frame " << n;
    }
    EXPECT_EQ(FindCostliestFrame(clocks).frame, kBusyFrame);
}

TEST(FrameClocksTest, AFileOutsideTheWorkingFolderIsNotWritten)
{
    TempWorkingFolder folder;
    PutDemoDataWithMainScript(kFrameClocksMainScript);
    const std::string outside = (folder.Folder().parent_path() / (folder.Folder().filename().string() + ".txt")).string();
    Process game = StartWithFrames(folder, outside);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(90)), 0);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_NE(TempWorkingFolder::FileText("game.log").find("File - " + outside), std::string::npos)
        << TempWorkingFolder::FileText("game.log");
}
