// Opening pages and files in their default program, in place of the Windows shell. The real
// shell (Shell/Spawn) passes the target as an argv entry to posix_spawnp of xdg-open, never
// through a command interpreter; tests install a recorder (Shell/Recording).
#pragma once

#include <string>

namespace Platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a web page or a file in its default program. False for an empty target or when the
    // opener could not be started.
    virtual bool Open(const std::string& target) = 0;

    // The shell in use; the spawning one unless a test installed another.
    static Shell& Current();
    // Installs a shell (nullptr restores the spawning one) and returns the one it replaced
    // (nullptr: the spawning one). The caller keeps it alive.
    static Shell* Install(Shell* shell);
};

}  // namespace Platform
