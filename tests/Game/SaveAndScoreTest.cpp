// Saves and high scores in the real game under the offscreen driver, played with the demo's menu
// by scripted input. The level's script of the test scores 4321 and sets mission 4 when the level
// starts, and moves the first check point under the car, which passes it. The first run sells the
// heavy machine gun in the shop and buys the rocket launcher, starts the level, saves in slot 2 with P, leaves it with Escape (which
// autosaves) and types a name for the score, then loads slot 2, which restores the spent score and
// plays on, and leaves again without a name. The second run, started afresh with another car in its
// player file, shows both names in the table, loads slot 2 (the same money, mission, score and car
// as in the first run) and enters a third name. Both runs must end cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
const char* const kLevelScript =
    "while true do\n"
    "  Update()\n"
    "  while SetNextCommand(globalObject) do\n"
    "    if GetCurrentCommand(globalObject) == 'add_object' then\n"
    "      Release(StringToPointer(GetCurrentParams(globalObject))) SetKills(4321) SetCurrentMission(4)\n"
    "      ChangeCheckpointPosition(GetPlayerPosition())\n"
    "    elseif GetCurrentCommand(globalObject) == 'check_point' then\n"
    "      SaveLog('test: check_point ' .. GetCurrentParams(globalObject))\n"
    "    end\n"
    "  end\n"
    "end\n";

// Frames of 20 ms; a click takes three frames. Slot 2 and the pages' Back buttons are clicked at
// their centres, the main menu's Load at 417,536 and High scores at 607,536.
const char* const kFirstRun =
    "10 click 512 596\n"  // Shop
    "20 click 712 242\n"  // the car's second slot: the heavy machine gun
    "30 click 512 604\n"  // Sell
    "40 click 332 242\n"  // the second offer: the rocket launcher
    "50 click 262 604\n"  // Buy
    "60 click 762 604\n"  // Back
    "70 click 512 296\n"  // New game
    "100 char 112\n"       // p
    "105 shot saving.ppm\n"
    "110 click 512 209\n"  // slot 2
    "120 key Esc\n"
    "120 char 27\n"
    "130 key A\n"  // the name opens as its first key is released, which keeps its letter
    "130 char 65\n"
    "131 char 110\n"
    "132 char 120\n"
    "133 char 8\n"  // the x goes again
    "134 char 97\n"
    "135 char 13\n"
    "140 shot scores.ppm\n"
    "140 click 512 640\n"  // Back
    "150 click 417 536\n"  // Load
    "155 shot saves.ppm\n"
    "160 click 512 209\n"  // slot 2
    "190 key Esc\n"
    "190 char 27\n"
    "200 char 13\n"
    "210 click 512 640\n"
    "220 click 512 476\n";  // Exit

const char* const kSecondRun =
    "70 click 607 536\n"  // High scores
    "80 click 512 640\n"
    "90 click 417 536\n"
    "100 click 512 209\n"
    "130 key Esc\n"
    "130 char 27\n"
    "140 key B\n"
    "140 char 66\n"
    "141 char 111\n"
    "142 char 13\n"
    "150 click 512 640\n"
    "160 click 512 476\n";

const char* const kOtherCar =
    "shotgun\nnone\nnone\nmine\narmor1\nbamper1\nengine1\nnone\n0\nnone\nnone\n";

// The demo's data linked into the working folder but its player file, which the second run
// changes, and the level's script.
void PutData()
{
    const std::string demoCar = TempWorkingFolder::FileText(BinFolder() + "/Data/player.dat");
    LinkDemoDataWith({{"Data/player.dat", demoCar}, {"Data/Scripts/level.lua", kLevelScript}});
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n");
}

// Plays the input in the working folder; the log of the run.
std::string Play(const std::string& playback)
{
    Process game = StartPlaying(playback);
    EXPECT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(120)), 0) << "a clean end";
    return TempWorkingFolder::FileText("game.log");
}

using Lines = std::vector<std::string>;

// The whole line of the log that starts with the text.
std::string LineStarting(const std::string& log, const std::string& text)
{
    const std::size_t at = log.find(text);
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

constexpr SPRgb kScoreBlack{0, 0, 0}, kTitleBar{96, 32, 32};
// The words "13.  Autosave" on the last slot.
constexpr SPBox kAutosaveSlot{300, 574, 436, 598};
}  // namespace

