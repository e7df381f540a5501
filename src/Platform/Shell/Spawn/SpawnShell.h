// SpawnShell: the real shell. A program is started with posix_spawn, its arguments as argv; any
// other file or a web address goes to xdg-open (found on PATH) as its one argument. The working
// folder is set in the child before it starts. The children that have finished are reaped at the
// next request, so that none stays a zombie.
#pragma once

#include <sys/types.h>

#include <vector>

#include "Platform/Shell.h"

namespace Platform {

class SpawnShell final : public Shell {
public:
    bool Open(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder) override;

private:
    // `searchPath`: the program's name is looked up on PATH (posix_spawnp).
    bool Spawn(std::vector<std::string> argv, const std::string& folder, bool searchPath);
    void ReapChildren();

    std::vector<pid_t> m_children;
};

}  // namespace Platform
