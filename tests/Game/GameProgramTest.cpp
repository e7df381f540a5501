// Runs the real game program under SDL's offscreen driver and ends it the way a desktop would.
#include <gtest/gtest.h>

#include "GameProcess.h"

using namespace GameProcess;


TEST(GameProgramTest, RunsItsLoopAndEndsCleanlyOnSigtermAndSigint)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const pid_t game = StartGame();
        ASSERT_GT(game, 0);
        ASSERT_TRUE(WaitUntilCatching(game, signal, std::chrono::seconds(60)));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int status = 0;
        ASSERT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended before it was asked to";
        kill(game, signal);
        EXPECT_EQ(WaitForExit(game, std::chrono::seconds(20)), 0) << "signal " << signal;
    }
}

TEST(GameProgramTest, RunsOnARealXDisplay)
{
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    const int number = 90 + getpid() % 100;
    const std::string display = ":" + std::to_string(number);
    const pid_t server = Spawn(xvfb, {display, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {}, {});
    ASSERT_GT(server, 0);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int tries = 0; tries < 500 && access(socket.c_str(), F_OK) != 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(access(socket.c_str(), F_OK), 0) << "Xvfb did not come up";
    const pid_t game = StartGame(display);
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitUntilCatching(game, SIGTERM, std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended before it was asked to";
    kill(game, SIGTERM);
    EXPECT_EQ(WaitForExit(game, std::chrono::seconds(20)), 0);
    kill(server, SIGTERM);
    WaitForExit(server, std::chrono::seconds(10));
}
