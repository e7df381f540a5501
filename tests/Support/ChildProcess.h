// Programs under test as child processes: started in a folder with exactly the environment
// given (no shell), and waited for with a time limit.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ChildProcess {
// The variables that turn leak checks on in a child built with the sanitizers; leaks of the
// system libraries it loads (tests/lsan.supp) are not its own. OpenAL Soft is kept from JACK's
// library, installed with WebKitGTK: once loaded, the leak check at exit crashes.
inline std::vector<std::string> LeakCheckVariables()
{
    return {"ASAN_OPTIONS=detect_leaks=1",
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

// The exit status, or -1 when the program did not end in time (it is then killed).
inline int WaitForExit(pid_t child, std::chrono::seconds limit)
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
}  // namespace ChildProcess
