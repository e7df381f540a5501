#include "Script/ScriptManager.h"

#include "Core/Utilities.h"

CPScriptManager* CPScriptManager::Instance = nullptr;

CPScriptManager::CPScriptManager() { Instance = this; }

CPScriptManager::~CPScriptManager()
{
    for (auto& [name, script] : m_byName)
        script->QueueCommand("release_all", {});
    for (auto& [name, script] : m_byName)
        script->Update();
    m_byCategory.clear();
    m_byName.clear();
    if (Instance == this)
        Instance = nullptr;
}

void CPScriptManager::AddScript(const CPPtr<CPLuaScript>& script)
{
    if (!script)
        return;
    std::string name = script->Name();
    m_byName[ToLower(name)] = script;
    m_byCategory[script->Category()].push_back(script);
}

CPPtr<CPLuaScript> CPScriptManager::FindScript(const std::string& name) const
{
    std::string key = name;
    auto found = m_byName.find(ToLower(key));
    return found == m_byName.end() ? CPPtr<CPLuaScript>() : found->second;
}

std::vector<std::string> CPScriptManager::SplitParameters(const std::string& parameters)
{
    std::vector<std::string> fields;
    if (parameters.empty())
        return fields;
    std::string field;
    bool quoted = false;
    for (const char c : parameters) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.push_back(std::exchange(field, {}));
        else
            field += c;
    }
    fields.push_back(field);
    return fields;
}

void CPScriptManager::SendCommandByCategory(const std::string& category, const std::string& command,
                                            const std::string& parameters)
{
    auto found = m_byCategory.find(category);
    if (found == m_byCategory.end())
        return;
    const std::vector<std::string> fields = SplitParameters(parameters);
    for (const CPPtr<CPLuaScript>& script : found->second)
        script->QueueCommand(command, fields);
}

void CPScriptManager::SendCommandByName(const std::string& name, const std::string& command,
                                        const std::string& parameters)
{
    if (CPPtr<CPLuaScript> script = FindScript(name))
        script->QueueCommand(command, SplitParameters(parameters));
}

void CPScriptManager::SendCommandByObject(CPPtr<CPLuaScript> script, const std::string& command,
                                          const std::string& parameters)
{
    if (script)
        script->QueueCommand(command, SplitParameters(parameters));
}
