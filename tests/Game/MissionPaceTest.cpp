// The pace of the demo's missions in the real game under the offscreen driver, with the demo's own
// data, as a newcomer meets it: a car left standing where the first mission starts keeps armour for
// a minute and is destroyed before the level's three minutes run out, and on the second mission's
// dunes it keeps armour for half a minute. The difficult game, chosen on the settings page, whose
// row shows it ticked, takes the full damage of every blow, where the normal game takes a part of
// it, and a saved game brings its own difficulty back.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCar.h"
#include "FramePicture.h"
#include "GameProcess.h"
#include "SaveFile.h"
#include "Support/TempWorkingFolder.h"
#include "World/CarConfig.h"

using namespace GameProcess;

namespace {
std::string PlayPaced(const SPFiles& files, const std::string& playback, std::chrono::seconds limit)
{
    LinkDemoDataWith(files);
    TempWorkingFolder::PutFile("Actions.cfg", DemoCar::DemoActions());
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n");
    return PlayToTheEnd(StartPlaying(playback), limit);
}

// The level's clock at the level script's last list of enemies before the car was destroyed
// (lists come every four seconds); -1 when the car was not destroyed or no list came before.
float ClockWhenDestroyed(const std::string& log)
{
    const std::size_t destroyed = log.find("jeep: destroyed");
    const std::size_t listed = destroyed == std::string::npos ? destroyed : log.rfind(" enemies at ", destroyed);
    return listed == std::string::npos ? -1.0f : std::stof(log.substr(listed + 12));
}

// Whether the picture shows the high-score page's panel, which ends a game, rather than the level.
bool ShowsTheScores(const FramePicture& picture)
{
    constexpr SPRgb kBeside{0, 0, 0};
    return !picture.Near(280, 400, kBeside, 8) && picture.Near(240, 400, kBeside, 8);
}

// Frames of 20 ms; New game 512,296 starts the level at about frame 13. The high-score page that
// ends the game shows by 182 s of the level whether the car was destroyed or its time ran out:
// its Back 512,640, then the main menu's Exit 512,476. The pointer stays off the level, where a
// click would fire the car's guns.
const char* const kParkedOnTheFirstLevel =
    "10 click 512 296\n"
    "60 shot full.ppm\n"
    "80 shot still.ppm\n"
    "1520 shot half.ppm\n"
    "3020 shot minute.ppm\n"
    "9110 shot ended.ppm\n"
    "9110 click 512 640\n"
    "9130 click 512 476\n";
}  // namespace

