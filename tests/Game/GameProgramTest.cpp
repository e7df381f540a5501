// Runs the real game program under SDL's offscreen driver and ends it the way a desktop would.
#include <gtest/gtest.h>

#include "GameProcess.h"
#include "Support/XvfbServer.h"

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
    if (!XvfbServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed";
    const XvfbServer server("800x600x24");
    ASSERT_TRUE(server.Up()) << "Xvfb did not come up";
    const pid_t game = StartGame(server.Display());
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitUntilCatching(game, SIGTERM, std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended before it was asked to";
    kill(game, SIGTERM);
    EXPECT_EQ(WaitForExit(game, std::chrono::seconds(20)), 0);
}
