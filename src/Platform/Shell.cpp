#include "Platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace Platform::Shell {
namespace {
std::vector<std::string>* g_recorder = nullptr;
std::vector<pid_t> g_children;

// Collects children that have finished, so that none stays a zombie.
void ReapChildren()
{
    std::erase_if(g_children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

bool Spawn(std::vector<std::string> argv, const std::string& folder)
{
    ReapChildren();
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int error = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    g_children.push_back(child);
    return true;
}
}  // namespace

bool Open(const std::string& target)
{
    if (target.empty())
        return false;
    if (g_recorder) {
        g_recorder->push_back("open " + target);
        return true;
    }
    return Spawn({"xdg-open", target}, {});
}

bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder)
{
    if (g_recorder) {
        std::string line = "start " + program;
        for (const std::string& arg : arguments)
            line += " " + arg;
        g_recorder->push_back(line);
        return true;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Spawn(std::move(argv), folder);
}

void SetRecorder(std::vector<std::string>* recorder) { g_recorder = recorder; }

}  // namespace Platform::Shell
