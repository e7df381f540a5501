// The "Menu" action and the save page's key played in the real game under the offscreen driver,
// with the demo's own scripts and its Actions.cfg. With Menu on Esc one press of Esc does one thing:
// it closes the save page over the level, or leaves the level. The settings page moves Menu from
// Esc to M, as a player does: Escape then leaves the level no longer, and M brings the main menu
// back. The save page's key, P, drives nothing: held down as the page opens and after a slot is
// clicked, it leaves the car where it stood, and with Menu on M Escape closes the save page over
// the level and the level plays on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DemoCar.h"
#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

// This file's own names, in a namespace of their own and named so in the tests: the test program
// is built a few files to a unit, whose other files have names of their own such as Lit.
namespace MenuKeys {
// The demo's bindings, one action a row on the settings page: the tenth, "Menu", on Esc.

// Frames of 20 ms on the 1024 x 768 screen; a click takes three frames. The settings page's rows
// stand in two columns of six, the tenth row's middle at 702,424 (as SettingsPageTest finds them).
// The real window turns Escape and M into typed characters as well, which the scripted keyboard
// leaves to the file.
const char* const kMenuOnM =
    "10 click 512 416\n"  // Options
    "20 click 702 424\n"  // the tenth row, Menu: its key ...
    "30 key M\n"          // ... is M
    "30 char 109\n"
    "40 click 512 644\n"  // Back
    "50 click 512 296\n"  // New game
    "80 shot level.ppm\n"
    "90 key Esc\n"
    "90 char 27\n"
    "110 shot escaped.ppm\n"
    "120 key M\n"
    "120 char 109\n"
    "140 shot menu.ppm\n"
    "140 click 512 476\n";  // Exit

// What the menu script heard, in this order.
const char* const kMenuOnMAnswered[] = {
    "menu: action 10 Menu Esc", "menu: button key10",     "menu: key_assign M",       "menu: action 10 Menu M",
    "menu: button back",        "menu: button new_game",  "menu: key 27",             "menu: key_action menu,1",
    "menu: button exit",
};

constexpr SPRgb kBlack{0, 0, 0}, kGround{82, 130, 36}, kTitleBar{96, 32, 32};

bool Lit(const FramePicture& picture, int x, int y) { return !picture.Near(x, y, kBlack, 8); }

// The main menu's panel, with the dark screen to its left.
bool MainMenuShown(const FramePicture& picture) { return Lit(picture, 330, 300) && !Lit(picture, 290, 400); }

// The level's ground on both sides of the car, below the in-game display's panels.
bool LevelShown(const FramePicture& picture)
{
    return picture.Near(200, 600, kGround, 30) && picture.Near(800, 600, kGround, 30) && picture.Near(290, 400, kGround, 30);
}

// The save page's title bar over the level.
bool SavePageShown(const FramePicture& picture) { return picture.Near(700, 124, kTitleBar, 8); }

// The log of the demo game played with these keys, files and input, in which the menu script
// must have heard those lines in their order.
template <class Lines>
std::string PlayHearing(const std::string& actions, const char* playback, const Lines& heard, const SPFiles& files = {})
{
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(actions, playback, files), std::chrono::seconds(240));
    const std::string missing = FirstMissingInOrder(log, heard);
    EXPECT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    return log;
}
}  // namespace MenuKeys

TEST(MenuKeyTest, MenuMovedToMOnTheSettingsPageLeavesTheLevelByMAndNoLongerByEscape)
{
    TempWorkingFolder folder;
    MenuKeys::PlayHearing(DemoCar::DemoActions(), MenuKeys::kMenuOnM, MenuKeys::kMenuOnMAnswered);
    EXPECT_NE(TempWorkingFolder::FileText("Actions.cfg").find("menu;Menu;M\r\n"), std::string::npos)
        << TempWorkingFolder::FileText("Actions.cfg");

    const FramePicture level("level.ppm"), escaped("escaped.ppm"), menu("menu.ppm");
    for (const FramePicture* picture : {&level, &escaped, &menu})
        ASSERT_EQ(picture->Width(), 1024);
    EXPECT_TRUE(MenuKeys::LevelShown(level)) << "the level after New game";
    EXPECT_TRUE(MenuKeys::LevelShown(escaped)) << "Escape leaves the level no longer";
    EXPECT_FALSE(MenuKeys::MainMenuShown(escaped)) << "no main menu on Escape";
    EXPECT_TRUE(MenuKeys::MainMenuShown(menu)) << "M, the Menu action's key, brings the main menu back";
}

namespace MenuKeys {
// With Menu on Esc, as the demo binds it, each press of Esc comes both as the action and as the
// typed character: the first closes the save page and no more, the second leaves the level. The
// real window hands the character on with the key's event, before the input task reads the
// keyboard in the same frame; a character played a frame before its key comes in that order.
const char* const kMenuOnEsc =
    "10 click 512 296\n"  // New game
    "40 key P\n"
    "40 char 112\n"
    "50 shot saving.ppm\n"
    "59 char 27\n"
    "60 key Esc\n"
    "80 shot closed.ppm\n"
    "89 char 27\n"
    "90 key Esc\n"
    "110 shot menu.ppm\n"
    "110 click 512 476\n";  // Exit

const char* const kMenuOnEscAnswered[] = {
    "menu: button new_game", "menu: key 112", "menu: key_action menu,1", "menu: key_action menu,1", "menu: button exit",
};
}  // namespace MenuKeys

