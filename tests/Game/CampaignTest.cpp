// The demo campaign played from start to end in the real game under the offscreen driver, with the
// demo's own data and scripts, by scripted keyboard and mouse input and drives of the car to the
// check points. It goes through every page of the menu (settings with a key assigned, the intro
// video, the shop, saves, high scores) and the levels of the campaign, fires the car's weapons, and
// checks what the scripts answered, the files the game wrote, chosen frames' pixels and what its
// sound card played. Any failure report in the log, any object left alive or leak at exit, and
// any frame costing more than the bound below fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoCar.h"
#include "FramePicture.h"
#include "GameLog.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"
#include "World/ScoreTable.h"

using namespace GameProcess;

namespace {
// The main thread's processor time any one frame may take under the sanitizers, loading a level
// included; a Release build takes a small fraction of it.
constexpr double kFrameBoundMs = 2000.0;

// Frames of 20 ms on the 1024 x 768 screen; buttons are clicked at their centres and a click takes
// three frames. The real window turns Escape and Enter into typed characters, which the scripted
// keyboard leaves to the file. A drive steers the car to a check point with the arrow keys.
const char* const kPlayback =
    "10 shot menu.ppm\n"
    "10 click 512 416\n"  // Options
    "20 click 462 148\n"  // Sound +
    "30 click 322 232\n"  // the first action's row: its key ...
    "40 key F\n"          // ... is F
    "50 click 512 644\n"  // Back
    "60 click 512 356\n"  // Intro video
    "75 shot video.ppm\n"
    "80 click 100 100\n"  // anywhere on the video
    "90 click 512 596\n"  // Shop
    "100 click 712 242\n"  // the car's second slot: the heavy machine gun
    "110 click 512 604\n"  // Sell
    "120 click 332 242\n"  // the second offer: the rocket launcher
    "130 click 262 604\n"  // Buy
    "135 shot shop.ppm\n"
    "140 click 762 604\n"  // Back
    "150 click 512 296\n"  // New game
    "170 key P\n"         // the save page over the level, P typed as well
    "170 char 112\n"
    "185 shot save.ppm\n"
    "190 click 512 175\n"  // slot 1
    "200 drive -40 20 300\n"
    "205 key Space\n"  // a mine, left at the start: one that a scout on the car's heels sets off overturns it
    "230 shot level1.ppm\n"
    "260 key LCtrl 60\n"  // the machine gun
    "330 key E\n"         // the next weapon: the rocket launcher
    "340 key LCtrl 30\n"
    "380 key E\n"         // the shotgun
    "390 key LCtrl 30\n"
    "440 key LAlt\n"      // the smart bomb, with no charge taken yet
    "500 drive 0 0 500\n"
    "1000 drive 30 -30 400\n"
    // The first level won, the shop opens between the missions once the won mission's page has
    // gone: a click ends it, for a slow motion the car took on the way stretches its seconds.
    "1400 click 100 100\n"
    "1450 shot between.ppm\n"
    "1460 click 762 604\n"  // Back: the second level
    "1480 drive -40 20 300\n"
    "1520 shot level2.ppm\n"
    "1780 drive -10 -30 500\n"
    // On soon after each check point: a car left standing beyond one under the enemies' fire may
    // be destroyed before the next drive sets off.
    "1950 drive 25 -32 250\n"
    "2200 drive 40 30 980\n"
    // The campaign won: the high scores, with a name typed when the score earns a line.
    "3200 key A\n"  // the name opens as its first key is released, which keeps its letter
    "3200 char 65\n"
    "3201 char 99\n"
    "3202 char 101\n"
    "3210 char 13\n"
    "3220 shot scores.ppm\n"
    "3230 click 512 640\n"  // Back
    "3240 click 417 536\n"  // Load
    "3250 click 512 175\n"  // slot 1: the first mission
    "3300 key Esc\n"
    "3300 char 27\n"
    "3310 char 13\n"      // no name for a score that earns a line, or nothing on the main menu
    "3320 click 512 640\n"
    "3330 shot back.ppm\n"
    "3330 click 512 476\n";  // Exit

// What the scripts answered, in this order.
const char* const kAnswered[] = {
    "menu: button options",  "menu: button sound_up", "menu: button key1",      "menu: key_assign F",
    "menu: button back",     "menu: button video",    "menu: window picture",    "menu: button shop",
    "menu: button new_game", "menu: key 112",         "menu: button slot1",      "demo: check_point 1",
    "demo: check_point 2",   "demo: check_point 3",   "demo: level_won",         "menu: level_won",
    "menu: shop_closed",     "demo: check_point 1",   "demo: check_point 2",     "demo: check_point 3",
    "demo: check_point 4",   "demo: level_won",       "menu: level_won",         "menu: button back",
    "menu: button load",     "menu: button slot1",    "LoadGame: save1.sav",     "menu: key 27",
    "menu: button exit",
};

constexpr SPRgb kBlack{0, 0, 0};
constexpr SPRgb kGround{82, 130, 36}, kCheckPointNotice{176, 32, 32};

// The root mean square of the samples of a 16-bit PCM wave file; 0 when it has none.
double SoundLevel(const std::string& path)
{
    const std::string bytes = TempWorkingFolder::FileText(path);
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos || bytes.size() < data + 10)
        return 0.0;
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t at = data + 8; at + 1 < bytes.size(); at += 2, ++count) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
        sum += static_cast<double>(sample) * sample;
    }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

