// The options dialog's logic: the resolution list, its selection, Bloom and what OK writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// A configured mode the display does not offer is a row of its own at the top, in the same form,
// so that the list shows the mode OK keeps; one it offers is selected in place.
TEST_F(OptionsDialogTest, TheListShowsEachModeAndSelectsTheConfiguredOneInPlaceOrAtTheTop)
{
    const std::vector<std::string> offered{"1024 x 768 x 32", "1280 x 1024 x 32", "1600 x 1200 x 32"};
    struct Case {
        int width, height, bits;
        const char* ownRow;  // the configured mode's row of its own, if any
        std::size_t selected;
    };
    const Case cases[] = {
        {1280, 1024, 32, nullptr, 1},
        {1600, 1200, 32, nullptr, 2},
        {1280, 1024, 16, "1280 x 1024 x 16", 0},  // the depth must match too
        {640, 480, 16, "640 x 480 x 16", 0},      // the store's initial mode, which the display does not offer
        {-1024, 99999, 32, "-1024 x 99999 x 32", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.bits));
        CPConfig::screenWidth = c.width;
        CPConfig::screenHeight = c.height;
        CPConfig::screenBPP = c.bits;
        CPOptionsDialog dialog(modes, ui);
        std::vector<std::string> rows = offered;
        if (c.ownRow)
            rows.insert(rows.begin(), c.ownRow);
        EXPECT_EQ(dialog.Items(), rows);
        EXPECT_EQ(dialog.Selected(), c.selected);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// The configured mode's own row is the player's until they pick another: OK must not put the
// first listed mode (or the desktop's) in its place.
TEST_F(OptionsDialogTest, OkKeepsTheConfiguredModeUnlessThePlayerPicksAnotherRow)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> picks;
        const char* written[3];
    };
    const Case cases[] = {
        {"nothing picked", {}, {"screenWidth = 640\r\n", "screenHeight = 480\r\n", "screenBPP = 16\r\n"}},
        {"another row, then the configured one again",
         {2, 0},
         {"screenWidth = 640\r\n", "screenHeight = 480\r\n", "screenBPP = 16\r\n"}},
        {"the first offered mode", {1}, {"screenWidth = 1024\r\n", "screenHeight = 768\r\n", "screenBPP = 32\r\n"}},
        {"the last offered mode", {3}, {"screenWidth = 1600\r\n", "screenHeight = 1200\r\n", "screenBPP = 32\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPConfig::screenWidth = 640;
        CPConfig::screenHeight = 480;
        CPConfig::screenBPP = 16;
        CPOptionsDialog dialog(modes, ui);
        for (const std::size_t row : c.picks)
            dialog.Select(row);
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
    dialog.Select(3);  // below the configured 640 x 480 x 16's own row
    dialog.Select(4);  // past the list: ignored
    dialog.SetBloom(false);
    EXPECT_FALSE(std::filesystem::exists("config.cfg")) << "nothing is written before OK";
    ASSERT_EQ(dialog.Accept(), HR_OK);
    const std::string written = ConfigText();
    for (const char* line : {"screenWidth = 1600\r\n", "screenHeight = 1200\r\n", "screenBPP = 32\r\n", "bloom = 0\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

TEST_F(OptionsDialogTest, WithNoModeListedTheListShowsTheConfiguredModeAndOkKeepsIt)
{
    modes.clear();
    CPOptionsDialog dialog(modes, ui);
    EXPECT_TRUE(ui.messages.empty()) << "a display with no mode to offer is no fault to tell";
    EXPECT_EQ(dialog.Items(), std::vector<std::string>{"640 x 480 x 16"});
    EXPECT_EQ(dialog.Selected(), 0u);
    dialog.Select(1);  // past the list: ignored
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
