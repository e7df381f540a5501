// The settings a script changes reach the files when the real game ends: the volumes, the mouse
// speed and the difficulty setting in config.cfg, a rebound key in Actions.cfg.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// The options menu's work in one frame, then the end of the game.
const char* const kSettingsScript =
    "SetSoundVolume(0.25) SetMusicVolume(0.75) SetMouse(1.5) SetDifficulty(1)\n"
    "SetAction('Fire', 'F')\n"
    "KillAllTasks()\n"
    "while true do Update() end\n";
}  // namespace

TEST(ScriptSettingsTest, SettingsAScriptChangesAreWrittenWhenTheGameEnds)
{
    TempWorkingFolder folder;
    PutDemoDataWithMainScript(kSettingsScript);
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\nmap;Map;M\r\n");
    Process game = StartGameIn(folder.Folder().string(), {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(60)), 0);

    const std::string config = TempWorkingFolder::FileText("config.cfg");
    EXPECT_DOUBLE_EQ(std::stod(ConfigValue(config, "soundVolume")), 0.25) << config;
    EXPECT_DOUBLE_EQ(std::stod(ConfigValue(config, "musicVolume")), 0.75) << config;
    EXPECT_DOUBLE_EQ(std::stod(ConfigValue(config, "mouse")), 1.5) << config;
    EXPECT_EQ(ConfigValue(config, "bloom"), "1") << config;
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"), "fire;Fire;F\r\nmap;Map;M\r\n");
}
