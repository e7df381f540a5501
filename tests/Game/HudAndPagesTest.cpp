// What the player sees of the display and the pages in the real game under the offscreen driver,
// with the demo's data. At the default 640 x 480: the save page opened over the level shows the
// menus' pointer and not the aiming cross, which comes back as the level is played on; the border
// arrow toward a check point behind the car and to its left keeps above the panels at the foot of
// the screen; the page that ends a game whose time ran out has its "New game" clear of the
// panel's frame. At 1024 x 768 in the dunes: the arrow keeps above the panels there as well, and
// from the level's north-west corner nothing of the level's own shows beyond its wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Missions without enemy sources or bonuses: nothing but the car moves on the screen.
const char* const kDemoWithoutEnemies = "20 1 0 0 walker,100 0 money_bonus,100\n30 2 0 0 walker,100 0 money_bonus,100\n"
                                        "40 3 0 0 scout,100 0 money_bonus,100\n";
const char* const kDunesWithoutEnemies = "20 1 0 0 bomber,100 0 money_bonus,100\n30 2 0 0 gunner,100 0 money_bonus,100\n"
                                         "40 3 0 0 heavy,100 0 money_bonus,100\n50 4 0 0 launcher,100 0 money_bonus,100\n";

// The crates' script keeps the check point 30 units from the car, behind it and to its left, where
// the arrow points to the foot of the screen left of its middle (over the mine's box, were the
// arrow to run along the screen's own border). The direction differs a little with the screen's
// size, as the arrow's place takes the world's direction as a screen point. In the game of the
// dunes the first level's markers go under the car, which wins it at once.
std::string PointBehindOnTheLeft(const char* dx, const char* dy, bool firstLevelWon)
{
    return CrateScript(std::string("local behind = ") + (firstLevelWon ? "false" : "true"),
                       "local x, y = GetPlayerPosition()\n"
                       "behind = behind or GetCheckPointsCount() == 4\n"
                       "if x ~= 0 and behind then ChangeCheckpointPosition(x + " + std::string(dx) + ", y + " + dy + ")\n"
                       "elseif x ~= 0 then ChangeCheckpointPosition(x, y) end");
}

// Frames of 20 ms at 640 x 480, the 1024 x 768 layout times 0.625: New game 320,185; the save
// page's Back 320,412; the high-score page's Back 320,400; Exit 320,297. The pointer is moved over
// the grass, then over the save page's panel below its last slot. The level's time, a thirtieth
// of the mission's, runs out about frame 300.
const char* const kAtTheDefaultSize =
    "10 click 320 185\n"
    "30 move 400 300\n"
    "40 shot aiming.ppm\n"
    "45 key P\n"
    "45 char 112\n"
    "55 move 200 376\n"
    "60 shot saving.ppm\n"
    "62 click 320 412\n"
    "75 move 400 300\n"
    "85 shot played.ppm\n"
    "120 shot arrow-a.ppm\n"
    "133 shot arrow-b.ppm\n"
    "340 shot lost.ppm\n"
    "345 click 320 400\n"
    "360 click 320 297\n";

// At 1024 x 768: New game, the first level's won page and a click on it, the shop's Back, then the
// dunes; the car is driven into the level's north-west corner and the pointer moved up and right,
// where the laser sight's beam runs over the sand. Escape leaves the level; the won level's score
// opens the high-score page first.
const char* const kInTheDunes =
    "10 click 512 296\n"
    "30 shot complete.ppm\n"
    "40 click 100 100\n"  // the won mission's page
    "80 click 762 604\n"
    "140 shot dunes-a.ppm\n"
    "153 shot dunes-b.ppm\n"
    "160 drive -62 62 300\n"
    "470 move 1000 100\n"
    "480 shot corner.ppm\n"
    "490 key Esc\n"
    "490 char 27\n"
    "505 click 512 640\n"
    "520 click 512 476\n";

constexpr const char* kShortLevelTime = "1.0\n1.0\n1.0\n0.03\n";

// The cursors share one yellow; the arrow's inside is another, near it.
constexpr SPRgb kPointerYellow{255, 208, 64}, kArrowInside{255, 208, 32};

// The aiming cross is four bars round the pointer with a gap in its middle; the menus' pointer is
// an arrow whose tip is the pointer, reaching down and right of it.
bool ShowsCross(const FramePicture& picture, int x, int y)
{
    return picture.Near(x - 8, y, kPointerYellow, 24) && picture.Near(x, y - 8, kPointerYellow, 24);
}
bool ShowsCrossBar(const FramePicture& picture, int x, int y)
{
    return picture.Near(x - 8, y, kPointerYellow, 24) || picture.Near(x, y - 8, kPointerYellow, 24);
}
bool ShowsMenuPointer(const FramePicture& picture, int x, int y) { return picture.Near(x + 4, y + 8, kPointerYellow, 24); }

// Pixels of the box of the arrow's yellow in one picture and not in the other, shot a blink apart:
// the arrow shows in one of them only, and what stands still counts for nothing.
int BlinkingArrow(const FramePicture& one, const FramePicture& other, SPBox box)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            count += one.Near(x, y, kArrowInside, 40) != other.Near(x, y, kArrowInside, 40) ? 1 : 0;
    return count;
}

