#include "Script/LuaScript.h"

CPLuaScript::CPLuaScript(std::string name, std::string category)
    : m_name(std::move(name)), m_category(std::move(category))
{
}

void CPLuaScript::QueueCommand(const std::string& command, std::vector<std::string> parameters)
{
    if (!IsRunning() || m_commands.size() > kQueueLimit)
        return;
    m_commands.push_back({command, std::move(parameters)});
}
