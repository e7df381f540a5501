// The demo's settings page played in the real game under the offscreen driver, at the smallest
// screen the launcher offers and at a wide one: every action of Actions.cfg has its row with its
// label and key, within the screen; a click on a row and a key press rebind that action, which the
// page shows and Back writes to Actions.cfg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
const char* const kTenActions =
    "up;Forward;Up\r\ndown;Backward;Down\r\nleft;Left;Left\r\nright;Right;Right\r\nfire;Fire;LCtrl\r\n"
    "mine;Drop mine;Space\r\nsuper_weapon;Super weapon;LAlt\r\nprev_weapon;Previous weapon;Q\r\n"
    "next_weapon;Next weapon;E\r\nmenu;Menu;Esc\r\n";

// What the page shows at first, row by row, and the eighth row once K is pressed for it.
const char* const kRowsShown[] = {
    "menu: action 1 Forward Up",          "menu: action 2 Backward Down",  "menu: action 3 Left Left",
    "menu: action 4 Right Right",         "menu: action 5 Fire LCtrl",     "menu: action 6 Drop mine Space",
    "menu: action 7 Super weapon LAlt",   "menu: action 8 Previous weapon Q", "menu: action 9 Next weapon E",
    "menu: action 10 Menu Esc",           "menu: button key8",             "menu: key_assign K",
    "menu: action 8 Previous weapon K",
};

constexpr SPRgb kDark{0, 0, 0}, kRowLetter{255, 255, 255};

struct SPScreen {
    int width, height;
    // A point of the 1024 x 768 layout on this screen.
    int X(int layoutX) const { return layoutX * width / 1024; }
    int Y(int layoutY) const { return layoutY * height / 768; }
    std::string Click(int frame, int layoutX, int layoutY) const
    {
        return std::to_string(frame) + " click " + std::to_string(X(layoutX)) + " " + std::to_string(Y(layoutY)) + "\n";
    }
};

// The rows in two columns of six, 340 x 40 layout units, 64 apart.
struct SPRowBox {
    int left, top;
};
SPRowBox RowBox(int row) { return {row <= 6 ? 152 : 532, 212 + 64 * ((row - 1) % 6)}; }

// The text's white pixels within a row.
int TextPixels(const FramePicture& picture, const SPScreen& screen, int row)
{
    const SPRowBox box = RowBox(row);
    return picture.CountNear(screen.X(box.left), screen.Y(box.top), screen.X(box.left + 340), screen.Y(box.top + 40),
                             kRowLetter, 40);
}
}  // namespace

class SettingsPageTest : public testing::TestWithParam<SPScreen> {};

TEST_P(SettingsPageTest, EveryActionHasItsRowWithItsKeyWithinTheScreenAndARowRebindsItsAction)
{
    const SPScreen screen = GetParam();
    TempWorkingFolder folder;
    LinkDemoDataBut("");
    TempWorkingFolder::PutFile("Actions.cfg", kTenActions);
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = " + std::to_string(screen.width) + "\r\nscreenHeight = " +
                                                 std::to_string(screen.height) + "\r\nscreenBPP = 32\r\n");
    const std::string playback = screen.Click(10, 512, 416) +  // Options
                                 "20 shot options.ppm\n" + screen.Click(20, 702, 296) +  // the eighth row
                                 "30 shot assigning.ppm\n"
                                 "30 key K\n"
                                 "40 shot assigned.ppm\n" +
                                 screen.Click(40, 512, 644) +  // Back
                                 screen.Click(50, 512, 476);   // Exit
    const std::string log = PlayToTheEnd(StartPlaying(playback), std::chrono::seconds(120));
    const std::string missing = FirstMissingInOrder(log, kRowsShown);
    ASSERT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    EXPECT_NE(TempWorkingFolder::FileText("Actions.cfg").find("prev_weapon;Previous weapon;K\r\n"), std::string::npos);

    const FramePicture options("options.ppm"), assigning("assigning.ppm"), assigned("assigned.ppm");
    ASSERT_EQ(options.Width(), screen.width);
    ASSERT_EQ(options.Height(), screen.height);
    const int lettersPerRow = 5 * screen.width / 1024;  // a row's text has at least a few letters' worth
    for (int row = 1; row <= 10; ++row)
        EXPECT_GT(TextPixels(options, screen, row), 20 * lettersPerRow) << "the text of row " << row;
    for (const int row : {11, 12})
        EXPECT_EQ(TextPixels(options, screen, row), 0) << "row " << row << " has no action";
    // The prompt is longer than the key it replaces, and the new key shorter again.
    EXPECT_GT(TextPixels(assigning, screen, 8), TextPixels(options, screen, 8) + 10 * lettersPerRow);
    EXPECT_LT(TextPixels(assigned, screen, 8), TextPixels(assigning, screen, 8));

    // The panel, from 112,60 to 912,708, with dark screen all round it.
    for (const auto& [x, y] : {std::pair{120, 70}, {900, 70}, {120, 700}, {900, 700}})
        EXPECT_FALSE(options.Near(screen.X(x), screen.Y(y), kDark, 8)) << "the panel at " << x << "," << y;
    for (const auto& [x, y] : {std::pair{100, 384}, {924, 384}, {512, 50}, {512, 720}})
        EXPECT_TRUE(options.Near(screen.X(x), screen.Y(y), kDark, 8)) << "beside the panel at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsPageTest, testing::Values(SPScreen{1024, 768}, SPScreen{1920, 1080}),
                         [](const testing::TestParamInfo<SPScreen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