TEST(MissionPaceTest, ACarParkedWhereTheFirstMissionStartsKeepsArmourForAMinuteAndIsDestroyedBeforeTheTimeRunsOut)
{
    TempWorkingFolder folder;
    const std::string log = PlayPaced({}, kParkedOnTheFirstLevel, std::chrono::seconds(900));
    const std::vector<std::string> flow = {"menu: button new_game", "CHEECKPOINTS 3", "jeep: damage", "jeep: destroyed",
                                           "demo: death", "menu: car_destroyed", "menu: button back",
                                           "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    EXPECT_EQ(log.find("menu: level_failed"), std::string::npos) << "destroyed before the three minutes ran out";
    const float destroyedAt = ClockWhenDestroyed(log);
    EXPECT_GE(destroyedAt, 60.0f) << "armour left for the first minute";
    EXPECT_LT(destroyedAt, 180.0f);

    const FramePicture full("full.ppm"), still("still.ppm"), half("half.ppm"), minute("minute.ppm"), ended("ended.ppm");
    ASSERT_EQ(minute.Width(), 1024);
    EXPECT_TRUE(SameText(full, still, kArmourShown)) << "full armour before the enemies come";
    EXPECT_FALSE(SameText(full, half, kArmourShown)) << "the armour shown falls in the first half minute";
    EXPECT_FALSE(SameText(half, minute, kArmourShown)) << "and goes on falling";
    EXPECT_FALSE(ShowsTheScores(minute)) << "the level still played";
    EXPECT_TRUE(ShowsTheScores(ended));
}

namespace {
// A game saved at the second mission with the car of a new game (the player file's), scrambled as
// the game writes it.
std::string SecondMissionWithTheNewGamesCar()
{
    const std::string player =
        TempWorkingFolder::FileText(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Data/player.dat");
    return SaveFile::MissionSave(2, 12000, SPCarConfig::FromPlayerText(player.data(), static_cast<int>(player.size())));
}

// Load 417,536, its first slot 512,175: the dunes start at about frame 23. Their enemies destroy
// the car well within a minute and a half, sooner than the first level's.
const char* const kParkedOnTheDunes =
    "10 click 417 536\n"
    "20 click 512 175\n"
    "70 shot full.ppm\n"
    "1530 shot half.ppm\n"
    "4520 click 512 640\n"
    "4540 click 512 476\n";

// Whether the dunes' sand lies at the foot of the picture, where the first level's ground is green.
bool OnTheSand(const FramePicture& picture)
{
    for (const int x : {100, 900}) {
        const SPRgb ground = picture.At(x, 600);
        if (!(ground.r > ground.g + 8 && ground.g > ground.b + 20))
            return false;
    }
    return true;
}
}  // namespace

TEST(MissionPaceTest, ACarParkedOnTheDunesKeepsArmourForHalfAMinute)
{
    TempWorkingFolder folder;
    const std::string log = PlayPaced({{"Data/Saves/save1.sav", SecondMissionWithTheNewGamesCar()}},
                                      kParkedOnTheDunes, std::chrono::seconds(600));
    const std::vector<std::string> flow = {"menu: button slot1", "LoadGame: save1.sav", "CHEECKPOINTS 4",
                                           "jeep: damage",       "jeep: destroyed",     "menu: car_destroyed",
                                           "menu: button back",  "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    EXPECT_GE(ClockWhenDestroyed(log), 30.0f) << "armour left for the first half minute";

    const FramePicture full("full.ppm"), half("half.ppm");
    ASSERT_EQ(half.Width(), 1024);
    EXPECT_TRUE(OnTheSand(half)) << "the second level";
    EXPECT_FALSE(SameText(full, half, kArmourShown)) << "the armour shown falls";
    EXPECT_FALSE(ShowsTheScores(half)) << "the level still played";
}

namespace {
// The crates' script of the test: from the car's 150th frame in a level it strikes the car a blow
// of 100 every 50 frames, four at most, each told to the log. The car is looked for under the
// screen's middle column on every frame; a frame without it (a menu, the wreck) starts the count
// again, so each level's car gets its own blows.
const std::string kBlowsScript = CrateScript(std::string(kFindCarLua) + "local car, frames = nil, 0\n", R"(
local found = FindCar()
if found ~= car then car, frames = found, 0 end
if car then
    frames = frames + 1
    if frames >= 150 and frames <= 300 and frames % 50 == 0 then
        SaveLog('test: blow')
        DamagePlayer(car, 100)
    end
end
)");

// Options 512,416; the difficult game's row 270,644 and Back 512,644 on the settings page; S and
// its slot 1 (512,175) save the game just begun. The pointer rests off the row's box for its
// pictures. Each game's car takes its blows from about 3 s into the level, and its wreck ends the
// game on the high-score page, whose Back comes once four blows would have destroyed the car. The
// first game is the difficult one chosen; the second, a new game with the box cleared, the normal
// one; the third loads the save of the first.
const char* const kDifficultChosenSavedAndLoaded =
    "10 click 512 416\n"
    "16 move 700 600\n"
    "20 shot unchecked.ppm\n"
    "20 click 270 644\n"
    "26 move 700 600\n"
    "30 shot checked.ppm\n"
    "30 click 512 644\n"
    "40 click 512 296\n"
    "60 key P\n"
    "60 char 112\n"
    "75 click 512 175\n"
    "215 shot difficult.ppm\n"
    "500 click 512 640\n"
    "510 click 512 416\n"
    "516 move 700 600\n"
    "520 shot kept.ppm\n"
    "520 click 270 644\n"
    "526 move 700 600\n"
    "530 shot cleared.ppm\n"
    "530 click 512 644\n"
    "540 click 512 296\n"
    "715 shot normal.ppm\n"
    "1000 click 512 640\n"
    "1010 click 417 536\n"
    "1020 click 512 175\n"
    "1195 shot loaded.ppm\n"
    "1480 click 512 640\n"
    "1490 click 512 416\n"
    "1496 move 700 600\n"
    "1500 shot restored.ppm\n"
    "1500 click 512 644\n"
    "1510 click 512 476\n";

// The row's box on the settings page and its tick's yellow.
constexpr SPRgb kTick{255, 208, 32};
bool Ticked(const FramePicture& page) { return page.CountNear(164, 628, 196, 660, kTick, 40) > 40; }

// The blows each level's car took before it was destroyed, level by level.
std::vector<int> BlowsToDestroyEachCar(const std::string& log)
{
    std::vector<int> blows;
    bool destroyed = true;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CHEECKPOINTS ", 0) == 0) {
            blows.push_back(0);
            destroyed = false;
        } else if (line == "test: blow" && !destroyed) {
            ++blows.back();
        } else if (line == "jeep: destroyed" && !blows.empty()) {
            destroyed = true;
        }
    }
    return blows;
}
}  // namespace

// Two blows of 100 destroy the difficult game's car of 150 armour points; the normal game's takes
// 0.4 of each, and the fourth blow destroys it.
TEST(DifficultGameTest, TheDifficultGameChosenInOptionsTakesEveryBlowWholeAndASavedGameBringsItBack)
{
    TempWorkingFolder folder;
    const std::string log = PlayPaced({{"Data/Scripts/crate.lua", kBlowsScript}}, kDifficultChosenSavedAndLoaded,
                                      std::chrono::seconds(600));
    const std::vector<std::string> flow = {
        "menu: difficult 0", "menu: button difficult", "menu: difficult 1", "menu: button new_game",
        "menu: button slot1", "jeep: destroyed", "menu: car_destroyed", "menu: difficult 1", "menu: button difficult",
        "menu: difficult 0", "menu: button new_game", "jeep: destroyed", "menu: car_destroyed", "menu: button slot1",
        "LoadGame: save1.sav, money 12000, mission 1", "jeep: destroyed", "menu: car_destroyed", "menu: difficult 1",
        "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    EXPECT_EQ(BlowsToDestroyEachCar(log), (std::vector<int>{2, 4, 2}))
        << "the difficult game, the normal one, the loaded one";

    const FramePicture unchecked("unchecked.ppm"), checked("checked.ppm"), kept("kept.ppm"), cleared("cleared.ppm"),
        restored("restored.ppm");
    ASSERT_EQ(restored.Width(), 1024);
    EXPECT_FALSE(Ticked(unchecked)) << "the normal game at first";
    EXPECT_TRUE(Ticked(checked)) << "ticked by a click";
    EXPECT_TRUE(Ticked(kept)) << "still the difficult game after it";
    EXPECT_FALSE(Ticked(cleared)) << "cleared by a click";
    EXPECT_TRUE(Ticked(restored)) << "the loaded game's";

    // After the first blow: a third of the armour left in the difficult games, most of it in the normal one.
    const FramePicture difficult("difficult.ppm"), normal("normal.ppm"), loaded("loaded.ppm");
    EXPECT_TRUE(SameText(difficult, loaded, kArmourShown)) << "the loaded game takes the blow as the saved one did";
    EXPECT_FALSE(SameText(difficult, normal, kArmourShown)) << "the normal game takes less of it";
}
