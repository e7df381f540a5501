/*
 * Builds the set of scripts from the list and routes commands to them. A loaded script is filed in
 * two tables, by name and by category, and both hold references to it. A send looks up its target,
 * splits the parameter text and leaves the fields in the script's queue, so no script code runs
 * during a send. The free send functions reach the manager through Instance, which the constructor
 * sets.
 */
#include "Script/ScriptManager.h"

#include "Core/FileReader.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Core/Utilities.h"

CPScriptManager* CPScriptManager::Instance = nullptr;

namespace {
// The initial bucket count of both tables, not a limit on scripts.
constexpr std::size_t kBuckets = 100;

// The kind of a type word, compared exactly.
int KindOfTypeWord(const std::string& word)
{
    if (word == "t_system")
        return CPLuaScript::kKindSystem;
    if (word == "t_level")
        return CPLuaScript::kKindLevel;
    if (word == "t_interface")
        return CPLuaScript::kKindInterface;
    return CPLuaScript::kKindNone;
}
}  // namespace

CPScriptManager::CPScriptManager() : m_byName(kBuckets), m_byCategory(kBuckets) { Instance = this; }

CPScriptManager::~CPScriptManager()
{
    // Each script gets its last resume while both tables and Instance still stand, so its code can
    // still reach the manager.
    for (auto& [name, script] : m_byName)
        script->Shutdown();
    m_byCategory.clear();
    m_byName.clear();
    // A manager created later has taken over Instance, and destroying this one must leave that
    // pointer alone.
    if (Instance == this)
        Instance = nullptr;
}

bool CPScriptManager::LoadList()
{
    CPFileReader file("Data\\Scripts\\list.dat", false);
    if (Failed(file.Load()))
        return false;
    CPTextReader text(file.Data(), file.Size());
    std::string line;
    while (text.NextLine(line)) {
        if (!LoadListedScript(line))
            return false;  // the scripts filed so far stay; the rest of the list is not read
    }
    return true;
}

bool CPScriptManager::LoadListedScript(const std::string& line)
{
    CPTokenizer fields(line, " ", true);
    std::string name;
    std::string typeWord;
    fields.Next(name);
    fields.Next(typeWord);
    std::vector<std::string> categories;
    for (std::string category; fields.Next(category);)
        categories.push_back(ToLower(Trim(category)));
    // The result is dropped because both calls change the string itself; FindScript lowers its key
    // to match.
    ToLower(Trim(name));

    CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>(name, std::move(categories));
    script->SetKind(KindOfTypeWord(typeWord));
    // Only a negative result stops the list. A script that does not compile gives 0 and is still
    // filed.
    if (script->Load(name) < 0)
        return false;
    AddScript(script);
    return true;
}

void CPScriptManager::AddScript(const CPPtr<CPLuaScript>& script)
{
    if (!script)
        return;
    m_byName[script->Name()] = script;
    for (const std::string& category : script->Categories())
        m_byCategory[category].push_back(script);
}

CPPtr<CPLuaScript> CPScriptManager::FindScript(const std::string& name) const
{
    // A copy, since ToLower changes the string it is given.
    std::string key = name;
    auto found = m_byName.find(ToLower(key));
    return found == m_byName.end() ? CPPtr<CPLuaScript>() : found->second;
}

std::vector<std::string> CPScriptManager::SplitParameters(const std::string& parameters)
{
    // For example, "a,b," gives the two fields a and b.
    std::vector<std::string> fields;
    CPTokenizer tokenizer(parameters, ",", true);
    for (std::string field; tokenizer.Next(field);)
        fields.push_back(field);
    return fields;
}

void CPScriptManager::SendCommandByName(const std::string& name, const std::string& command,
                                        const std::string& parameters)
{
    std::vector<std::string> fields = SplitParameters(parameters);
    // Exact, unlike FindScript: "Menu" misses a script filed as "menu".
    auto found = m_byName.find(name);
    if (found != m_byName.end())
        found->second->QueueCommand(command, std::move(fields));
}

void CPScriptManager::SendCommandByCategory(const std::string& category, const std::string& command,
                                            const std::string& parameters)
{
    const std::vector<std::string> fields = SplitParameters(parameters);
    auto found = m_byCategory.find(category);
    if (found == m_byCategory.end())
        return;
    // Every script gets its own copy of the fields, as each queue owns its parameters.
    for (const CPPtr<CPLuaScript>& script : found->second)
        script->QueueCommand(command, fields);
}

void CPScriptManager::SendCommandByObject(CPPtr<CPLuaScript> script, const std::string& command,
                                          const std::string& parameters)
{
    if (script)
        script->QueueCommand(command, SplitParameters(parameters));
}

void SendByName(const char* name, const char* command, const std::string& parameters)
{
    // Neither name nor command may be null here, since std::string parameters are built from them.
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByName(name, command, parameters);
}

void SendByCategory(const char* category, const char* command, const std::string& parameters)
{
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByCategory(category, command, parameters);
}
