#include "Platform/Shell/Spawn/SpawnShell.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Platform {

bool SpawnShell::Open(const std::string& target)
{
    if (target.empty())
        return false;
    return Spawn({"xdg-open", target});
}

void SpawnShell::ReapChildren()
{
    std::erase_if(m_children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

bool SpawnShell::Spawn(std::vector<std::string> argv)
{
    ReapChildren();
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    m_children.push_back(child);
    return true;
}

}  // namespace Platform
