// The demo's shop played in the real game under the offscreen driver, with the demo's own scripts,
// on a screen larger than the interface's 1024 x 768 layout: from the main menu the shop opens
// with the purse of a new game, the heavy machine gun is sold for its price, the rocket launcher
// bought for its price into the freed slot, and Back fits the car with it. The shop script's log
// lines tell the money after each step and the car in play; the pictures show the marker beside
// each chosen row. With all three guns sold all nine weapons are on offer, each on a row of its
// own, the last one bought; the page takes the screen only once its rows are written. After a
// level the main menu's shop still offers the mission's weapons, and says why a Buy with every
// slot full bought nothing.
#include <gtest/gtest.h>

#include <string>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Frames of 20 ms on a 1280 x 1024 screen, where the layout's 1024 x 768 is scaled by 1.25 across
// and 4/3 down; clicks at the centres of the rows and buttons. On offer at first: the rocket
// launcher, the plasma gun and the gauss gun; once the heavy machine gun is sold it heads the
// list and the rocket launcher is second.
const char* const kPlayback =
    "10 click 640 795\n"   // Shop
    "20 shot shop.ppm\n"
    "20 click 890 323\n"   // the car's second slot: the heavy machine gun
    "25 shot fitted.ppm\n"
    "30 click 640 805\n"   // Sell
    "40 click 415 323\n"   // the second offer: the rocket launcher
    "45 shot offer.ppm\n"
    "50 click 328 805\n"   // Buy
    "60 click 953 805\n"   // Back
    "70 click 640 635\n";  // Exit

const char* const kLogged[] = {
    "shop: open, money 12000",
    "shop: sold hmgun for 2500, money 14500",
    "shop: bought rlauncher for 3000, money 11500",
    "shop: car mgun,rlauncher,shotgun,laser,,bamper1,engine1,armor1,,0,mine",
};

constexpr SPRgb kBlack{0, 0, 0};
constexpr SPRgb kMarker{255, 208, 32};  // the yellow of the marker's wedge
constexpr int kWidth = 1280, kHeight = 1024;

// The pixels of the marker's colour in its place beside a row (its left edge in the layout, 24
// layout units wide) and in the place where the layout's own numbers, taken for pixels, would put it.
struct MarkerPlaces {
    int onTheRow, unscaled;
};

MarkerPlaces CountMarker(const FramePicture& picture, SPRgb marker, int layoutLeft, int layoutTop)
{
    const int left = layoutLeft * kWidth / 1024, top = layoutTop * kHeight / 768, width = 24 * kWidth / 1024;
    return {picture.CountNear(left, top + 4, left + width, top + 44, marker, 24),
            picture.CountNear(layoutLeft, layoutTop + 4, layoutLeft + 24, layoutTop + 44, marker, 24)};
}
}  // namespace

TEST(ShopTest, AWeaponSoldAndOneBoughtMoveTheMoneyByTheirPricesAndFitTheCar)
{
    TempWorkingFolder folder;
    LinkDemoDataBut("");
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1280\r\nscreenHeight = 1024\r\nscreenBPP = 32\r\n");
    const std::string log = PlayToTheEnd(StartPlaying(kPlayback), std::chrono::seconds(120));
    const std::string missing = FirstMissingInOrder(log, kLogged);
    ASSERT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    const FramePicture shop("shop.ppm");
    ASSERT_EQ(shop.Width(), kWidth);
    ASSERT_EQ(shop.Height(), kHeight);
    EXPECT_FALSE(shop.Near(375, 323, kBlack, 8)) << "the offers";
    EXPECT_FALSE(shop.Near(875, 323, kBlack, 8)) << "the car's slots";
    EXPECT_TRUE(shop.Near(75, 533, kBlack, 8)) << "left of the panel";
    EXPECT_EQ(CountMarker(shop, kMarker, 124, 180).onTheRow, 0) << "no marker before a row is chosen";

    // The marker's left edge is 28 layout units left of its list, at the chosen row's top; bright,
    // it is plain to see.
    const struct {
        const char* shot;
        int layoutLeft, layoutTop;
    } chosen[] = {{"fitted.ppm", 524, 216}, {"offer.ppm", 124, 216}};
    for (const auto& [shot, layoutLeft, layoutTop] : chosen) {
        const MarkerPlaces marker = CountMarker(FramePicture(shot), kMarker, layoutLeft, layoutTop);
        EXPECT_GT(marker.onTheRow, 100) << shot << ": the marker beside its row";
        EXPECT_EQ(marker.unscaled, 0) << shot << ": nothing where unscaled layout units would put it";
    }
}

