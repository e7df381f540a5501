// CPScriptManager: the scripts by name and by category, and the sending of commands to them.
// The engine never calls into a script: it queues a command word with comma-separated
// parameter text, for one script, for a category, or for the script of an object.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Script/LuaScript.h"

class CPScriptManager {
public:
    static CPScriptManager* Instance;

    CPScriptManager();
    // Sends "release_all" to every script, runs each once more and releases them all.
    virtual ~CPScriptManager();
    CPScriptManager(const CPScriptManager&) = delete;
    CPScriptManager& operator=(const CPScriptManager&) = delete;

    // Lists a script under its lower-cased name and under its category.
    void AddScript(const CPPtr<CPLuaScript>& script);
    // The script listed under the name (looked up in lower case), or an empty pointer.
    CPPtr<CPLuaScript> FindScript(const std::string& name) const;

    void SendCommandByCategory(const std::string& category, const std::string& command, const std::string& parameters);
    void SendCommandByName(const std::string& name, const std::string& command, const std::string& parameters);
    void SendCommandByObject(CPPtr<CPLuaScript> script, const std::string& command, const std::string& parameters);

    // The parameter text split at "," with double quotes grouping; empty text gives none.
    static std::vector<std::string> SplitParameters(const std::string& parameters);

private:
    std::map<std::string, CPPtr<CPLuaScript>> m_byName;
    std::map<std::string, std::vector<CPPtr<CPLuaScript>>> m_byCategory;
};
