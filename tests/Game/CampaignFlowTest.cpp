// The demo's campaign of two levels in the real game under the offscreen driver, with the demo's
// own scripts, played by scripted input. In the won campaign the crates' script of the test moves
// every marker under the car as soon as it shows, so each level is won within a few frames; the
// lost one keeps the demo's scripts whole and only shortens the level's time by its coefficient;
// in the third the crates' script of the test adds to the money and then takes the car's armour,
// and the game goes on from the page that ends it; another loads a saved game of the second
// mission and lets its time run out. The last wins both missions again and reads the page that
// each win shows over its level.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "SaveFile.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// The crates' script, which runs while a level is played: every shown marker goes under the car.
const std::string kMarkerMover =
    CrateScript("", "local x, y = GetPlayerPosition()\nif x and y then ChangeCheckpointPosition(x, y) end");

// Frames of 20 ms; a click takes three frames. New game 512,296, the shop's Back 762,604, the
// high-score page's Back 512,640, Load 417,536, the autosave slot 512,583, Exit 512,476. A click
// anywhere ends the page of each won mission.
const char* const kWonCampaign =
    "10 click 512 296\n"
    "30 click 100 100\n"
    "80 click 762 604\n"
    "86 shot dunes.ppm\n"
    "110 click 100 100\n"
    "150 click 512 640\n"
    "160 click 417 536\n"
    "170 click 512 583\n"
    "200 click 100 100\n"
    "240 click 512 640\n"
    "250 click 512 476\n";

// A crates' script for the tests of a lost car: once the car is found under the screen's middle
// column, `OnCarFrame` runs on each frame with the count of frames since.
std::string CarScript(const char* onCarFrame)
{
    return CrateScript(std::string(kFindCarLua) + "local car, frames = nil, 0\n",
                       std::string("car = car or FindCar()\nif car then\n    frames = frames + 1\n") + onCarFrame +
                           "\nend");
}

// In the first game only (the first car's handle is kept), 500 is earned at the car's 40th frame
// and the armour taken at its 80th.
const char* const kCarDestroyer = R"(
    if frames == 40 then SetMoney(GetMoney() + 500) end
    if frames == 80 then
        SaveLog('test: armour taken')
        DamagePlayer(car, 100000)
    end
)";

// The car thrown west over the wall round the level, out of the world; its wheels' dampers hold
// it to the ground against one push, so it is pushed for four frames.
const char* const kCarThrower = R"(
    if frames == 40 then SaveLog('test: car thrown') end
    if frames >= 40 and frames < 44 then Jump(car, -150, 0, 150) end
)";

const char* const kThrownCar =
    "10 click 512 296\n"
    "30 shot first.ppm\n"
    "360 shot destroyed.ppm\n"
    "362 click 512 640\n"
    "380 click 607 536\n"
    "388 shot scores.ppm\n"
    "390 click 512 640\n"
    "400 click 512 476\n";

// The page that ends the game has its New game at 337,640; the main menu's High scores 607,536.
const char* const kDestroyedCar =
    "10 click 512 296\n"
    "40 shot first.ppm\n"
    "85 shot earned.ppm\n"
    "130 shot wreck.ppm\n"
    "238 shot destroyed.ppm\n"
    "240 click 337 640\n"
    "280 shot again.ppm\n"
    "290 key Esc\n"
    "290 char 27\n"
    "300 click 607 536\n"
    "308 shot scores.ppm\n"
    "310 click 512 640\n"
    "320 click 512 476\n";

const char* const kLostLevel =
    "10 click 512 296\n"
    "190 shot timeout.ppm\n"
    "200 click 512 640\n"
    "210 click 607 536\n"
    "218 shot scores.ppm\n"
    "220 click 512 640\n"
    "230 click 512 476\n";

// The level's time a hundredth of the mission's: the first level's three minutes last 1.8 s.
const char* const kShortTime = "1.0\n1.0\n1.0\n0.01\n";

std::string Play(const SPFiles& files, const std::string& playback)
{
    LinkDemoDataWith(files);
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;LCtrl\r\n");
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n");
    return PlayToTheEnd(StartPlaying(playback), std::chrono::seconds(180));
}

using Lines = std::vector<std::string>;

constexpr SPRgb kFlowBlack{0, 0, 0};
constexpr SPRgb kCarBody{78, 107, 42}, kNotice{176, 32, 32};

