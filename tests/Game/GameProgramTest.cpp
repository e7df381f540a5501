// Runs the real game program under SDL's offscreen driver and ends it the way a desktop would.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {
std::string BinFolder()
{
    const char* bin = std::getenv("KESTRAVA_BIN");
    return bin ? bin : "bin";
}

pid_t Spawn(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
            const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// Starts the game in its folder with the opener of web pages out of reach.
pid_t StartGame(const std::string& display = {})
{
    std::vector<std::string> env{"PATH=/nonexistent", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=1"};
    // Leaks of the system libraries that SDL loads are not the game's.
    env.push_back("LSAN_OPTIONS=suppressions=" KESTRAVA_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
    env.push_back(display.empty() ? "SDL_VIDEODRIVER=offscreen" : "DISPLAY=" + display);
    return Spawn(BinFolder() + "/game", {}, env, BinFolder());
}

// Waits until the process catches the signal (SDL has installed its handlers), so the signal
// tests the game's own shutdown rather than the default action.
bool WaitUntilCatching(pid_t child, int signal, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) != 0)
                continue;
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            if (caught & (1ull << (signal - 1)))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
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
