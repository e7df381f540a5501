/*
 * Notes down each request that names a file instead of starting anything, and reports success.
 */
#include "Platform/Shell/Recording/ShellRecorder.h"

namespace Platform {

bool ShellRecorder::Open(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder)
{
    if (file.empty())
        return false;
    m_requests.push_back({file, arguments, folder});
    return true;
}

}  // namespace Platform
