// The demo level in the real game under the offscreen driver: a script builds and starts it, has
// the first check point shown, sets a short level time and waits; the level tells it the check
// point was shown and, once the time has run out, that the level failed, once. The script then
// stops and deletes the level and ends the game, which must end cleanly.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Writes every command it hears to events.txt once the level has failed, or after 2400 frames.
const char* const kLevelPlayMainScript =
    "InitLevel('demo') StartLevel() ShowCheckPoint() SetLevelTime(0.5)\n"
    "local heard = {}\n"
    "for frame = 1, 2400 do\n"
    "  Update()\n"
    "  while SetNextCommand(globalObject) do\n"
    "    heard[#heard + 1] = GetCurrentCommand(globalObject)\n"
    "  end\n"
    "  if heard[#heard] == 'level_failed' then break end\n"
    "end\n"
    "for frame = 1, 30 do Update() while SetNextCommand(globalObject) do heard[#heard + 1] = "
    "GetCurrentCommand(globalObject) end end\n"
    "local f = io.open('events.txt', 'w') f:write(table.concat(heard, ',')) f:close()\n"
    "StopLevel() DeleteLevel() KillAllTasks()\n"
    "while true do Update() end\n";

}  // namespace

TEST(LevelPlayTest, TheDemoLevelShowsItsFirstCheckPointAndFailsWhenTheTimeRunsOut)
{
    TempWorkingFolder folder;
    PutDemoDataWithMainScript(kLevelPlayMainScript);
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    Process game = StartGameIn(folder.Folder().string(), {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(90)), 0);
    EXPECT_EQ(TempWorkingFolder::FileText("events.txt"), "say_show,level_failed");
}