TEST(MenuKeyTest, WithMenuOnEscOnePressClosesTheSavePageAndTheNextLeavesTheLevel)
{
    TempWorkingFolder folder;
    MenuKeys::PlayHearing(DemoCar::DemoActions(), MenuKeys::kMenuOnEsc, MenuKeys::kMenuOnEscAnswered);

    const FramePicture saving("saving.ppm"), closed("closed.ppm"), menu("menu.ppm");
    for (const FramePicture* picture : {&saving, &closed, &menu})
        ASSERT_EQ(picture->Width(), 1024);
    EXPECT_TRUE(MenuKeys::SavePageShown(saving)) << "P opens the save page over the level";
    EXPECT_TRUE(MenuKeys::LevelShown(closed) && !MenuKeys::SavePageShown(closed)) << "Esc closes it over the level";
    EXPECT_FALSE(MenuKeys::MainMenuShown(closed)) << "and does not leave the level as well";
    EXPECT_TRUE(MenuKeys::MainMenuShown(menu)) << "Esc again leaves the level";
}

namespace MenuKeys {
// The demo mission without its enemy sources: nothing but the keys moves the car.
const char* const kNoEnemies = "20 1 0 0 walker,100 100 money_bonus,100\n30 2 0 0 walker,100 100 money_bonus,100\n"
                               "40 3 0 0 scout,100 100 money_bonus,100\n";

// The level's script lists the car's place a second after the start and every four seconds of the
// level's time after that; the save page stops that time. P is held for two seconds from frame 100:
// the save page opens, a click on the first slot saves and plays on with P still down. Then P
// opens the page again and Escape closes it; M leaves the level after the third list.
const char* const kSaveKey =
    "10 click 512 296\n"  // New game
    "100 key P 100\n"
    "100 char 112\n"
    "110 shot saving.ppm\n"
    "130 click 512 175\n"  // slot 1
    "160 shot saved.ppm\n"
    "250 key P\n"
    "250 char 112\n"
    "260 shot again.ppm\n"
    "270 key Esc\n"
    "270 char 27\n"
    "290 shot closed.ppm\n"
    "640 key M\n"
    "640 char 109\n"
    "660 shot menu.ppm\n"
    "660 click 512 476\n";  // Exit

const char* const kSaveKeyAnswered[] = {
    "menu: button new_game", "demo: car at ", "menu: key 112", "menu: button slot1", "menu: key 112",
    "menu: key 27",          "demo: car at ", "demo: car at ", "menu: key_action menu,1", "menu: button exit",
};

// The car's places that the level's script listed, in their order.
std::vector<std::pair<float, float>> CarPlaces(const std::string& log)
{
    std::vector<std::pair<float, float>> places;
    for (std::size_t at = log.find("demo: car at "); at != std::string::npos; at = log.find("demo: car at ", at + 1)) {
        float x = 0, y = 0;
        if (std::sscanf(log.c_str() + at, "demo: car at %f,%f", &x, &y) == 2)
            places.emplace_back(x, y);
    }
    return places;
}
}  // namespace MenuKeys

TEST(MenuKeyTest, TheSaveKeyOpensTheSavePageWithoutDrivingTheCarAndEscapeClosesIt)
{
    TempWorkingFolder folder;
    std::string actions = DemoCar::DemoActions();
    const std::string onEsc = "\"menu\";\"Menu\";\"Esc\"";
    const std::size_t menuLine = actions.find(onEsc);
    ASSERT_NE(menuLine, std::string::npos) << actions;
    actions.replace(menuLine, onEsc.size(), "\"menu\";\"Menu\";\"M\"");
    const std::string log = MenuKeys::PlayHearing(actions, MenuKeys::kSaveKey, MenuKeys::kSaveKeyAnswered,
                                                  {{"Data/Levels/demo.mis", MenuKeys::kNoEnemies}});
    EXPECT_TRUE(std::filesystem::is_regular_file("Data/Saves/save1.sav")) << "saved in the first slot";

    // A second after the start, before P, and at the end, after it.
    const std::vector<std::pair<float, float>> places = MenuKeys::CarPlaces(log);
    ASSERT_GE(places.size(), 3u) << log;
    const float moved = std::hypot(places.back().first - places.front().first, places.back().second - places.front().second);
    EXPECT_LT(moved, 0.3f) << "the car stood still from " << places.front().first << "," << places.front().second
                           << " to " << places.back().first << "," << places.back().second;

    const FramePicture saving("saving.ppm"), saved("saved.ppm"), again("again.ppm"), closed("closed.ppm"), menu("menu.ppm");
    for (const FramePicture* picture : {&saving, &saved, &again, &closed, &menu})
        ASSERT_EQ(picture->Width(), 1024);
    EXPECT_TRUE(MenuKeys::SavePageShown(saving)) << "P opens the save page over the level";
    EXPECT_TRUE(MenuKeys::LevelShown(saved) && !MenuKeys::SavePageShown(saved)) << "the level plays on once saved";
    EXPECT_TRUE(MenuKeys::SavePageShown(again)) << "P opens the save page again";
    EXPECT_TRUE(MenuKeys::LevelShown(closed) && !MenuKeys::SavePageShown(closed)) << "Escape closes it over the level, which plays on";
    EXPECT_FALSE(MenuKeys::MainMenuShown(closed)) << "and does not leave the level";
    EXPECT_TRUE(MenuKeys::MainMenuShown(menu)) << "M leaves it";
}
