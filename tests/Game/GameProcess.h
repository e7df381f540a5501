// The real game program as a child process: started in a folder with a chosen environment, waited
// for, and ended the way a desktop would end it.
#pragma once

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

namespace GameProcess {
inline std::string BinFolder()
{
    const char* bin = std::getenv("KESTRAVA_BIN");
    return bin ? bin : "bin";
}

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

// Starts the game in a working folder, with no sound card, leak checks on and the given variables;
// the opener of web pages is out of reach unless they give a PATH.
inline pid_t StartGameIn(const std::string& folder, std::vector<std::string> variables)
{
    // LeakSanitizer's record of dynamic TLS trips over the page opener the game starts at exit
    // (posix_spawn's child shares the game's memory until it runs); leaks are checked without it.
    std::vector<std::string> env{"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0"};
    // Leaks of the system libraries that SDL loads are not the game's.
    env.push_back("LSAN_OPTIONS=suppressions=" KESTRAVA_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
    bool hasPath = false;
    for (std::string& variable : variables) {
        hasPath = hasPath || variable.rfind("PATH=", 0) == 0;
        env.push_back(std::move(variable));
    }
    if (!hasPath)
        env.push_back("PATH=/nonexistent");
    return Spawn(BinFolder() + "/game", {}, env, folder);
}

// Starts the game in its build folder, offscreen or on an X display.
inline pid_t StartGame(const std::string& display = {})
{
    return StartGameIn(BinFolder(), {display.empty() ? "SDL_VIDEODRIVER=offscreen" : "DISPLAY=" + display});
}

// Waits until the process catches the signal (SDL has installed its handlers), so the signal
// tests the game's own shutdown rather than the default action.
inline bool WaitUntilCatching(pid_t child, int signal, std::chrono::seconds limit)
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
}  // namespace GameProcess