namespace {
// Frames of 20 ms on the 1024 x 768 screen. The shop's rows are 36 apart from 180, 32 high; the
// car's slots are sold from the first, each in turn, and the ninth offer is bought.
const char* const kSellAllPlayback =
    "10 click 512 596\n"  // Shop, released on frame 12
    "13 shot open13.ppm\n14 shot open14.ppm\n15 shot open15.ppm\n16 shot open16.ppm\n17 shot open17.ppm\n"
    "30 click 712 196\n40 click 512 604\n"   // the first slot, Sell
    "50 click 712 232\n60 click 512 604\n"   // the second
    "70 click 712 268\n80 click 512 604\n"   // the third
    "85 shot nine.ppm\n"
    "90 click 332 484\n100 click 262 604\n"  // the ninth offer, Buy
    "110 click 762 604\n"                       // Back
    "120 click 512 476\n";                      // Exit

const char* const kSoldAll[] = {
    "shop: sold mgun for 0, money 12000",
    "shop: sold hmgun for 2500, money 14500",
    "shop: sold shotgun for 1500, money 16000",
    "shop: bought firethrower for 3500, money 12500",
    "shop: car firethrower,,,laser,,bamper1,engine1,armor1,,0,mine",
};

constexpr SPRgb kLetter{255, 255, 255};
// Under the chosen weapon's price: why the last Buy bought nothing.
constexpr SPBox kRefusal{552, 340, 900, 392};

// The letters' pixels on an offer's row.
int OfferText(const FramePicture& picture, int row)
{
    const int top = 180 + 36 * (row - 1);
    return picture.CountNear(152, top, 512, top + 32, kLetter, 40);
}
}  // namespace

TEST(ShopTest, AllNineOffersAreInReachOnceTheGunsAreSoldAndThePageShowsOnlyWhenWritten)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying("fire;Fire;Space\r\n", kSellAllPlayback), std::chrono::seconds(120));
    const std::string missing = FirstMissingInOrder(log, kSoldAll);
    ASSERT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;

    // Each frame from the click on shows the main menu or the whole shop: the six weapons the car
    // lacks, with their names and prices, and the money in the title bar.
    int shopFrames = 0;
    for (const char* shot : {"open13.ppm", "open14.ppm", "open15.ppm", "open16.ppm", "open17.ppm"}) {
        const FramePicture frame(shot);
        ASSERT_EQ(frame.Width(), 1024) << shot;
        if (frame.Near(130, 400, kBlack, 8))
            continue;  // beside the main menu's panel, within the shop's
        ++shopFrames;
        for (int row = 1; row <= 6; ++row)
            EXPECT_GT(OfferText(frame, row), 150) << shot << ": the offer on row " << row;
        EXPECT_EQ(OfferText(frame, 7), 0) << shot << ": no seventh offer yet";
        EXPECT_GT(frame.CountNear(662, 96, 900, 120, kLetter, 40), 150) << shot << ": the money";
    }
    EXPECT_GT(shopFrames, 0) << "the shop opened";
    const FramePicture nine("nine.ppm");
    for (int row = 1; row <= 9; ++row)
        EXPECT_GT(OfferText(nine, row), 150) << "the offer on row " << row << " with the guns sold";
}

namespace {
// Frames of 20 ms on the 1024 x 768 screen: a new game left at once with Escape, then the main
// menu's shop, where the first offer finds every slot full; the heavy machine gun is sold from the
// second slot and bought back, at the head of the offers.
const char* const kAfterALevelPlayback =
    "10 click 512 296\n"  // New game
    "40 key Esc\n"
    "40 char 27\n"
    "60 click 512 596\n"  // Shop
    "75 shot shop.ppm\n"
    "80 click 332 196\n"   // the first offer
    "90 click 262 604\n"   // Buy
    "95 shot full.ppm\n"
    "100 click 712 232\n"  // the second slot
    "105 shot chosen.ppm\n"
    "110 click 512 604\n"  // Sell
    "120 click 332 196\n"  // the first offer
    "130 click 262 604\n"  // Buy
    "140 click 762 604\n"  // Back
    "150 click 512 476\n"; // Exit

const char* const kBoughtBack[] = {
    "menu: button new_game",
    "menu: key 27",
    "shop: open, money 12000",
    "shop: cannot buy rlauncher, money 12000",
    "shop: sold hmgun for 2500, money 14500",
    "shop: bought hmgun for 2500, money 12000",
    "shop: car mgun,hmgun,shotgun,laser,,bamper1,engine1,armor1,,0,mine",
};
}  // namespace

// The main menu's shop after a level offers what it offered before: the six weapons the car
// lacks, and a weapon sold there is on offer again. Buying with every slot full says why nothing
// was bought, until the next click.
TEST(ShopTest, AfterALevelTheMainMenusShopStillOffersTheMissionsWeapons)
{
    TempWorkingFolder folder;
    const std::string log = PlayToTheEnd(StartDemoGamePlaying("fire;Fire;Space\r\n", kAfterALevelPlayback), std::chrono::seconds(120));
    const std::string missing = FirstMissingInOrder(log, kBoughtBack);
    EXPECT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    const FramePicture shop("shop.ppm");
    ASSERT_EQ(shop.Width(), 1024);
    for (int row = 1; row <= 6; ++row)
        EXPECT_GT(OfferText(shop, row), 150) << "the offer on row " << row;
    EXPECT_EQ(OfferText(shop, 7), 0) << "no seventh offer";
    const FramePicture full("full.ppm"), chosen("chosen.ppm");
    EXPECT_EQ(shop.CountNear(kRefusal.left, kRefusal.top, kRefusal.right, kRefusal.bottom, kLetter, 40), 0);
    EXPECT_GT(full.CountNear(kRefusal.left, kRefusal.top, kRefusal.right, kRefusal.bottom, kLetter, 40), 300)
        << "why nothing was bought";
    EXPECT_EQ(chosen.CountNear(kRefusal.left, kRefusal.top, kRefusal.right, kRefusal.bottom, kLetter, 40), 0)
        << "gone with the next click";
}
