// The demo's shop played in the real game under the offscreen driver, with the demo's own scripts:
// from the main menu the shop opens with the purse of a new game, the heavy machine gun is sold
// for its price, the rocket launcher bought for its price into the freed slot, and Back fits the
// car with it. The shop script's log lines tell the money after each step and the car in play.
#include <gtest/gtest.h>

#include <string>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Frames of 20 ms; clicks at the centres of the rows and buttons on the 1024 x 768 screen. On
// offer at first: the rocket launcher, the plasma gun and the gauss gun; once the heavy machine
// gun is sold it heads the list and the rocket launcher is second.
const char* const kPlayback =
    "10 click 512 536\n"   // Shop
    "20 shot shop.ppm\n"
    "20 click 712 242\n"   // the car's second slot: the heavy machine gun
    "30 click 512 604\n"   // Sell
    "40 click 332 242\n"   // the second offer: the rocket launcher
    "50 click 262 604\n"   // Buy
    "60 click 762 604\n"   // Back
    "70 click 512 476\n";  // Exit

const char* const kLogged[] = {
    "shop: open, money 12000",
    "shop: sold hmgun for 2500, money 14500",
    "shop: bought rlauncher for 3000, money 11500",
    "shop: car mgun,rlauncher,shotgun,laser,,bamper1,engine1,armor1,,0,mine",
};

constexpr SPRgb kBlack{0, 0, 0};
}  // namespace

TEST(ShopTest, AWeaponSoldAndOneBoughtMoveTheMoneyByTheirPricesAndFitTheCar)
{
    TempWorkingFolder folder;
    const pid_t game = StartDemoGamePlaying("fire;Fire;Space\r\n", kPlayback);
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitForExit(game, std::chrono::seconds(120)), 0) << "a clean end, with no leak the sanitizers saw";

    const std::string log = TempWorkingFolder::FileText("game.log");
    const std::string missing = FirstMissingInOrder(log, kLogged);
    ASSERT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    const FramePicture shop("shop.ppm");
    ASSERT_EQ(shop.Width(), 1024);
    EXPECT_FALSE(shop.Near(300, 242, kBlack, 8)) << "the offers";
    EXPECT_FALSE(shop.Near(700, 242, kBlack, 8)) << "the car's slots";
    EXPECT_TRUE(shop.Near(60, 400, kBlack, 8)) << "left of the panel";
}
