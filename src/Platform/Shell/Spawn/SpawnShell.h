// SpawnShell: the real shell. It starts xdg-open with the target as its one argument and reaps
// the openers that have finished at the next request, so that none stays a zombie.
#pragma once

#include <sys/types.h>

#include <vector>

#include "Platform/Shell.h"

namespace Platform {

class SpawnShell final : public Shell {
public:
    bool Open(const std::string& target) override;

private:
    bool Spawn(std::vector<std::string> argv);
    void ReapChildren();

    std::vector<pid_t> m_children;
};

}  // namespace Platform