// The arrow shows left of the middle, below it and above the panels at the foot, whose top edge
// (704 of the layout) lies at `panelsTop`, and nowhere from that edge down.
void ExpectArrowAboveTheFoot(const FramePicture& one, const FramePicture& other, int panelsTop)
{
    ASSERT_EQ(one.Width(), other.Width());
    const int width = one.Width(), height = one.Height();
    EXPECT_GT(BlinkingArrow(one, other, {0, height / 2, width / 2, panelsTop}), 40) << "the arrow, down and left";
    EXPECT_EQ(BlinkingArrow(one, other, {0, panelsTop, width, height}), 0) << "nothing of it over the panels";
}

// The panel's frame and its inside, and a button's rim, in the menus' sheet.
constexpr SPRgb kPanelFrame{80, 128, 192}, kButtonRim{144, 176, 224};

// Pixels of the panel's inside between its left frame and the button on the row, scanning right
// from the picture's left edge; -1 when either is not found.
int ClearBetweenFrameAndButton(const FramePicture& picture, int row)
{
    int x = 0;
    while (x < picture.Width() && !picture.Near(x, row, kPanelFrame, 16))
        ++x;
    while (x < picture.Width() && picture.Near(x, row, kPanelFrame, 16))
        ++x;
    const int frameEnd = x;
    while (x < picture.Width() && !picture.Near(x, row, kButtonRim, 16))
        ++x;
    return x < picture.Width() && frameEnd < picture.Width() ? x - frameEnd : -1;
}

// Seen from the dunes' north-west corner, with the car against both walls: the dark beyond the west
// wall, left of it and below the armour's panel, and beyond the north wall, below it and above the
// panels at the foot.
constexpr SPBox kBeyondTheWestWall{0, 64, 400, 470}, kBeyondTheNorthWall{0, 470, 1024, 700};

int LitPixels(const FramePicture& picture, SPBox box)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const SPRgb pixel = picture.At(x, y);
            count += pixel.r + pixel.g + pixel.b > 60 ? 1 : 0;
        }
    return count;
}
}  // namespace

TEST(HudAndPagesTest, AtTheDefaultSizeThePagesShowThePointerAndTheArrowKeepsOffThePanels)
{
    TempWorkingFolder folder;
    LinkDemoDataWith({{"Data/Levels/demo.mis", kDemoWithoutEnemies},
                      {"Data/Scripts/crate.lua", PointBehindOnTheLeft("-15.6", "25.7", false)},
                      {"Data/coeff.dat", kShortLevelTime}});
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;LCtrl\r\n");
    const std::string log = PlayToTheEnd(StartPlaying(kAtTheDefaultSize), std::chrono::seconds(240));
    const std::vector<std::string> flow = {"menu: key 112", "menu: button back", "menu: level_failed",
                                           "menu: button back", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;

    const FramePicture aiming("aiming.ppm"), saving("saving.ppm"), played("played.ppm");
    for (const FramePicture* picture : {&aiming, &saving, &played})
        ASSERT_EQ(picture->Width(), 640);
    EXPECT_TRUE(ShowsCross(aiming, 400, 300)) << "the aiming cross over the level";
    EXPECT_TRUE(ShowsMenuPointer(saving, 200, 376)) << "the menus' pointer over the save page";
    EXPECT_FALSE(ShowsCrossBar(saving, 200, 376)) << "and no cross round it";
    EXPECT_TRUE(ShowsCross(played, 400, 300)) << "the cross again as the level is played on";
    EXPECT_FALSE(ShowsMenuPointer(played, 400, 300)) << "without the menus' pointer";

    ExpectArrowAboveTheFoot(FramePicture("arrow-a.ppm"), FramePicture("arrow-b.ppm"), 440);

    const FramePicture lost("lost.ppm");
    ASSERT_EQ(lost.Width(), 640);
    EXPECT_GE(ClearBetweenFrameAndButton(lost, 400), 6) << "New game clear of the panel's frame";
}

TEST(HudAndPagesTest, InTheDunesTheArrowKeepsOffThePanelsAndNothingShowsBeyondTheWall)
{
    TempWorkingFolder folder;
    LinkDemoDataWith({{"Data/Levels/demo.mis", kDemoWithoutEnemies},
                      {"Data/Levels/dunes.mis", kDunesWithoutEnemies},
                      {"Data/Scripts/crate.lua", PointBehindOnTheLeft("-12.7", "27.2", true)}});
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;LCtrl\r\n");
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n");
    const std::string log = PlayToTheEnd(StartPlaying(kInTheDunes), std::chrono::seconds(240));
    const std::vector<std::string> flow = {"menu: level_won", "CHEECKPOINTS 4", "menu: key 27", "menu: button exit"};
    EXPECT_EQ(FirstMissingInOrder(log, flow), "") << log;

    const FramePicture complete("complete.ppm");
    ASSERT_EQ(complete.Width(), 1024);
    EXPECT_TRUE(ShowsMenuPointer(complete, 512, 296) && !ShowsCrossBar(complete, 512, 296))
        << "the menus' pointer, not the cross, over the won mission's page";

    ExpectArrowAboveTheFoot(FramePicture("dunes-a.ppm"), FramePicture("dunes-b.ppm"), 704);

    const FramePicture corner("corner.ppm");
    ASSERT_EQ(corner.Width(), 1024);
    for (const SPBox& beyond : {kBeyondTheWestWall, kBeyondTheNorthWall})
        EXPECT_LT(LitPixels(corner, beyond), 20) << "only the dark beyond the wall, from " << beyond.left << "," << beyond.top;
}
