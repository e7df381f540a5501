// The options dialog's logic: the resolution list, its selection, Bloom and what OK writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "Core/Config.h"
#include "LauncherFixture.h"
#include "Launcher/OptionsDialog.h"

namespace {
class OptionsDialogTest : public LauncherFixture {
protected:
    OptionsDialogTest() { FillDisplayModes(modes); }

    CPConfig config{1};
    std::vector<SPDisplayMode> modes;
};

TEST_F(OptionsDialogTest, TheListShowsEachModeAndSelectsTheConfiguredOneOrNone)
{
    struct Case {
        int width, height, bits;
        std::optional<std::size_t> selected;
    };
    const Case cases[] = {
        {1280, 1024, 32, 1},
        {1600, 1200, 32, 2},
        {1280, 1024, 16, std::nullopt},  // the depth must match too
        {640, 480, 16, std::nullopt},    // the store's initial mode, which the display does not offer
        {-1024, 99999, 32, std::nullopt},
    };
    for (const Case& c : cases) {
        CPConfig::screenWidth = c.width;
        CPConfig::screenHeight = c.height;
        CPConfig::screenBPP = c.bits;
        CPOptionsDialog dialog(modes, ui);
        EXPECT_EQ(dialog.Items(), (std::vector<std::string>{"1024 x 768 x 32", "1280 x 1024 x 32", "1600 x 1200 x 32"}));
        EXPECT_EQ(dialog.Selected(), c.selected) << c.width << " x " << c.height << " x " << c.bits;
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A mode the list lacks is the player's until they pick another: OK alone must not put the
// first listed mode (or the desktop's) in its place.
TEST_F(OptionsDialogTest, OkKeepsTheConfiguredModeUnlessThePlayerPicksOne)
{
    struct Case {
        const char* what;
        std::optional<std::size_t> picked;
        const char* written[3];
    };
    const Case cases[] = {
        {"nothing picked", std::nullopt, {"screenWidth = 640\r\n", "screenHeight = 480\r\n", "screenBPP = 16\r\n"}},
        {"the first item picked", 0, {"screenWidth = 1024\r\n", "screenHeight = 768\r\n", "screenBPP = 32\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPConfig::screenWidth = 640;
        CPConfig::screenHeight = 480;
        CPConfig::screenBPP = 16;
        CPOptionsDialog dialog(modes, ui);
        if (c.picked)
            dialog.Select(*c.picked);
        ASSERT_EQ(dialog.Accept(), HR_OK);
        const std::string written = ConfigText();
        for (const char* line : c.written)
            EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
    }
}

TEST_F(OptionsDialogTest, OkStoresTheSelectedModeAndBloomAndWritesConfigAtOnce)
{
    CPOptionsDialog dialog(modes, ui);
    EXPECT_TRUE(dialog.Bloom()) << "the launcher's bloom starts at 1";
    dialog.Select(2);
    dialog.Select(3);  // past the list: ignored
    dialog.SetBloom(false);
    EXPECT_FALSE(std::filesystem::exists("config.cfg")) << "nothing is written before OK";
    ASSERT_EQ(dialog.Accept(), HR_OK);
    const std::string written = ConfigText();
    for (const char* line : {"screenWidth = 1600\r\n", "screenHeight = 1200\r\n", "screenBPP = 32\r\n", "bloom = 0\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

TEST_F(OptionsDialogTest, WithNoModeListedTheListIsEmptyAndOkKeepsTheResolution)
{
    modes.clear();
    CPOptionsDialog dialog(modes, ui);
    EXPECT_TRUE(ui.messages.empty()) << "an empty list is shown as it is, with no message";
    EXPECT_TRUE(dialog.Items().empty());
    EXPECT_FALSE(dialog.Selected());
    dialog.SetBloom(false);
    ASSERT_EQ(dialog.Accept(), HR_OK);
    EXPECT_EQ(CPConfig::screenWidth, 640);
    EXPECT_EQ(CPConfig::screenHeight, 480);
    EXPECT_EQ(CPConfig::screenBPP, 16);
    EXPECT_NE(ConfigText().find("bloom = 0\r\n"), std::string::npos);
}

TEST_F(OptionsDialogTest, AConfigThatCouldNotBeReadIsNotWrittenOverAndThePlayerIsTold)
{
    std::filesystem::create_directory("config.cfg");
    config.Load("config.cfg");
    CPOptionsDialog dialog(modes, ui);
    EXPECT_EQ(dialog.Accept(), HR_FAIL);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory("config.cfg"));
}
}  // namespace
