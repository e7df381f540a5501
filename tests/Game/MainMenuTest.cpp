// The demo's main menu in the real game under the offscreen driver: the demo's own main and menu
// scripts, with the main script's endless loop replaced by a driver that does what the player
// would. Clicks reach the menu script as the screen sends them ("button" with the button's name)
// and the pressed key as the input task sends it ("key_assign"), since the game in a child process
// takes no input from the test. The driver writes down what the shown screen holds; the settings
// it changed must be in config.cfg and Actions.cfg when the game has ended.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Runs after the demo main script has shown the menu (its local `menu` is the main screen).
const char* const kDriver =
    "local function Frames(n) for i = 1, n do Update() end end\n"
    "local function Click(name) SendCommandByName('menu', 'button', name) Frames(3) end\n"
    "Frames(5)\n"
    "local seen = {GetCursor(menu), GetWindowPosition(menu, 'options')}\n"
    "Click('options') Click('sound_up') Click('music_down') Click('music_down')\n"
    "Click('assign_key') SendCommandByCategory('interface', 'key_assign', 'K') Frames(3)\n"
    "Click('back')\n"
    "local f = io.open('seen.txt', 'w') f:write(table.concat(seen, ',')) f:close()\n"
    "Click('exit')\n"
    "while true do Update() end\n";

// The demo main script up to its endless loop, then the driver.
std::string DrivenMainScript()
{
    const std::string demoMain = TempWorkingFolder::FileText(BinFolder() + "/Data/Scripts/main.lua");
    const std::size_t loop = demoMain.rfind("while true do");
    return (loop == std::string::npos ? demoMain : demoMain.substr(0, loop)) + kDriver;
}
}  // namespace

TEST(MainMenuTest, TheMenuShowsAndItsSettingsPageChangesVolumesAndAKeyThatAreSavedAtTheEnd)
{
    TempWorkingFolder folder;
    PutDemoDataWithMainScript(DrivenMainScript());
    TempWorkingFolder::PutFile("Data/Scripts/list.dat", "main t_system main\nmenu t_interface interface\n");
    TempWorkingFolder::PutFile("Data/Scripts/menu.lua", TempWorkingFolder::FileText(BinFolder() + "/Data/Scripts/menu.lua"));
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\nmap;Map;M\r\n");
    TempWorkingFolder::PutFile("config.cfg", "soundVolume = 0.5\r\nmusicVolume = 0.5\r\nscreenWidth = 1024\r\nscreenHeight = 768\r\n");
    const pid_t game = StartGameIn(folder.Folder().string(), {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitForExit(game, std::chrono::seconds(90)), 0);

    EXPECT_EQ(TempWorkingFolder::FileText("seen.txt"), "arrow,411.5,335.5") << "the main menu with its cursor and buttons (on pixel centres)";
    const std::string config = TempWorkingFolder::FileText("config.cfg");
    EXPECT_NEAR(std::stod("0" + ConfigValue(config, "soundVolume")), 0.6, 1e-6) << config;
    EXPECT_NEAR(std::stod("0" + ConfigValue(config, "musicVolume")), 0.3, 1e-6) << config;
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"), "fire;Fire;K\r\nmap;Map;M\r\n");
}