void PutDemoGame()
{
    LinkDemoDataWith({});
    TempWorkingFolder::PutFile("Actions.cfg",
                               DemoCar::DemoActions());
    TempWorkingFolder::PutFile("config.cfg", "soundVolume = 0.5\r\nmusicVolume = 0.5\r\nscreenWidth = 1024\r\n"
                                             "screenHeight = 768\r\nscreenBPP = 32\r\n");
}

// The pixels of the lower screen that are sand-coloured: red over green over blue.
int SandCount(const FramePicture& picture)
{
    int count = 0;
    for (int y = 500; y < picture.Height() && y < 700; ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const SPRgb pixel = picture.At(x, y);
            count += pixel.r > pixel.g + 8 && pixel.g > pixel.b + 20;
        }
    return count;
}

bool Lit(const FramePicture& picture, int x, int y) { return !picture.Near(x, y, kBlack, 8); }
}  // namespace

TEST(CampaignTest, TheDemoIsPlayedThroughEveryPageAndLevelWithoutAFault)
{
    TempWorkingFolder folder;
    PutDemoGame();
    std::vector<std::string> variables = SoundToWaveFile("sound.wav");
    variables.push_back("KESTRAVA_FRAMES=frames.txt");
    const std::string log = PlayToTheEnd(StartPlaying(kPlayback, std::move(variables)), std::chrono::seconds(600));
    const std::string missing = FirstMissingInOrder(log, kAnswered);
    ASSERT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    for (const std::string& line : GameLog::FailureLines(log))
        ADD_FAILURE() << "a failure in the log: " << line;
    for (const std::string& line : GameLog::DumpLines(log))
        EXPECT_TRUE(GameLog::LeftByTheShutdownOrder(line)) << "left at the end: " << line;
    const std::vector<SPFrameClock> clocks = ReadFrameClocks(TempWorkingFolder::FileText("frames.txt"));
    EXPECT_GT(clocks.size(), 3000u) << "the clocks of every frame";
    const CostliestFrame costliest = FindCostliestFrame(clocks);
    EXPECT_LT(costliest.cpuSeconds * 1000.0, kFrameBoundMs) << "frame " << costliest.frame;

    const std::string config = TempWorkingFolder::FileText("config.cfg");
    EXPECT_NEAR(std::stod("0" + ConfigValue(config, "soundVolume")), 0.6, 1e-6) << config;
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg").rfind("up;Forward;F\r\n", 0), 0u)
        << TempWorkingFolder::FileText("Actions.cfg");
    for (const char* save : {"Data/Saves/save1.sav", "Data/Saves/save13.sav"})
        EXPECT_TRUE(std::filesystem::is_regular_file(save)) << save;
    CPScoreTable scores;
    ASSERT_TRUE(scores.Read("Data\\scores.dat"));
    EXPECT_TRUE(std::ranges::any_of(scores.Lines(), [](const SPScoreEntry& line) { return line.name == "Ace"; }))
        << "the name typed for the campaign's score";
    EXPECT_GT(SoundLevel("sound.wav"), 100.0) << "the music, the clicks and the shots were heard";

    for (const char* shot : {"menu.ppm", "back.ppm"}) {
        const FramePicture menu(shot);
        ASSERT_EQ(menu.Width(), 1024) << shot;
        EXPECT_TRUE(Lit(menu, 330, 300)) << shot << ": the panel";
        EXPECT_FALSE(Lit(menu, 290, 400)) << shot << ": left of the panel";
    }
    const FramePicture video("video.ppm");
    EXPECT_TRUE(video.Near(512, 100, {255, 0, 0}, 40)) << "the red of the video's first second";
    const FramePicture shop("shop.ppm");
    EXPECT_FALSE(shop.Near(300, 242, kBlack, 8)) << "the shop's offers";
    const FramePicture save("save.ppm");
    EXPECT_TRUE(Lit(save, 512, 209)) << "the save page's first slot";
    EXPECT_EQ(save.CountNear(262, 100, 762, 700, kCheckPointNotice, 30), 0) << "the first check point's notice clear of the save page";
    const FramePicture level("level1.ppm");
    for (const auto& [x, y] : {std::pair{200, 600}, {800, 600}})
        EXPECT_TRUE(level.Near(x, y, kGround, 30)) << "the first level's ground at " << x << "," << y;
    EXPECT_TRUE(Lit(level, 100, 36)) << "the armour on the in-game display";
    const FramePicture between("between.ppm");
    EXPECT_FALSE(between.Near(300, 242, kBlack, 8)) << "the shop between the missions";
    const FramePicture dunes("level2.ppm");
    EXPECT_GT(SandCount(dunes), 1024 * 100) << "the second level's sand";
    const FramePicture table("scores.ppm");
    EXPECT_TRUE(Lit(table, 512, 640)) << "the high scores' Back button";
}
