// ShellRecorder: a shell for tests that keeps each request ("open <target>") instead of
// opening anything. Install it with Shell::Install or a ScopedBackend<Shell>.
#pragma once

#include <string>
#include <vector>

#include "Platform/Shell.h"

namespace Platform {

class ShellRecorder final : public Shell {
public:
    bool Open(const std::string& target) override;

    const std::vector<std::string>& Requests() const { return m_requests; }

private:
    std::vector<std::string> m_requests;
};

}  // namespace Platform
