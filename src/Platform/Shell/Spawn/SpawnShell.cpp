/*
 * Opens a file in a child process without waiting for it to end. Open asks IsProgram whether the
 * file can be run and builds the argument list; Spawn turns that list into a posix_spawn call.
 * Started children stay in m_children until ReapChildren collects them.
 */
#include "Platform/Shell/Spawn/SpawnShell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

// Whether the file, relative to the folder when it is not absolute, is an executable file.
bool IsProgram(const std::string& file, const std::string& folder)
{
    // Built as the child will see it after its change of folder: run in /games is tested as
    // /games/run. The file must not be empty, as front() is read.
    const std::string path = folder.empty() || file.front() == '/' ? file : folder + "/" + file;
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool SpawnShell::Open(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder)
{
    if (file.empty())
        return false;
    if (!IsProgram(file, folder))
        return Spawn({"xdg-open", file}, folder, true);
    std::vector<std::string> argv{file};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Spawn(std::move(argv), folder, false);
}

void SpawnShell::ReapChildren()
{
    // With WNOHANG, waitpid gives 0 for a child still running, which stays listed; its id once
    // reaped, or -1 on an error, drops the entry.
    std::erase_if(m_children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

bool SpawnShell::Spawn(std::vector<std::string> argv, const std::string& folder, bool searchPath)
{
    ReapChildren();
    // These point into the strings of argv, which must stay unchanged until the spawn call.
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The child changes folder before it starts, so a relative program is found from there.
    int error = folder.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    if (error == 0)
        error = (searchPath ? posix_spawnp : posix_spawn)(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    m_children.push_back(child);
    return true;
}

}  // namespace Platform
