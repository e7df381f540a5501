// The demo's pages at the layout's own size, 1024 x 768, in the real game: windows drawn at their
// pieces' size or larger show each texel whole, as sharp as the sheet has it. The shop's slots and
// the settings page's small buttons are looked at along their frames, where a texel blended with
// its neighbour shows a colour of neither: a piece cut larger than the page draws it, filtered,
// or a texel on its pixel that rounding takes for one drawn smaller.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// A window of a piece with a frame, its pixels on the 1024 x 768 screen, and how far in from each
// side its frame reaches, with the first pixels of the inside.
struct SPFramedWindow {
    SPBox box;
    int bandX, bandY;
    SPRgb border, inside;
};

constexpr SPRgb kSlotBorder{128, 128, 128}, kSlotInside{64, 64, 64};
constexpr SPRgb kSmallButtonBorder{0x90, 0xB0, 0xE0}, kSmallButtonInside{0x30, 0x48, 0x70};

// The shop's six offers and three fitted weapons of the demo's first mission, 32 pixels high and
// 36 apart; the slot's grey bars are a little over 11 pixels wide.
std::vector<SPFramedWindow> ShopSlots()
{
    std::vector<SPFramedWindow> slots;
    for (int row = 0; row < 6; ++row)
        slots.push_back({{152, 180 + 36 * row, 512, 212 + 36 * row}, 12, 3, kSlotBorder, kSlotInside});
    for (int row = 0; row < 3; ++row)
        slots.push_back({{552, 180 + 36 * row, 872, 212 + 36 * row}, 12, 3, kSlotBorder, kSlotInside});
    return slots;
}

// The volume buttons, 60 x 40, their frames two and a half pixels wide.
std::vector<SPFramedWindow> SmallButtons()
{
    std::vector<SPFramedWindow> buttons;
    for (const int left : {152, 432, 532, 812})
        buttons.push_back({{left, 128, left + 60, 168}, 4, 4, kSmallButtonBorder, kSmallButtonInside});
    return buttons;
}

// The pixels of the window's frame band that are neither its border's colour nor its inside's.
int BlendedInFrame(const FramePicture& picture, const SPFramedWindow& window)
{
    const SPBox& box = window.box;
    int blended = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const bool inBand = x < box.left + window.bandX || x >= box.right - window.bandX ||
                                y < box.top + window.bandY || y >= box.bottom - window.bandY;
            if (inBand && !picture.Near(x, y, window.border, 3) && !picture.Near(x, y, window.inside, 3))
                ++blended;
        }
    }
    return blended;
}

// Options, its page, Back; Shop, its page, Back; Exit.
const char* const kPagesPlayback =
    "10 click 512 416\n"
    "20 shot options.ppm\n"
    "20 click 512 644\n"
    "30 click 512 596\n"
    "45 shot shop.ppm\n"
    "45 click 762 604\n"
    "55 click 512 476\n";
}  // namespace

TEST(LayoutSizeTest, TheShopsSlotsAndTheSmallButtonsShowOnlyTheColoursOfTheirPieces)
{
    TempWorkingFolder folder;
    PlayToTheEnd(StartDemoGamePlaying("fire;Fire;Space\r\n", kPagesPlayback), std::chrono::seconds(120));
    const std::pair<const char*, std::vector<SPFramedWindow>> pages[] = {{"shop.ppm", ShopSlots()},
                                                                         {"options.ppm", SmallButtons()}};
    for (const auto& [shot, windows] : pages) {
        const FramePicture picture(shot);
        ASSERT_EQ(picture.Width(), 1024) << shot;
        for (const SPFramedWindow& window : windows) {
            const std::string where = std::string(shot) + ": the window at " + std::to_string(window.box.left) + "," +
                                      std::to_string(window.box.top);
            EXPECT_TRUE(picture.Near(window.box.left, window.box.top, window.border, 3)) << where;
            EXPECT_EQ(BlendedInFrame(picture, window), 0) << where << ", its frame";
        }
    }
}
