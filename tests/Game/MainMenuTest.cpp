// The demo's main menu played in the real game under the offscreen driver, with the demo's own
// scripts: the test's input file clicks the real buttons with the mouse, presses keys and has the
// game write pictures of chosen frames. The settings page changes both volumes and rebinds the
// first action by a key press; the intro video plays over the whole screen and a click ends it;
// "New game" starts the demo level, whose first frames show the ground and the car, and Escape
// leaves it for the main menu again; "Exit" ends the game. The menu script's log tells which commands it answered, the
// settings must be in config.cfg and Actions.cfg, and the end must be clean: no leak report from
// the game or the sanitizers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FramePicture.h"
#include "GameLog.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;
using GameLog::DumpLines;
using GameLog::LeftByTheShutdownOrder;

namespace {
// Frames of 20 ms of game time. Buttons are clicked at their centres on the 1024 x 768 screen;
// a click takes three frames (move, press, release). The real window turns Escape into the typed
// character 27 as well, which the scripted keyboard leaves to the file.
const char* const kPlayback =
    "10 shot menu.ppm\n"
    "10 click 512 416\n"  // Options
    "20 shot options.ppm\n"
    "20 click 462 148\n"  // Sound +
    "30 click 562 148\n"  // Music -
    "40 click 562 148\n"  // Music -
    "50 click 322 232\n"  // the first action's row
    "60 key K\n"
    "70 click 512 644\n"  // Back
    "80 click 512 356\n"  // Intro video
    "95 shot video.ppm\n"
    "100 click 100 100\n"  // anywhere on the video
    "110 click 512 296\n"  // New game
    "125 shot level.ppm\n"
    "130 key Esc\n"
    "130 char 27\n"
    "140 shot back.ppm\n"
    "140 click 512 476\n";  // Exit

// What the menu script answered, in this order.
const char* const kAnswered[] = {
    "menu: button options",   "menu: button sound_up",  "menu: button music_down", "menu: button music_down",
    "menu: button key1",       "menu: key_assign K",    "menu: button back",       "menu: button video",
    "menu: window picture",    "menu: button new_game", "CHEECKPOINTS 3",          "menu: key 27",
    "menu: button exit",
};

constexpr SPRgb kBlack{0, 0, 0};
constexpr SPRgb kGround{82, 130, 36}, kJeepBody{78, 107, 42}, kWheel{40, 40, 40};

// The layout's point on the 1024 x 768 screen is not black.
bool Lit(const FramePicture& picture, int x, int y) { return !picture.Near(x, y, kBlack, 8); }
}  // namespace

TEST(MainMenuTest, TheMenuIsPlayedWithMouseAndKeysThroughItsPagesAndTheDemoLevel)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying("fire;Fire;Space\r\nmap;Map;M\r\n", kPlayback), std::chrono::seconds(120));
    const std::string missing = FirstMissingInOrder(log, kAnswered);
    ASSERT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    for (const std::string& line : DumpLines(log))
        EXPECT_TRUE(LeftByTheShutdownOrder(line)) << "left at the end: " << line;

    const std::string config = TempWorkingFolder::FileText("config.cfg");
    EXPECT_NEAR(std::stod("0" + ConfigValue(config, "soundVolume")), 0.6, 1e-6) << config;
    EXPECT_NEAR(std::stod("0" + ConfigValue(config, "musicVolume")), 0.3, 1e-6) << config;
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"), "fire;Fire;K\r\nmap;Map;M\r\n");

    for (const char* shot : {"menu.ppm", "options.ppm", "video.ppm", "level.ppm", "back.ppm"}) {
        const FramePicture picture(shot);
        ASSERT_EQ(picture.Width(), 1024) << shot;
        ASSERT_EQ(picture.Height(), 768) << shot;
    }
    for (const char* shot : {"menu.ppm", "back.ppm"}) {
        const FramePicture menu(shot);
        EXPECT_TRUE(Lit(menu, 330, 300)) << shot << ": the panel";
        for (const int top : {276, 336, 396, 456, 516, 576})
            EXPECT_TRUE(Lit(menu, 418, top + 34)) << shot << ": the button at " << top;
        EXPECT_FALSE(Lit(menu, 290, 400)) << shot << ": left of the panel";
        EXPECT_FALSE(Lit(menu, 500, 680)) << shot << ": below the panel";
    }
    const FramePicture options("options.ppm");
    EXPECT_TRUE(Lit(options, 290, 400)) << "the settings panel is wider than the menu's";
    // The video's picture fills the screen to its corners: the red upper half, the grey lower one.
    const FramePicture video("video.ppm");
    for (const auto& [x, y] : {std::pair{512, 100}, {20, 20}, {1000, 20}, {1000, 360}})
        EXPECT_TRUE(video.Near(x, y, {255, 0, 0}, 40)) << "the red of the video's first second at " << x << "," << y;
    for (const auto& [x, y] : {std::pair{40, 700}, {20, 750}, {1000, 750}, {700, 420}})
        EXPECT_TRUE(video.Near(x, y, {128, 128, 128}, 40)) << "the video's grey lower half at " << x << "," << y;
    const FramePicture level("level.ppm");
    for (const auto& [x, y] : {std::pair{200, 600}, {800, 600}, {512, 700}, {330, 300}})
        EXPECT_TRUE(level.Near(x, y, kGround, 24)) << "the ground at " << x << "," << y;
    EXPECT_GT(level.CountNear(432, 300, 592, 460, kJeepBody, 6), 400) << "the car's body where the camera looks";
    EXPECT_GT(level.CountNear(432, 300, 592, 460, kWheel, 10), 20) << "its wheels";
}
