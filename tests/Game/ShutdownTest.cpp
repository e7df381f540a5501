// The real game's way down, in a working folder of its own: what it writes at exit on the whole
// way and on the early paths after a vital task failed to start, and that it opens no statistics
// page while none is set; and the statistics page opened when one is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "Game/Settings.h"
#include "Game/StatisticsPage.h"
#include "GameProcess.h"
#include "Platform/ScopedBackend.h"
#include "Platform/Shell/Recording/ShellRecorder.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// A hand-made Actions.cfg, which a rewrite gives back in the written format.
const char* const kHandMadeActions = "fire ; Fire ; Space\r\nmap;Map;undefined\r\n";
const char* const kWrittenActions = "fire;Fire;Space\r\nmap;Map;undefined\r\n";

struct ShutdownCase {
    const char* what;
    bool withActions;           // Actions.cfg is there to be read
    const char* videoDriver;    // a driver that does not exist leaves the renderer without a device
    bool endsByItself;          // a vital task failed to start, so the loop never runs
    const char* actionsAfter;   // Actions.cfg afterwards; null when there is none
};

const ShutdownCase kCases[] = {
    {"the whole way", true, "offscreen", false, kWrittenActions},
    {"the input task cannot start", false, "offscreen", true, nullptr},
    {"the renderer cannot start", true, "no-such-driver", true, kHandMadeActions},
};

// An opener of web pages that notes what it was asked to open.
void PutRecordingOpener()
{
    TempWorkingFolder::PutFile("opener/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > opened.txt\n");
    ::chmod("opener/xdg-open", 0755);
}

// Whether the file shows up within half a second: time enough for an opener the game started.
bool Appears(const std::string& path)
{
    for (int tries = 0; tries < 25 && !std::filesystem::exists(path); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::filesystem::exists(path);
}
}  // namespace

TEST(ShutdownTest, WritesTheSettingsAndOpensNoStatisticsPageOnEveryWayDown)
{
    for (const ShutdownCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TempWorkingFolder folder;
        std::filesystem::create_directory_symlink(std::filesystem::absolute(BinFolder()) / "Data", "Data");
        if (c.withActions)
            TempWorkingFolder::PutFile("Actions.cfg", kHandMadeActions);
        PutRecordingOpener();
        const std::string opener = "PATH=" + (folder.Folder() / "opener").string();
        Process game = StartGameIn(folder.Folder().string(), {std::string("SDL_VIDEODRIVER=") + c.videoDriver, opener});
        ASSERT_TRUE(game.Started());
        if (!c.endsByItself) {
            ASSERT_TRUE(WaitUntilCatching(game, SIGTERM, std::chrono::seconds(60)));
            ASSERT_TRUE(game.Signal(SIGTERM));
        }
        EXPECT_EQ(game.WaitForExit(std::chrono::seconds(60)), 0);

        EXPECT_NE(TempWorkingFolder::FileText("config.cfg").find("screenWidth = "), std::string::npos)
            << "config.cfg is saved on every way down";
        if (c.actionsAfter) {
            EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"), c.actionsAfter);
        } else {
            EXPECT_FALSE(std::filesystem::exists("Actions.cfg")) << "bindings never read are never written";
        }
        EXPECT_FALSE(Appears("opened.txt")) << "no address is set, so no browser: " << TempWorkingFolder::FileText("opened.txt");
    }
}

TEST(ShutdownTest, TheStatisticsPageOpensInTheBrowserOnlyWhenAnAddressIsSet)
{
    EXPECT_STREQ(kStatisticsPageUrl, "") << "no made-up address ships";
    struct Case {
        const char* address;
        std::vector<Platform::ShellRequest> opened;
    };
    const Case cases[] = {
        {"", {}},
        {"https://stats.example.org/kestrava", {{"https://stats.example.org/kestrava", {}, ""}}},
    };
    for (const Case& c : cases) {
        Platform::ShellRecorder shell;
        Platform::ScopedBackend<Platform::Shell> useShell(&shell);
        OpenStatisticsPage(c.address);
        EXPECT_EQ(shell.Requests(), c.opened) << c.address;
    }
}
