// The demo's main menu played in the real game at the screens smaller than the layout: every label
// keeps all the rows of its letters. Drawn smaller, a line of text should show in each row of
// pixels the ink of the layout's rows under it, as the same line at 1024 x 768 scaled down by area
// would. Picked texel by texel instead, a row that no pixel centre falls on drops out while its
// neighbour shows whole, and the dot of an "i" runs into its stem ("Intro vldeo"). Larger screens
// draw each texel on one or two pixels and lose no row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
struct SPMenuScreen {
    int width, height;
    double ScaleX() const { return width / 1024.0; }
    double ScaleY() const { return height / 768.0; }
};

// A label of the menu: its text's top-left corner in the layout and the right end of the box its
// ink is measured in, past its last letter and inside its button or the title bar.
struct SPMenuLabel {
    const char* text;
    int x, y, right;
};
constexpr SPMenuLabel kMenuLabels[] = {
    {"Kestrava: main menu", 332, 212, 700}, {"New game", 432, 286, 600}, {"Intro video", 432, 346, 600},
    {"Options", 432, 406, 600},              {"Exit", 432, 466, 600},     {"Load", 352, 526, 490},
    {"High scores", 542, 526, 680},          {"Shop", 432, 586, 600},
};
constexpr int kLineRows = 24;  // the demo font's line, in layout pixels
// How far a pixel row's ink may be from the scaled line's, as a part of the line's most inked row.
constexpr double kRowTolerance = 0.2;

// The main menu on its first frames at the screen size; Exit ends the game.
FramePicture ShootMenu(const SPMenuScreen& screen, const std::string& shot)
{
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = " + std::to_string(screen.width) + "\r\nscreenHeight = " +
                                                 std::to_string(screen.height) + "\r\nscreenBPP = 32\r\n");
    const std::string exit =
        std::to_string(512 * screen.width / 1024) + " " + std::to_string(476 * screen.height / 768);
    PlayToTheEnd(StartPlaying("10 shot " + shot + "\n10 click " + exit + "\n"), std::chrono::seconds(120));
    return FramePicture(shot);
}

// How far a pixel is from the ground toward the font's white, by its green, in which the buttons'
// blue and the title bar's red both lie far from white.
double Ink(SPRgb pixel, SPRgb ground)
{
    return std::max(0.0, static_cast<double>(pixel.g - ground.g) / (255 - ground.g));
}

// The ink of one row of pixels across the label's box, whose left end shows the ground.
double RowInk(const FramePicture& picture, const SPMenuScreen& screen, const SPMenuLabel& label, int y)
{
    const int left = static_cast<int>(std::lround((label.x - 6) * screen.ScaleX()));
    const int right = static_cast<int>(std::lround(label.right * screen.ScaleX()));
    const SPRgb ground = picture.At(left, y);
    double ink = 0;
    for (int x = left; x < right; ++x)
        ink += Ink(picture.At(x, y), ground);
    return ink;
}

// The ink a pixel row gets from the layout's rows of the line, each by the part of the pixel it
// covers, with the line's top at `top`: the layout's line scaled down by area.
double ScaledInk(const std::vector<double>& layoutRows, const SPMenuScreen& screen, double top, int y)
{
    double ink = 0;
    for (std::size_t k = 0; k < layoutRows.size(); ++k) {
        const double from = std::max(y - 0.5, top + static_cast<double>(k) * screen.ScaleY());
        const double to = std::min(y + 0.5, top + static_cast<double>(k + 1) * screen.ScaleY());
        ink += layoutRows[k] * std::max(0.0, to - from);
    }
    return ink * screen.ScaleX();
}
}  // namespace

class MenuTextTest : public testing::TestWithParam<SPMenuScreen> {};

TEST_P(MenuTextTest, EachLabelShowsTheRowsOfItsLettersAsTheLayoutsLineScaledDown)
{
    const SPMenuScreen layoutScreen{1024, 768}, screen = GetParam();
    TempWorkingFolder folder;
    LinkDemoDataBut("");
    TempWorkingFolder::PutFile("Actions.cfg", TempWorkingFolder::FileText(BinFolder() + "/Actions.cfg"));
    const FramePicture layout = ShootMenu(layoutScreen, "layout.ppm"), smaller = ShootMenu(screen, "menu.ppm");
    ASSERT_EQ(layout.Width(), 1024);
    ASSERT_EQ(smaller.Width(), screen.width);
    ASSERT_EQ(smaller.Height(), screen.height);

    for (const SPMenuLabel& label : kMenuLabels) {
        // Texts lie half a pixel right of and below their layout place: the layout's row k is
        // the pixel row below the line's top plus k.
        std::vector<double> layoutRows;
        for (int k = 0; k < kLineRows; ++k)
            layoutRows.push_back(RowInk(layout, layoutScreen, label, label.y + 1 + k));
        const double most = *std::max_element(layoutRows.begin(), layoutRows.end());
        ASSERT_GT(most, 10) << label.text << " at 1024 x 768";

        const double top = label.y * screen.ScaleY() + 0.5;
        double worst = 0;
        int worstRow = 0;
        for (int y = static_cast<int>(std::ceil(top)); y < std::ceil(top + kLineRows * screen.ScaleY()); ++y) {
            const double off = std::abs(RowInk(smaller, screen, label, y) - ScaledInk(layoutRows, screen, top, y));
            if (off > worst) {
                worst = off;
                worstRow = y;
            }
        }
        EXPECT_LT(worst / (most * screen.ScaleX()), kRowTolerance) << label.text << ": pixel row " << worstRow
                                                                  << " is not the layout's line scaled down";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuTextTest, testing::Values(SPMenuScreen{800, 600}, SPMenuScreen{640, 480}),
                         [](const testing::TestParamInfo<SPMenuScreen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
