// Runs the real game program under SDL's offscreen driver and ends it the way a desktop would.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace {
std::string BinFolder()
{
    const char* bin = std::getenv("KESTRAVA_BIN");
    return bin ? bin : "bin";
}

// Starts the game in its folder with the opener of web pages out of reach.
pid_t StartGame()
{
    const std::string folder = BinFolder();
    const std::string program = folder + "/game";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string path = "PATH=/nonexistent";
    std::string driver = "SDL_VIDEODRIVER=offscreen";
    std::string audio = "SDL_AUDIODRIVER=dummy";
    std::string asan = "ASAN_OPTIONS=detect_leaks=1";
    char* env[] = {path.data(), driver.data(), audio.data(), asan.data(), nullptr};
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = -1;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, env);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// The exit status, or -1 when the program did not end in time (it is then killed).
int WaitForExit(pid_t child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}
}  // namespace

TEST(GameProgramTest, RunsItsLoopAndEndsCleanlyOnSigtermAndSigint)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const pid_t game = StartGame();
        ASSERT_GT(game, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        int status = 0;
        ASSERT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended before it was asked to";
        kill(game, signal);
        EXPECT_EQ(WaitForExit(game, std::chrono::seconds(20)), 0) << "signal " << signal;
    }
}
