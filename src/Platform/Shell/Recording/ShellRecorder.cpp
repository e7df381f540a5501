#include "Platform/Shell/Recording/ShellRecorder.h"

namespace Platform {

bool ShellRecorder::Open(const std::string& target)
{
    if (target.empty())
        return false;
    m_requests.push_back("open " + target);
    return true;
}

}  // namespace Platform