// The in-game display's money and time; the high-score page's title, the button left of its Back and Back.
constexpr SPBox kMoney{860, 18, 1004, 52}, kTime{440, 22, 584, 52}, kTitle{270, 106, 754, 144};
constexpr SPBox kBesideBack{280, 626, 396, 656}, kBack{420, 626, 604, 656};

// Whether the second level's own colour map shows at the foot of the picture: sand, where the
// first level's ground is green.
bool ShowsSand(const FramePicture& picture)
{
    for (const auto& [x, y] : {std::pair{100, 600}, {900, 600}, {512, 500}}) {
        const SPRgb ground = picture.At(x, y);
        if (!(ground.r > ground.g + 8 && ground.g > ground.b + 20))
            return false;
    }
    return true;
}

// Whether two pictures are alike within the box: every pixel within a few levels.
bool Alike(const FramePicture& one, const FramePicture& other, SPBox box)
{
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (!one.Near(x, y, other.At(x, y), 4))
                return false;
    return true;
}
}  // namespace

// The first level's last check point opens the shop after the won mission's page, and the shop's
// Back plays the second level (four check points where the first has three, on its sand); its last
// one ends the campaign on the high-score page and then the main menu. The autosave made between the levels holds the second mission, and loading
// it plays the second level again.
TEST(CampaignFlowTest, TheLastCheckPointOfEachLevelLeadsThroughTheShopToTheSecondLevelAndTheHighScores)
{
    TempWorkingFolder folder;
    const std::string log = Play({{"Data/Scripts/crate.lua", kMarkerMover}}, kWonCampaign);
    const Lines flow = {"menu: button new_game", "CHEECKPOINTS 3", "demo: check_point 3", "menu: level_won",
                        "shop: open", "menu: shop_closed", "CHEECKPOINTS 4", "demo: check_point 4",
                        "menu: level_won", "menu: high score 12 ", "menu: button back",
                        "menu: button load", "menu: button slot13", "LoadGame: save13.sav, money ",
                        "CHEECKPOINTS 4", "demo: check_point 4", "menu: level_won", "menu: high score 12",
                        "menu: button back", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    const std::size_t loaded = log.find("LoadGame: save13.sav");
    EXPECT_NE(log.find("mission 2,", loaded), std::string::npos) << "the second mission was autosaved";
    EXPECT_EQ(log.find("CHEECKPOINTS 3", log.find("menu: shop_closed")), std::string::npos)
        << "the first level is not played again";
    for (const char* fault : {"MUST BE 100", "WRONG ENEMY"})
        EXPECT_EQ(log.find(fault), std::string::npos) << "the missions' shares and kinds are sound: " << fault;
    const FramePicture dunes("dunes.ppm");
    ASSERT_GT(dunes.Width(), 0);
    EXPECT_TRUE(ShowsSand(dunes)) << "the second level's sand";
}

// The level's time running out ends the game on the high-score page, which says so and offers a
// new game, and its Back brings the main menu; reached from there the page is the plain table.
TEST(CampaignFlowTest, TheLevelsTimeRunningOutEndsTheGameOnTheHighScorePage)
{
    TempWorkingFolder folder;
    const std::string log = Play({{"Data/coeff.dat", kShortTime}}, kLostLevel);
    const Lines flow = {"menu: button new_game", "CHEECKPOINTS 3", "menu: level_failed", "menu: high score 1 ",
                        "menu: button back", "menu: button scores", "menu: button back", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    EXPECT_EQ(log.find("menu: level_won"), std::string::npos);
    const FramePicture timeout("timeout.ppm"), scores("scores.ppm");
    for (const FramePicture* page : {&timeout, &scores})
        EXPECT_TRUE(!page->Near(280, 400, kFlowBlack, 8) && page->Near(240, 400, kFlowBlack, 8)) << "the scores panel";
    EXPECT_FALSE(SameText(timeout, scores, kTitle)) << "a title of its own when the time ran out";
    EXPECT_FALSE(Alike(timeout, scores, kBesideBack)) << "the button of a new game beside Back";
    EXPECT_TRUE(Alike(timeout, scores, kBack)) << "the same Back";
}

// The car's armour gone, the car is destroyed: its wreck burns a while, then the game ends on the
// high-score page, which says so, and its New game plays the first level again with the new
// game's purse, not what the first game had earned. Reached from the main menu the page is the
// plain table.
TEST(CampaignFlowTest, TheCarDestroyedEndsTheGameOnAPageWhoseNewGameStartsAfresh)
{
    TempWorkingFolder folder;
    const std::string log = Play({{"Data/Scripts/crate.lua", CarScript(kCarDestroyer)}}, kDestroyedCar);
    const Lines flow = {"menu: button new_game", "CHEECKPOINTS 3", "test: armour taken", "jeep: destroyed",
                        "demo: death", "menu: car_destroyed", "menu: high score 1 ", "menu: button new_game",
                        "CHEECKPOINTS 3", "menu: key 27", "menu: button scores", "menu: button back",
                        "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    EXPECT_EQ(log.find("menu: level_failed"), std::string::npos);

    const FramePicture first("first.ppm"), earned("earned.ppm"), wreck("wreck.ppm"), again("again.ppm");
    const FramePicture destroyed("destroyed.ppm"), scores("scores.ppm");
    ASSERT_EQ(first.Width(), 1024);
    EXPECT_GT(first.CountNear(432, 300, 592, 460, kCarBody, 6), 400) << "the car where the camera looks";
    EXPECT_LT(wreck.CountNear(432, 300, 592, 460, kCarBody, 6), 40) << "no car after its death";
    EXPECT_GT(again.CountNear(432, 300, 592, 460, kCarBody, 6), 400) << "a car again in the new game";
    for (const FramePicture* start : {&first, &again})
        EXPECT_TRUE(start->Near(880, 745, kNotice, 24)) << "the first check point's notice as each game starts";
    EXPECT_FALSE(SameText(first, earned, kMoney)) << "the money earned shows";
    EXPECT_TRUE(SameText(first, again, kMoney)) << "the new game's purse again";

    for (const FramePicture* page : {&destroyed, &scores})
        EXPECT_TRUE(!page->Near(280, 400, kFlowBlack, 8) && page->Near(240, 400, kFlowBlack, 8)) << "the scores panel";
    EXPECT_FALSE(SameText(destroyed, scores, kTitle)) << "a title of its own when the car was destroyed";
    EXPECT_FALSE(Alike(destroyed, scores, kBesideBack)) << "the button of a new game beside Back";
    EXPECT_TRUE(Alike(destroyed, scores, kBack)) << "the same Back";
}

namespace {
// A saved game of the second mission in slot 1, scrambled as the game writes it, with money and a
// car of its own: the rocket launcher alone and no mine.
std::string SecondMissionSave()
{
    return SaveFile::MissionSave(2, 777, {.weapon1 = "rlauncher", .bumper = "bamper1", .engine = "engine1", .armor = "armor1"});
}

// A fresh game's first level, left with Escape; then the save of slot 1 (512,175 on the load
// page) loaded, its level's 2.4 s run out, and the page's New game clicked.
const char* const kNewGameAfterTheSecondMission =
    "10 click 512 296\n"
    "40 shot fresh.ppm\n"
    "45 key Esc\n"
    "45 char 27\n"
    "60 click 417 536\n"
    "70 click 512 175\n"
    "100 shot loaded.ppm\n"
    "230 shot timeout.ppm\n"
    "232 click 337 640\n"
    "263 shot again.ppm\n"
    "270 key Esc\n"
    "270 char 27\n"
    "290 click 512 476\n";

// The selected weapon's icon on the display: the machine gun's barrel or the rocket's red body
// across its middle; the mine's icon beside it has the same red in its middle. The first level's
// grass.
constexpr SPRgb kGunBarrel{216, 216, 216}, kIconRed{224, 64, 48}, kGrass{82, 130, 36};
constexpr int kWeaponIconX = 76, kMineIconX = 176, kIconsY = 728;
}  // namespace

// A game lost in the second mission: the New game of the page that ends it plays the first level,
// with the purse and the car of a fresh game, not the loaded game's money and car.
TEST(CampaignFlowTest, ANewGameAfterAGameLostInTheSecondMissionStartsTheFirstAfresh)
{
    TempWorkingFolder folder;
    const std::string log = Play({{"Data/coeff.dat", kShortTime}, {"Data/Saves/save1.sav", SecondMissionSave()}},
                                 kNewGameAfterTheSecondMission);
    const Lines flow = {"menu: button new_game", "CHEECKPOINTS 3", "menu: key 27", "menu: button load",
                        "menu: button slot1", "LoadGame: save1.sav, money 777, mission 2, score 0, weapons rlauncher,,,",
                        "CHEECKPOINTS 4", "menu: level_failed", "menu: button new_game", "CHEECKPOINTS 3",
                        "menu: key 27", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    EXPECT_EQ(log.find("CHEECKPOINTS 4", log.find("menu: level_failed")), std::string::npos)
        << "the second level is not played again";

    const FramePicture fresh("fresh.ppm"), loaded("loaded.ppm"), timeout("timeout.ppm"), again("again.ppm");
    ASSERT_EQ(again.Width(), 1024);
    EXPECT_TRUE(ShowsSand(loaded)) << "the saved mission's level";
    EXPECT_TRUE(loaded.Near(kWeaponIconX, kIconsY, kIconRed, 20)) << "the saved car's rocket launcher";
    EXPECT_FALSE(loaded.Near(kMineIconX, kIconsY, kIconRed, 60)) << "and no mine: the fresh game's mine icon is gone";
    EXPECT_TRUE(!timeout.Near(280, 400, kFlowBlack, 8) && timeout.Near(240, 400, kFlowBlack, 8)) << "the scores panel";
    for (const FramePicture* start : {&fresh, &again}) {
        for (const int x : {200, 800})
            EXPECT_TRUE(start->Near(x, 600, kGrass, 30)) << "the first level's grass at " << x;
        EXPECT_TRUE(start->Near(kWeaponIconX, kIconsY, kGunBarrel, 20)) << "the player file's machine gun";
        EXPECT_TRUE(start->Near(kMineIconX, kIconsY, kIconRed, 20)) << "and its mine";
    }
    EXPECT_FALSE(SameText(fresh, loaded, kMoney)) << "the saved money shows";
    EXPECT_TRUE(SameText(fresh, again, kMoney)) << "the new game's purse";
}

namespace {
// The level's 1.8 s run out 0.6 s into the wreck's two seconds of burning; it is seen 1.2 s after.
const char* const kCarDestroyedLate = "if frames == 60 then DamagePlayer(car, 100000) end";
const char* const kDestroyedLate =
    "10 click 512 296\n"
    "95 shot dead.ppm\n"
    "165 shot wreck.ppm\n"
    "200 shot destroyed.ppm\n"
    "210 click 512 640\n"
    "220 click 607 536\n"
    "228 shot scores.ppm\n"
    "230 click 512 640\n"
    "240 click 512 476\n";
}  // namespace

// A car destroyed as the level's time runs out: its wreck burns its whole while, and the page that
// ends the game is the destroyed car's, not the one of the time run out.
TEST(CampaignFlowTest, ACarDestroyedInTheLastSecondsIsLostAsADestroyedCar)
{
    TempWorkingFolder folder;
    const std::string log =
        Play({{"Data/Scripts/crate.lua", CarScript(kCarDestroyedLate)}, {"Data/coeff.dat", kShortTime}}, kDestroyedLate);
    const Lines flow = {"menu: button new_game", "jeep: destroyed", "demo: death", "menu: level_failed",
                        "menu: car_destroyed", "menu: high score 1 ", "menu: button back", "menu: button scores",
                        "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
    EXPECT_EQ(log.find("menu: high score", log.find("menu: level_failed")), log.find("menu: high score", log.find("menu: car_destroyed")))
        << "no page before the wreck has burnt";

    const FramePicture dead("dead.ppm"), wreck("wreck.ppm"), destroyed("destroyed.ppm"), scores("scores.ppm");
    ASSERT_EQ(wreck.Width(), 1024);
    EXPECT_FALSE(!wreck.Near(280, 400, kFlowBlack, 8) && wreck.Near(240, 400, kFlowBlack, 8)) << "the wreck still burns";
    EXPECT_TRUE(SameText(dead, wreck, kTime)) << "the clock stopped with the car";
    EXPECT_TRUE(!destroyed.Near(280, 400, kFlowBlack, 8) && destroyed.Near(240, 400, kFlowBlack, 8)) << "the scores panel";
    EXPECT_FALSE(SameText(destroyed, scores, kTitle)) << "the destroyed car's title";
}

// A car thrown out of the world over the wall falls below it and is lost as a destroyed one: the
// game ends on the same page.
TEST(CampaignFlowTest, ACarThrownOutOfTheWorldEndsTheGameOnTheDestroyedCarsPage)
{
    TempWorkingFolder folder;
    const std::string log = Play({{"Data/Scripts/crate.lua", CarScript(kCarThrower)}}, kThrownCar);
    const Lines flow = {"menu: button new_game", "CHEECKPOINTS 3", "test: car thrown", "jeep: destroyed",
                        "demo: death", "menu: car_destroyed", "menu: high score 1 ", "menu: button back",
                        "menu: button scores", "menu: button back", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;

    const FramePicture first("first.ppm"), destroyed("destroyed.ppm"), scores("scores.ppm");
    ASSERT_EQ(first.Width(), 1024);
    EXPECT_GT(first.CountNear(432, 300, 592, 460, kCarBody, 6), 400) << "the car where the camera looks";
    EXPECT_TRUE(!destroyed.Near(280, 400, kFlowBlack, 8) && destroyed.Near(240, 400, kFlowBlack, 8)) << "the scores panel";
    EXPECT_FALSE(SameText(destroyed, scores, kTitle)) << "the destroyed car's title";
}

namespace {
// A score that earns a line from the car's first frame; in one game the armour is taken at its
// 20th frame, in the other the level's time runs out.
const char* const kScoredCar = "if frames == 1 then SetKills(4321) end";
const char* const kScoredCarDestroyed = R"(
    if frames == 1 then SetKills(4321) end
    if frames == 20 then DamagePlayer(car, 100000) end
)";

// On the page that ends the game the name is typed; a click where the main menu's New game lies,
// on the score table, comes between its letters.
const char* const kClickWhileNaming =
    "10 click 512 296\n"
    "200 key A\n"
    "200 char 65\n"
    "201 char 108\n"
    "205 shot naming.ppm\n"
    "210 click 512 296\n"
    "225 char 101\n"
    "226 char 120\n"
    "230 char 13\n"
    "235 shot named.ppm\n"
    "240 click 512 640\n"
    "250 click 512 476\n";
}  // namespace

// The page that ends the game, shown over the main menu, answers its own buttons only: a click on
// its score table where the menu's New game lies neither starts a game nor cuts the name short.
TEST(CampaignFlowTest, AClickOnThePageThatEndsTheGameWhereTheMenusNewGameLiesDoesNothing)
{
    const struct {
        const char* ending;
        SPFiles files;
    } games[] = {
        {"car_destroyed", {{"Data/Scripts/crate.lua", CarScript(kScoredCarDestroyed)}}},
        {"level_failed", {{"Data/Scripts/crate.lua", CarScript(kScoredCar)}, {"Data/coeff.dat", kShortTime}}},
    };
    for (const auto& [ending, files] : games) {
        SCOPED_TRACE(ending);
        TempWorkingFolder folder;
        const std::string log = Play(files, kClickWhileNaming);
        const Lines flow = {"menu: button new_game", "CHEECKPOINTS 3", std::string("menu: ") + ending,
                            "menu: window scores_panel", "menu: high score 1 Alex 4321", "menu: button back",
                            "menu: button exit"};
        EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;
        EXPECT_EQ(log.find("menu: button new_game", log.find(std::string("menu: ") + ending)), std::string::npos)
            << "no new game started";
        for (const char* shot : {"naming.ppm", "named.ppm"}) {
            const FramePicture page(shot);
            EXPECT_TRUE(!page.Near(280, 400, kFlowBlack, 8) && page.Near(240, 400, kFlowBlack, 8))
                << shot << ": the scores panel";
        }
    }
}

namespace {
// The normal game's coefficients, but no check point drops a bonus (a chance below none): a slow
// motion taken under the car would stretch the game's clock that the won mission's page counts.
const char* const kNoBonus = "1.0\n0.4\n-1\n1.0\n";

// Frames of 20 ms. The first level is won on frame 16 and its page left alone, but for Escape and
// P, which leave the level and save it while it is played; the second is won on frame 207, after
// the shop's Back, and a click anywhere ends its page.
const char* const kWonMissionsPlayback =
    "10 click 512 296\n"
    "30 shot won.ppm\n"
    "60 key Esc\n"
    "60 char 27\n"
    "80 key P\n"
    "80 char 112\n"
    "150 shot later.ppm\n"  // 2.7 s after the first win
    "185 shot shop.ppm\n"   // 3.4 s after it
    "200 click 762 604\n"
    "225 shot lastWon.ppm\n"
    "230 click 100 100\n"
    "240 shot scores.ppm\n"  // 0.7 s after the second win
    "250 click 512 640\n"
    "260 click 512 476\n";

// The won mission's page: its title bar, opaque, right of the title; the title; the score's number,
// after "Score ", in the cells of the white font's digits, 12 pixels apart. The in-game display
// writes the same score with five digits, the last four in the cells given by the offset.
constexpr SPRgb kWonBar{96, 32, 32};
constexpr SPBox kWonTitle{332, 208, 700, 246}, kWonScoreNumber{392, 282, 440, 310};
constexpr int kDisplayDigitsDx = 548, kDisplayDigitsDy = -208;

// The won mission's page over the level: its bar and title, and the score the display shows.
void ExpectWonMissionsPage(const FramePicture& picture, const char* shot)
{
    ASSERT_EQ(picture.Width(), 1024) << shot;
    EXPECT_TRUE(picture.Near(690, 224, kWonBar, 8)) << shot << ": the page's title bar";
    EXPECT_GT(picture.CountNear(kWonTitle.left, kWonTitle.top, kWonTitle.right, kWonTitle.bottom, {255, 255, 255}, 40), 300)
        << shot << ": its title";
    EXPECT_GT(picture.CountNear(kWonScoreNumber.left, kWonScoreNumber.top, kWonScoreNumber.right,
                                kWonScoreNumber.bottom, {255, 255, 255}, 40), 100)
        << shot << ": the score";
    EXPECT_LT(LetterChanges(picture, kWonScoreNumber, picture, kDisplayDigitsDx, kDisplayDigitsDy), 8)
        << shot << ": the score the display shows";
}

bool ShowsTheShop(const FramePicture& picture)
{
    return picture.Near(400, 110, kWonBar, 8) && picture.Near(50, 400, kFlowBlack, 8);
}
}  // namespace

// A won mission says so over its level, which goes on beneath, with the player's score: for about
// three seconds, then the shop opens; a click anywhere ends it at once, and after the last mission
// the high-score page follows. The win stands: the keys of the level do nothing on its page.
TEST(CampaignFlowTest, AWonMissionSaysSoWithTheScoreForThreeSecondsOrUntilAClick)
{
    TempWorkingFolder folder;
    const std::string log =
        Play({{"Data/Scripts/crate.lua", kMarkerMover}, {"Data/coeff.dat", kNoBonus}}, kWonMissionsPlayback);
    const Lines flow = {"menu: button new_game", "CHEECKPOINTS 3", "menu: level_won",
                        "menu: mission complete, score 1000", "menu: key 27", "menu: key 112", "shop: open",
                        "menu: shop_closed", "CHEECKPOINTS 4",
                        "menu: level_won", "menu: mission complete, score 2000", "menu: window anywhere",
                        "menu: high score 1 ", "menu: button back", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;

    const FramePicture won("won.ppm"), later("later.ppm"), shop("shop.ppm"), lastWon("lastWon.ppm");
    const FramePicture scores("scores.ppm");
    ExpectWonMissionsPage(won, "won.ppm");
    ExpectWonMissionsPage(later, "later.ppm");
    ExpectWonMissionsPage(lastWon, "lastWon.ppm");
    for (const int x : {200, 800})
        EXPECT_TRUE(won.Near(x, 600, kGrass, 30)) << "the first level beneath the page, at " << x;
    EXPECT_TRUE(ShowsSand(lastWon)) << "the second level beneath the page";
    EXPECT_TRUE(SameText(won, lastWon, kWonTitle)) << "the same title";
    EXPECT_FALSE(SameText(won, lastWon, kWonScoreNumber)) << "the score of each win";
    EXPECT_FALSE(ShowsTheShop(later)) << "no shop before three seconds";
    EXPECT_TRUE(ShowsTheShop(shop)) << "the shop after them";
    EXPECT_TRUE(!scores.Near(280, 400, kFlowBlack, 8) && scores.Near(240, 400, kFlowBlack, 8))
        << "the high-score page at the click";
}
