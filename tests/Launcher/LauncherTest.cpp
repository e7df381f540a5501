// The launcher from start to end without a display: what the player does in the start and
// options dialogs, what is written to config.cfg and what the shell is asked to start.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Config.h"
#include "LauncherFixture.h"
#include "Launcher/Launcher.h"
#include "Launcher/LauncherSettings.h"

namespace {
using Platform::ShellRequest;

// Plays whole launcher runs: a test prepares the working folder, hands RunLauncher a script, and
// then compares config.cfg, the recorded shell requests and the messages with what it expects. The
// script runs inside the launcher's Run, when the scripted UI is shown the start dialog, and it
// must end that dialog through Play or Exit or the fixture reports a failure. Folder, shell
// recorder and messages last for a whole test, so tests that loop over cases reset what they check
// before each run.
const ShellRequest kGameStarted{"./game", {}, ""};

// A config.cfg of the game's with settings the launcher does not touch.
const char* const kGameConfig =
    "fullScreen = 1\r\nbloom = 0\r\nscreenBPP = 32\r\nmusicVolume = 0.25\r\nmouse = 1.5\r\nbitrate = 16\r\n"
    "channels = 2\r\nbboxes = 0\r\nsoundVolume = 0.75\r\nscreenWidth = 1280\r\nfrequency = 44100\r\n"
    "screenHeight = 1024\r\n";

class LauncherTest : public LauncherFixture {
protected:
    // Runs the launcher with the player doing `inStartDialog`, with the statistics page it ships
    // with unless another is given.
    void RunLauncher(std::function<void(CPStartDialog&)> inStartDialog, const std::string& statisticsPage = kStatisticsPageUrl)
    {
        // Set before Run, because the UI calls the script from within it and silently skips an
        // empty one.
        ui.inStartDialog = std::move(inStartDialog);
        CPLauncher launcher(ui, statisticsPage);
        launcher.Run();
    }
    static bool Holds(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }
};

TEST_F(LauncherTest, PlayWritesTheChosenScreenModeAndStartsTheGameWithNoArguments)
{
    struct Case {
        bool fullScreen;
        const char* line;
    };
    for (const Case& c : {Case{true, "fullScreen = 1\r\n"}, Case{false, "fullScreen = 0\r\n"}}) {
        PutGame();
        // Without this the second pass would read the bloom line the first one wrote, and the
        // default would go untested.
        std::filesystem::remove("config.cfg");
        // Assigning in place drops the old requests while the recorder keeps the address that
        // useShell was given.
        shell = {};
        RunLauncher([&](CPStartDialog& dialog) { dialog.Play(c.fullScreen); });
        const std::string written = ConfigText();
        EXPECT_TRUE(Holds(written, c.line)) << written;
        EXPECT_TRUE(Holds(written, "bloom = 1\r\n")) << "the launcher's default, with no bloom line read";
        EXPECT_TRUE(Holds(written, "screenWidth = 640\r\n"));
        EXPECT_EQ(shell.Requests(), std::vector<ShellRequest>{kGameStarted});
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LauncherTest, TheGamesOtherSettingsPassThroughUnchanged)
{
    PutGame();
    TempWorkingFolder::PutFile("config.cfg", kGameConfig);
    RunLauncher([](CPStartDialog& dialog) { dialog.Play(true); });
    // The whole text is compared, so order and line ends count too. Play(true) matches the file's
    // fullScreen = 1, which leaves no line to change.
    EXPECT_EQ(ConfigText(), kGameConfig);
}

TEST_F(LauncherTest, OkWritesConfigAtOnceAndCancelDropsTheChoice)
{
    PutGame();
    TempWorkingFolder::PutFile("config.cfg", kGameConfig);
    RunLauncher([&](CPStartDialog& dialog) {
        CPOptionsDialog cancelled = dialog.OpenOptions();
        // The fixture's 800 x 600 is too small to be listed, so the rows are 1024, 1280 and 1600
        // wide and the configured 1280 x 1024 is row 1.
        EXPECT_EQ(cancelled.Selected(), 1u);
        cancelled.Select(0);
        cancelled.SetBloom(true);
        EXPECT_EQ(ConfigText(), kGameConfig) << "Cancel writes nothing";

        CPOptionsDialog accepted = dialog.OpenOptions();
        EXPECT_EQ(accepted.Selected(), 1u) << "a new dialog starts from the store, not from the cancelled one";
        EXPECT_FALSE(accepted.Bloom());
        accepted.Select(2);
        ASSERT_EQ(accepted.Accept(), HR_OK);
        const std::string written = ConfigText();
        EXPECT_TRUE(Holds(written, "screenWidth = 1600\r\n") && Holds(written, "screenHeight = 1200\r\n")) << written;
        // Still the value from the file: only the Play(false) below turns it to 0.
        EXPECT_TRUE(Holds(written, "fullScreen = 1\r\n")) << "OK writes the current full-screen value";
        dialog.Play(false);
    });
    const std::string written = ConfigText();
    EXPECT_TRUE(Holds(written, "screenWidth = 1600\r\n") && Holds(written, "fullScreen = 0\r\n")) << written;
}

// A display that offers only its own mode: OK without a choice, then play in a window, must not
// give the game a window of the desktop's size.
TEST_F(LauncherTest, OkWithoutAChoiceThenPlayingInAWindowKeepsTheConfiguredMode)
{
    PutGame();
    // The configured 1024 x 768 is missing here, so it gets a row of its own at the top, selected,
    // and OK writes that one back.
    gfx->SetDisplayModes({Mode(1280, 1024)});
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n");
    RunLauncher([&](CPStartDialog& dialog) {
        CPOptionsDialog options = dialog.OpenOptions();
        ASSERT_EQ(options.Accept(), HR_OK);
        dialog.Play(false);
    });
    const std::string written = ConfigText();
    for (const char* line : {"screenWidth = 1024\r\n", "screenHeight = 768\r\n", "fullScreen = 0\r\n"})
        EXPECT_TRUE(Holds(written, line)) << line << " in\n" << written;
}

TEST_F(LauncherTest, LeavingWithoutPlayingOpensTheStatisticsPageWhenOneIsSetAndWritesNothing)
{
    struct Case {
        const char* page;
        std::vector<ShellRequest> opened;
    };
    const Case cases[] = {
        {"", {}},  // as it ships: no address yet
        {"https://stats.example.org/kestrava", {{"https://stats.example.org/kestrava", {}, ""}}},
    };
    EXPECT_STREQ(kStatisticsPageUrl, "") << "no made-up address ships";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        PutGame();
        TempWorkingFolder::PutFile("config.cfg", kGameConfig);
        shell = {};
        RunLauncher(
            [](CPStartDialog& dialog) {
                // A row is picked but Accept is never called, so Exit must leave the file as it
                // was.
                CPOptionsDialog options = dialog.OpenOptions();
                options.Select(0);
                dialog.Exit();
            },
            c.page);
        EXPECT_EQ(ConfigText(), kGameConfig);
        EXPECT_EQ(shell.Requests(), c.opened);
    }
}

TEST_F(LauncherTest, WithoutAGameProgramPlayTellsThePlayerAndTheDialogStays)
{
    // The missing file has to come first, since the game put in for the second pass stays in the
    // folder. Mode 0644 then gives a file without the execute bit, which must be refused in the
    // same way.
    for (const bool present : {false, true}) {
        if (present)
            PutGame(0644);
        TempWorkingFolder::PutFile("config.cfg", kGameConfig);
        shell = {};
        ui.messages.clear();
        RunLauncher([](CPStartDialog& dialog) {
            dialog.Play(false);
            EXPECT_FALSE(dialog.Ended());
            // The refused Play leaves the dialog open, so the script has to end it itself.
            dialog.Exit();
        });
        EXPECT_EQ(ui.messages.size(), 1u) << (present ? "a game file that is no program" : "no game file");
        // The file still says fullScreen = 1 although Play(false) was asked for: a refused Play
        // saves nothing.
        EXPECT_EQ(ConfigText(), kGameConfig);
        EXPECT_TRUE(shell.Requests().empty()) << "nothing started, and no statistics page set";
    }
}

TEST_F(LauncherTest, AConfigThatCouldNotBeReadIsKeptAndThePlayerIsTold)
{
    PutGame();
    // A folder under the file's name can be neither read as a config nor written over, which
    // forces the failure.
    std::filesystem::create_directory("config.cfg");
    RunLauncher([](CPStartDialog& dialog) { dialog.Play(true); });
    EXPECT_TRUE(std::filesystem::is_directory("config.cfg"));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(shell.Requests(), std::vector<ShellRequest>{kGameStarted}) << "the game starts with what it has";
}

TEST_F(LauncherTest, TheSplashPageIsOurLocalPageAsAFileAddress)
{
    EXPECT_EQ(SplashAddress(), "") << "no page";
    // The space and the percent sign both need escaping in an address: they become %20 and %25.
    const std::filesystem::path odd = folder.Folder() / "Games 100%";
    std::filesystem::create_directory(odd);
    std::filesystem::current_path(odd);
    TempWorkingFolder::PutFile(kLocalSplashPage, "<html></html>");
    // The address holds the path with symbolic links resolved, so the expected one is built from
    // the canonical folder in case the temporary folder is reached through a link.
    const std::string physical = std::filesystem::canonical(folder.Folder()).string();
    EXPECT_EQ(SplashAddress(), "file://" + physical + "/Games%20100%25/Data/Launcher/splash.html");
}
}  // namespace
