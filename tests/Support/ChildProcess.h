// Programs under test as child processes: started in a folder with exactly the environment
// given (no shell), waited for with a limit of the work they may do, and ended with their owner.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// What the child's /proc status file gives after "key:" ("VmRSS", "SigCgt"), blanks and all;
// empty once it is gone or when the file has no such line.
inline std::string StatusField(pid_t child, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':')
            return line.substr(key.size() + 1);
    return {};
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

// A program started by a test, ended and reaped with its owner on every path out of the test, an
// early ASSERT included. One that never started is never waited for or signalled: a non-positive
// id would stand for any child of the test, or for every process on the machine.
class Process {
public:
    Process() = default;
    explicit Process(pid_t id) : m_id(id > 0 ? id : -1) {}
    Process(Process&& other) noexcept : m_id(std::exchange(other.m_id, -1)), m_status(other.m_status) {}
    Process& operator=(Process&& other) noexcept
    {
        if (this != &other) {
            Kill();
            m_id = std::exchange(other.m_id, -1);
            m_status = other.m_status;
        }
        return *this;
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { Kill(); }

    bool Started() const { return m_id > 0; }
    pid_t Id() const { return m_id; }

    // Whether it still runs; one that has ended is reaped here and its status kept.
    bool Running()
    {
        if (!Started() || m_status)
            return false;
        int status = 0;
        const pid_t ended = waitpid(m_id, &status, WNOHANG);
        if (ended == 0 || (ended < 0 && errno == EINTR))
            return true;
        m_status = ended == m_id ? ExitCode(status) : -1;
        return false;
    }

    // The exit status (its exit code, or 128 + the signal that ended it); -1 while it still runs at
    // the end of `limit` of its work (WorkLimit), or when it never started.
    int AwaitExit(std::chrono::seconds limit)
    {
        const WorkLimit work(m_id, limit);
        while (Running() && !work.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_status.value_or(-1);
    }

    // The same, but one that still runs at the limit is killed.
    int WaitForExit(std::chrono::seconds limit)
    {
        const int status = AwaitExit(limit);
        Kill();
        return status;
    }

    // Sends the signal while it runs; false once it has ended, or when it never started.
    bool Signal(int signal) { return Running() && kill(m_id, signal) == 0; }

private:
    static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

    void Kill()
    {
        if (!Running())
            return;
        kill(m_id, SIGKILL);
        int status = 0;
        while (waitpid(m_id, &status, 0) < 0 && errno == EINTR) {
        }
        m_status = ExitCode(status);
    }

    pid_t m_id = -1;
    std::optional<int> m_status;  // once it has ended and been reaped
};

namespace Detail {
// In the forked child, before the program replaces it: only system calls from here on, as the test
// program may have threads. The kernel kills the child with SIGKILL when the test program ends,
// however it ends (a crash, CTest's time limit), so that no game is left holding the test's
// output; a parent gone before the request was made is caught by its id. A step that fails writes
// its errno into the pipe the parent reads.
[[noreturn]] inline void BecomeProgram(pid_t parent, int errorPipe, const char* program, char* const* argv,
                                       char* const* envp, const char* folder, const char* outputFile)
{
    const auto ready = [&]() {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            return false;
        if (folder && chdir(folder) != 0)
            return false;
        if (!outputFile)
            return true;
        const int output = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nowhere = open("/dev/null", O_WRONLY);
        return output >= 0 && nowhere >= 0 && dup2(output, STDOUT_FILENO) >= 0 && dup2(nowhere, STDERR_FILENO) >= 0;
    };
    if (ready())
        execve(program, argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(errorPipe, &error, sizeof(error));
    _exit(127);
}

// Whether the child's exec succeeded: its end of the pipe closes at the exec with nothing written.
inline bool Executed(int errorPipe)
{
    int error = 0;
    ssize_t got;
    while ((got = read(errorPipe, &error, sizeof(error))) < 0 && errno == EINTR) {
    }
    return got == 0;
}
}  // namespace Detail

// The started program, which is not started (Started() is false) when it could not be. Given an
// output file, what it prints goes there and its complaints nowhere. It ends with the thread that
// started it, so tests start their programs from the test's own thread.
inline Process Spawn(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                     const std::string& folder, const std::string& outputFile = {})
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        return Process();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
        Detail::BecomeProgram(parent, errorPipe[1], program.c_str(), argv.data(), envp.data(),
                              folder.empty() ? nullptr : folder.c_str(), outputFile.empty() ? nullptr : outputFile.c_str());
    close(errorPipe[1]);
    Process started(child);
    const bool executed = child > 0 && Detail::Executed(errorPipe[0]);
    close(errorPipe[0]);
    return executed ? std::move(started) : Process();
}
}  // namespace ChildProcess
