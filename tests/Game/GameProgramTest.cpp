// Runs the real game program under SDL's offscreen driver and on an X desktop, ends it the way a
// desktop would, and plays it there with the X server's own mouse and keyboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "FramePicture.h"
#include "GameProcess.h"
#include "ScreenPicture.h"
#include "Support/RequiredTools.h"
#include "Support/TempWorkingFolder.h"
#include "Support/XDesktop.h"
#include "Support/XvfbServer.h"

using namespace GameProcess;

namespace {
// How the player asks the window manager to close the game's window.
enum class CloseBy { AltF4, Wmctrl };

struct WindowCloseCase {
    const char* what;
    const char* playback;   // timed input that brings the game where it is closed; null: the real devices
    const char* shownShot;  // the picture the playback writes once the game is there
    CloseBy closeBy;
};

const WindowCloseCase kWindowCloseCases[] = {
    {"in the menu, with the player's own mouse and keys", nullptr, nullptr, CloseBy::AltF4},
    {"in a level", "10 click 512 296\n60 shot level.ppm\n", "level.ppm", CloseBy::Wmctrl},  // New game
};

// Waits until the game has written the picture; false when it ends or works past the limit first.
bool AwaitShot(Process& game, const std::string& path, std::chrono::seconds limit)
{
    const ChildProcess::WorkLimit work(game.Id(), limit);
    while (!std::filesystem::exists(path)) {
        if (work.Passed() || !game.Running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void AskTheWindowManagerToClose(const std::string& display, CloseBy closeBy)
{
    if (closeBy == CloseBy::AltF4)
        EXPECT_EQ(XDesktop::RunTool(display, XDesktop::kXdotool, {"key", "alt+F4"}), 0);
    else
        EXPECT_EQ(XDesktop::RunTool(display, XDesktop::kWmctrl, {"-c", "Kestrava"}), 0);
}

// Whether the game's window is still on the display: the game keeps it until it ends.
bool GameWindowShown(const std::string& display)
{
    return XDesktop::RunTool(display, XDesktop::kXdotool, {"search", "--name", "^Kestrava$"}) == 0;
}

// Asks as a player would; the game's exit status, or -1 when no request ended it. The window
// manager's own close must end it at once. The Alt+F4 key is pressed again when the game still runs
// 15 s of work later, three times at most: on a loaded machine the key now and then reaches the
// game as plain key events instead of the window manager's binding.
int CloseThroughTheWindowManager(Process& game, const std::string& display, CloseBy closeBy)
{
    const int requests = closeBy == CloseBy::AltF4 ? 3 : 1;
    for (int request = 1; request <= requests; ++request) {
        AskTheWindowManagerToClose(display, closeBy);
        if (const int status = game.AwaitExit(std::chrono::seconds(15)); status != -1)
            return status;
        std::fprintf(stderr, "close request %d left the game running 15 s of its work later: %s\n", request,
                     GameWindowShown(display) ? "its window is still shown, no close message ended it"
                                              : "its window is gone, a close message arrived and it is still ending");
    }
    // Ended by SIGTERM instead, so that its log tells how far it got.
    game.Signal(SIGTERM);
    std::fprintf(stderr, "after SIGTERM the game ended with %d\n", game.WaitForExit(std::chrono::seconds(20)));
    return -1;
}

// The layout's point on the 1024 x 768 screen is not black.
bool ScreenLit(const FramePicture& screen, int x, int y)
{
    return screen.Width() == 1024 && !screen.Near(x, y, SPRgb{0, 0, 0}, 8);
}
// The main menu's panel, and nothing left of it where the settings page is wider.
bool MenuShown(const FramePicture& screen) { return ScreenLit(screen, 330, 300) && !ScreenLit(screen, 290, 400); }
bool SettingsShown(const FramePicture& screen) { return ScreenLit(screen, 290, 400); }

// Waits until the screen shows what is asked for; false when the game ends or works past the limit first.
template <class Shown>
bool AwaitScreen(Process& game, const XvfbServer& server, Shown shown, std::chrono::seconds limit)
{
    const ChildProcess::WorkLimit work(game.Id(), limit);
    while (!shown(ScreenPicture::Read(server.ScreenFile()))) {
        if (work.Passed() || !game.Running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Lets the game run on for a while of its own work: frames enough for what it was given to act.
void LetTheGameWork(Process& game, std::chrono::seconds work)
{
    const ChildProcess::WorkLimit limit(game.Id(), work);
    while (!limit.Passed() && game.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

int Xdotool(const XvfbServer& server, std::vector<std::string> args)
{
    return XDesktop::RunTool(server.Display(), XDesktop::kXdotool, std::move(args));
}
}  // namespace

TEST(GameProgramTest, RunsItsLoopAndEndsCleanlyOnSigtermAndSigint)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        Process game = StartGame();
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(WaitUntilCatching(game, signal, std::chrono::seconds(60)));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(game.Signal(signal)) << "the game ended before it was asked to";
        EXPECT_EQ(game.WaitForExit(std::chrono::seconds(20)), 0) << "signal " << signal;
    }
}

TEST(GameProgramTest, RunsOnARealXDisplay)
{
    SKIP_UNLESS_INSTALLED(XvfbServer::Installed(), "Xvfb");
    const XvfbServer server("800x600x24");
    ASSERT_TRUE(server.Up()) << "Xvfb did not come up";
    Process game = StartGame(server.Display());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitUntilCatching(game, SIGTERM, std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(game.Signal(SIGTERM)) << "the game ended before it was asked to";
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(20)), 0);
}

// The window manager's close request (Alt+F4, or another program's through it) ends the game as
// the menu's "Exit" does: the settings are written and the exit status is 0.
TEST(GameProgramTest, ClosingTheWindowThroughTheWindowManagerEndsTheGame)
{
    SKIP_UNLESS_INSTALLED(XvfbServer::Installed() && XDesktop::Installed(), "Xvfb, openbox, xdotool or wmctrl");
    for (const WindowCloseCase& c : kWindowCloseCases) {
        SCOPED_TRACE(c.what);
        const XvfbServer server("1280x1024x24");
        ASSERT_TRUE(server.Up()) << "Xvfb did not come up";
        const XDesktop::WindowManager windowManager(server.Display());
        ASSERT_TRUE(windowManager.Up()) << "openbox did not take the display";
        TempWorkingFolder folder;
        LinkDemoDataWith({});
        TempWorkingFolder::PutFile("Actions.cfg", "fire ; Fire ; Space\r\n");
        TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n"
                                                 "fullScreen = 0\r\n");
        std::vector<std::string> variables{"DISPLAY=" + server.Display(), "KESTRAVA_LOG=game.log"};
        if (c.playback) {
            TempWorkingFolder::PutFile("play.txt", c.playback);
            variables.push_back("KESTRAVA_PLAYBACK=play.txt");
        }
        Process game = StartGameIn(folder.Folder().string(), variables);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(XDesktop::AwaitActiveWindow(server.Display(), "Kestrava", std::chrono::seconds(120)))
            << "the game's window never got the focus; its exit status: " << game.WaitForExit(std::chrono::seconds(1));
        if (c.shownShot) {
            ASSERT_TRUE(AwaitShot(game, c.shownShot, std::chrono::seconds(120))) << TempWorkingFolder::FileText("game.log");
        }
        ASSERT_TRUE(game.Running()) << "the game ended before it was asked to";

        EXPECT_EQ(CloseThroughTheWindowManager(game, server.Display(), c.closeBy), 0)
            << TempWorkingFolder::FileText("game.log");
        EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"), "fire;Fire;Space\r\n") << "the bindings written at exit";
        EXPECT_EQ(ConfigValue(TempWorkingFolder::FileText("config.cfg"), "bloom"), "0") << "the whole store written at exit";
        if (c.shownShot) {
            const FramePicture level(c.shownShot);
            EXPECT_TRUE(level.Near(200, 600, SPRgb{82, 130, 36}, 24)) << "the level's ground was on the screen";
        }
    }
}

// Full screen, played with xdotool as a touchpad tap or a fast hand plays: a button's press and
// release, and a key's, reach the game within one of its frames, and still act. The game reads
// the mouse in relative mode, so its pointer goes by relative steps from where it starts, the
// screen's top left corner. Checked on the screen's picture, in the bindings the game writes at
// exit and in the menu script's log.
TEST(GameProgramTest, AClickAndAKeyTapQuickerThanAFrameAct)
{
    SKIP_UNLESS_INSTALLED(XvfbServer::Installed() && XDesktop::Installed(), "Xvfb, openbox, xdotool or wmctrl");
    TempWorkingFolder folder;
    const XvfbServer server("1024x768x24", folder.Folder().string());
    ASSERT_TRUE(server.Up()) << "Xvfb did not come up";
    const XDesktop::WindowManager windowManager(server.Display());
    ASSERT_TRUE(windowManager.Up()) << "openbox did not take the display";
    LinkDemoDataWith({});
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n"
                                             "fullScreen = 1\r\nmouse = 0\r\n");
    Process game = StartGameIn(folder.Folder().string(), {"DISPLAY=" + server.Display(), "KESTRAVA_LOG=game.log"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(XDesktop::AwaitActiveWindow(server.Display(), "Kestrava", std::chrono::seconds(120)))
        << "the game's window never got the focus; its exit status: " << game.WaitForExit(std::chrono::seconds(1));
    ASSERT_TRUE(AwaitScreen(game, server, MenuShown, std::chrono::seconds(120))) << "the main menu never showed";

    // "Options", at the button's middle; its page shows on the click's release.
    EXPECT_EQ(Xdotool(server, {"mousemove_relative", "512", "416"}), 0);
    EXPECT_EQ(Xdotool(server, {"click", "1"}), 0);
    EXPECT_TRUE(AwaitScreen(game, server, SettingsShown, std::chrono::seconds(20)))
        << "the settings page did not open on a quick click of \"Options\"";

    // The first action's row, then a key tapped with no pause between its press and release.
    EXPECT_EQ(Xdotool(server, {"mousemove_relative", "--", "-190", "-184"}), 0);
    EXPECT_EQ(Xdotool(server, {"click", "1"}), 0);
    LetTheGameWork(game, std::chrono::seconds(3));
    EXPECT_EQ(Xdotool(server, {"key", "--delay", "0", "k"}), 0);
    LetTheGameWork(game, std::chrono::seconds(3));

    ASSERT_TRUE(game.Running()) << "the game ended before it was asked to";
    EXPECT_EQ(XDesktop::RunTool(server.Display(), XDesktop::kWmctrl, {"-c", "Kestrava"}), 0);
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(30)), 0) << "a clean end on the window's close";
    const std::string log = TempWorkingFolder::FileText("game.log");
    const char* const answered[] = {"menu: button options", "menu: button key1", "menu: key_assign K"};
    const std::string missing = FirstMissingInOrder(log, answered);
    EXPECT_EQ(missing, "") << "no \"" << missing << "\" in its place in\n" << log;
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"), "fire;Fire;K\r\n") << "the tapped key bound";
}