TEST(SaveAndScoreTest, ASavedGameAndTheHighScoresOutliveARestart)
{
    TempWorkingFolder folder;
    PutData();

    const std::string first = Play(kFirstRun);
    const Lines firstLines = {"shop: bought rlauncher for 3000, money 11500", "menu: button new_game",
                              "test: check_point 1", "menu: key 112", "menu: button slot2", "menu: key 27",
                              "menu: high score 1 Ana 4321", "menu: button load", "menu: button slot2",
                              "LoadGame: save2.sav, money ", "menu: key 27", "menu: high score 2 PLAYER 4321",
                              "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(first, firstLines), "") << first;
    const std::string loaded = LineStarting(first, "LoadGame: save2.sav");
    EXPECT_NE(loaded.find("money 11500, mission 4, score 4321, weapons mgun,rlauncher,shotgun,"), std::string::npos)
        << loaded;
    EXPECT_TRUE(std::filesystem::is_regular_file("Data/Saves/save2.sav"));
    EXPECT_TRUE(std::filesystem::is_regular_file("Data/Saves/save13.sav")) << "the autosave on leaving the level";
    EXPECT_TRUE(std::filesystem::is_regular_file("Data/scores.dat"));
    const FramePicture saving("saving.ppm"), saves("saves.ppm"), scores("scores.ppm");
    EXPECT_TRUE(!saves.Near(280, 400, kScoreBlack, 8) && saves.Near(240, 400, kScoreBlack, 8)) << "the saves panel";
    EXPECT_TRUE(saving.Near(700, 124, kTitleBar, 8)) << "the save page over the level";
    EXPECT_TRUE(SameText(saving, saves, kAutosaveSlot)) << "the last slot named the autosave's, empty or not";
    EXPECT_TRUE(!scores.Near(280, 400, kScoreBlack, 8) && scores.Near(240, 400, kScoreBlack, 8)) << "the scores panel";

    TempWorkingFolder::PutFile("Data/player.dat", kOtherCar);
    const std::string second = Play(kSecondRun);
    const Lines secondLines = {"menu: button scores", "menu: high score 1 Ana 4321", "menu: high score 2 PLAYER 4321",
                               "menu: high score 3 PLAYER 4000", "menu: button load", "menu: button slot2",
                               "menu: key 27", "menu: high score 3 Bo 4321", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(second, secondLines), "") << second;
    EXPECT_EQ(LineStarting(second, "LoadGame: save2.sav"), loaded) << "the same game after a restart";
}

namespace {
// A level whose script gives the game a score that earns a line and makes it the campaign's last
// mission, then wins it 60 frames after it starts: 1000 more for the win.
const char* const kWinningLevelScript =
    "local frames\n"
    "while true do\n"
    "  Update()\n"
    "  while SetNextCommand(globalObject) do\n"
    "    if GetCurrentCommand(globalObject) == 'add_object' then\n"
    "      Release(StringToPointer(GetCurrentParams(globalObject))) SetKills(4321) SetCurrentMission(2)\n"
    "      frames = 0\n"
    "    end\n"
    "  end\n"
    "  if frames then frames = frames + 1 end\n"
    "  if frames == 60 then SendCommandByName('menu', 'level_won', '') end\n"
    "end\n";

// W held from frame 30 to 310 drives the car and repeats its letter, as a real keyboard does, past
// the level's end, three seconds after the win; once it is up and the page has been quiet, twenty
// capital Ws are typed.
std::string HeldKeyPlayback()
{
    std::string playback = "10 click 512 296\n"  // New game
                           "30 key W 280\n"
                           "30 char 119\n";
    for (int frame = 56; frame < 310; frame += 2)
        playback += std::to_string(frame) + " char 119\n";
    playback += "340 shot deaf.ppm\n";
    for (int frame = 370; frame < 390; ++frame)
        playback += std::to_string(frame) + " char 87\n";
    return playback + "395 shot named.ppm\n"
                      "400 char 13\n"
                      "410 click 512 640\n"   // Back
                      "420 click 512 476\n";  // Exit
}

constexpr SPRgb kNameLetter{255, 255, 255};
}  // namespace

TEST(SaveAndScoreTest, AKeyHeldAsTheLevelEndsTypesNothingAndALongNameStaysWithinThePanel)
{
    TempWorkingFolder folder;
    LinkDemoDataWith({{"Data/Scripts/level.lua", kWinningLevelScript}});
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n");
    const std::string log = Play(HeldKeyPlayback());
    const Lines flow = {"menu: button new_game", "menu: level_won", "menu: key 119", "menu: key 87",
                        "menu: high score 1 WWWWWWWWWWWWWWWW 5321", "menu: button back", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;

    // The name has a line of its own below the score; the panel ends at 762.
    const FramePicture deaf("deaf.ppm"), named("named.ppm");
    ASSERT_EQ(deaf.Width(), 1024);
    EXPECT_GT(deaf.CountNear(302, 550, 500, 574, kNameLetter, 40), 100) << "the score's line";
    EXPECT_EQ(deaf.CountNear(316, 574, 1024, 598, kNameLetter, 40), 0) << "no letter of the held key in the name";
    EXPECT_GT(named.CountNear(302, 574, 762, 598, kNameLetter, 40), 16 * 40) << "the sixteen letters of the name";
    EXPECT_EQ(named.CountNear(758, 550, 1024, 598, kNameLetter, 40), 0) << "nothing of the name beyond the panel";
}
