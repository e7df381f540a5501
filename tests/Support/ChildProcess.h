// Programs under test as child processes: started in a folder with exactly the environment
// given (no shell), and waited for with a limit of the work they may do.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ChildProcess {
// The sanitizers' options of every test program and of the programs it starts. gcc 12's runtime
// takes a dynamic TLS block that happens to start 16 bytes into a page for one with a glibc 2.19
// header and reads its bounds from the words before it: the leak check at exit then scans a range
// that is not mapped and its thread tracer crashes. Mesa's threads make such blocks often.
inline constexpr const char* kSanitizerOptions = "intercept_tls_get_addr=0";

// The variables that turn leak checks on in a child built with the sanitizers; leaks of the
// system libraries it loads (tests/lsan.supp) are not its own. OpenAL Soft is kept from JACK's
// library, installed with WebKitGTK: once loaded, the leak check at exit crashes.
inline std::vector<std::string> LeakCheckVariables()
{
    return {std::string("ASAN_OPTIONS=detect_leaks=1:") + kSanitizerOptions,
            "LSAN_OPTIONS=suppressions=" KESTRAVA_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0",
            "ALSOFT_DRIVERS=-jack"};
}

// The child's id, or -1 when it could not be started.
inline pid_t Spawn(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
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

// The processor time the child has spent, all its threads together, in seconds; 0 once it is gone.
inline double ProcessorSeconds(pid_t child)
{
    std::ifstream file("/proc/" + std::to_string(child) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    // After the name come the state (the third field) and the rest; user and system time are the
    // 14th and 15th, in clock ticks.
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int n = 3; n < 14; ++n)
        fields >> field;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A time limit for a child's work from now on: `limit` more of the child's own processor time, so
// that a loaded machine, which slows the child, does not shorten it, and what the child spent
// before does not count; or ten times that on the clock, for a child that waits and spends nothing.
class WorkLimit {
public:
    WorkLimit(pid_t child, std::chrono::seconds limit)
        : m_child(child), m_limit(ProcessorSeconds(child) + static_cast<double>(limit.count())),
          m_clockEnd(std::chrono::steady_clock::now() + 10 * limit)
    {
    }
    bool Passed() const
    {
        return ProcessorSeconds(m_child) >= m_limit || std::chrono::steady_clock::now() >= m_clockEnd;
    }

private:
    pid_t m_child;
    double m_limit;  // the child's processor time at which the limit has passed
    std::chrono::steady_clock::time_point m_clockEnd;
};

// The exit status, or -1 while the program still runs at the end of its work limit.
inline int AwaitExit(pid_t child, std::chrono::seconds limit)
{
    const WorkLimit work(child, limit);
    int status = 0;
    while (!work.Passed()) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The exit status, or -1 when the program did not end within its work limit (it is then killed).
inline int WaitForExit(pid_t child, std::chrono::seconds limit)
{
    const int status = AwaitExit(child, limit);
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return status;
}
}  // namespace ChildProcess
