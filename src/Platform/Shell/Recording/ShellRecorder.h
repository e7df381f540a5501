// ShellRecorder: a shell for tests that keeps each request (file, arguments and working folder)
// instead of opening anything. Install it with Shell::Install or a ScopedBackend<Shell>.
#pragma once

#include <string>
#include <vector>

#include "Platform/Shell.h"

namespace Platform {

// One request to open a file, as the shell was given it.
struct ShellRequest {
    std::string file;
    std::vector<std::string> arguments;
    std::string folder;

    bool operator==(const ShellRequest&) const = default;
};

class ShellRecorder final : public Shell {
public:
    bool Open(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder) override;

    const std::vector<ShellRequest>& Requests() const { return m_requests; }

private:
    std::vector<ShellRequest> m_requests;
};

}  // namespace Platform
