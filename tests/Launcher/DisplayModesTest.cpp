// The display modes the options dialog offers, as the graphics layer lists them.
#include <gtest/gtest.h>

#include "LauncherFixture.h"
#include "Launcher/DisplayModes.h"

namespace {
using Platform::GfxFormat;
using Platform::GfxCall;

// Gives the recording graphics backend a list of modes and compares what FillDisplayModes leaves
// in the caller's vector: sizes of at least 1024 x 768, one row per size, with height before
// width. Both tests pass a vector that already holds a row, so they also prove that old rows go,
// even when the graphics system cannot be created.
TEST_F(LauncherFixture, DisplayModesAreTheLargeFullScreenSizesEachOnceIn32Bits)
{
    struct Case {
        const char* what;
        std::vector<Platform::GfxDisplayMode> offered;
        std::optional<std::vector<GfxFormat>> fullScreenFormats;
        std::vector<SPDisplayMode> listed;  // height, width, bits
    };
    // In the first case 1280 x 720 fails on its height alone, and the two refresh rates of 1024 x
    // 768 and of 1280 x 1024 fold into one row each.
    const Case cases[] = {
        {"small sizes and repeated refresh rates drop out",
         {Mode(800, 600), Mode(1024, 768, 60), Mode(1024, 768, 75), Mode(1280, 720), Mode(1152, 864),
          Mode(1280, 1024, 60), Mode(1280, 1024, 85)},
         std::nullopt,
         {{768, 1024, 32}, {864, 1152, 32}, {1024, 1280, 32}}},
        {"nothing of at least 1024 x 768", {Mode(640, 480), Mode(800, 600), Mode(1024, 600)}, std::nullopt, {}},
        {"no 32-bit format full screen: the modes of A8R8G8B8",
         {Mode(1024, 768, 60, GfxFormat::A8R8G8B8), Mode(1280, 1024, 60, GfxFormat::X8R8G8B8)},
         std::vector<GfxFormat>{},
         {{768, 1024, 32}}},
    };
    for (const Case& c : cases) {
        gfx->SetDisplayModes(c.offered);
        gfx->RestrictFullScreenFormats(c.fullScreenFormats);
        std::vector<SPDisplayMode> modes{{1, 2, 3}};
        FillDisplayModes(modes);
        EXPECT_EQ(modes, c.listed) << c.what;
    }
}

TEST_F(LauncherFixture, WithoutGraphicsNoDisplayModeIsListed)
{
    gfx->Fail(GfxCall::CreateSystem, HR_FAIL);
    std::vector<SPDisplayMode> modes{{768, 1024, 32}};
    FillDisplayModes(modes);
    EXPECT_TRUE(modes.empty());
}
}  // namespace
