// The games and servers a test starts: they end with the test program, however it ends, so that a
// crashed or timed-out suite leaves nothing running that holds its output or a core.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Support/ChildProcess.h"

namespace {
// Gone, or ended and waiting to be reaped by whoever inherited it.
bool Ended(pid_t id)
{
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    const std::size_t nameEnd = text.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] == 'Z';
}

// A test program that starts a sleeper and then dies at once, as a crash would, without its
// destructors; the sleeper's id, or -1.
pid_t SleeperOfADeadProgram()
{
    int ids[2];
    if (pipe(ids) != 0)
        return -1;
    const pid_t program = fork();
    if (program == 0) {
        close(ids[0]);
        ChildProcess::Process sleeper = ChildProcess::Spawn("/bin/sleep", {"30"}, {}, {});
        const pid_t id = sleeper.Id();
        [[maybe_unused]] const ssize_t written = write(ids[1], &id, sizeof(id));
        _Exit(0);
    }
    close(ids[1]);
    pid_t id = -1;
    if (program < 0 || read(ids[0], &id, sizeof(id)) != sizeof(id))
        id = -1;
    close(ids[0]);
    int status = 0;
    if (program > 0)
        waitpid(program, &status, 0);
    return id;
}
}  // namespace

TEST(ChildProcessTest, AChildEndsWithTheTestProgramThatStartedIt)
{
    const pid_t sleeper = SleeperOfADeadProgram();
    ASSERT_GT(sleeper, 0) << "the sleeper did not start";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!Ended(sleeper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ended = Ended(sleeper);
    if (!ended)
        kill(sleeper, SIGKILL);
    EXPECT_TRUE(ended) << "the sleeper outlived the program that started it";
}

TEST(ChildProcessTest, AProgramThatCannotRunIsNotStarted)
{
    const auto before = std::chrono::steady_clock::now();
    ChildProcess::Process missing = ChildProcess::Spawn("/nonexistent/program", {}, {}, {});
    EXPECT_FALSE(missing.Started());
    EXPECT_EQ(missing.AwaitExit(std::chrono::seconds(5)), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));

    ChildProcess::Process elsewhere = ChildProcess::Spawn("/bin/true", {}, {}, "/nonexistent/folder");
    EXPECT_FALSE(elsewhere.Started());
}
