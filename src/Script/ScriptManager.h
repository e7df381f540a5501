// CPScriptManager: every script of the game, by name and by category, and the sending of commands
// to them. The scripts come from the script list Data\Scripts\list.dat; each line names a script,
// its type word and its categories. The engine never calls into a script: it queues a command word
// with comma-separated parameter text for one script by name, for every script of a category, or
// for the script of an object. A script takes commands only while it is started and its queue is
// not full; others are dropped silently.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Core/ManagedObject.h"
#include "Script/LuaScript.h"

class CPScriptManager {
public:
    static CPScriptManager* Instance;

    CPScriptManager();
    // Lets every script handle a last "release_all", then releases them all.
    virtual ~CPScriptManager();
    CPScriptManager(const CPScriptManager&) = delete;
    CPScriptManager& operator=(const CPScriptManager&) = delete;

    // Loads and files the scripts of Data\Scripts\list.dat in order. A script whose file cannot be
    // read ends the reading there, keeping those filed before it; false when the list or a listed
    // file could not be read.
    bool LoadList();
    // Files a script under its name, replacing an earlier one, and appends it to each of its
    // categories.
    void AddScript(const CPPtr<CPLuaScript>& script);
    // The script filed under that name, looked up in lower case as names are filed (data names
    // scripts in any case), or an empty pointer.
    CPPtr<CPLuaScript> FindScript(const std::string& name) const;

    // To the script filed under exactly that name.
    void SendCommandByName(const std::string& name, const std::string& command, const std::string& parameters);
    // To every script listed under exactly that category, in list order, one copy per listing.
    void SendCommandByCategory(const std::string& category, const std::string& command, const std::string& parameters);
    // To the one script given; an empty pointer sends nothing.
    void SendCommandByObject(CPPtr<CPLuaScript> script, const std::string& command, const std::string& parameters);

    // The parameter text split at "," with double quotes grouping and fields trimmed; an empty
    // text gives no field and a trailing comma no empty last one.
    static std::vector<std::string> SplitParameters(const std::string& parameters);

private:
    // Loads and files the script of one list line; false when its file could not be read.
    bool LoadListedScript(const std::string& line);

    std::unordered_map<std::string, CPPtr<CPLuaScript>> m_byName;
    std::unordered_map<std::string, std::vector<CPPtr<CPLuaScript>>> m_byCategory;
};

// The command to the script of that name, or to every script of the category; nothing without a
// script manager.
void SendByName(const char* name, const char* command, const std::string& parameters = {});
void SendByCategory(const char* category, const char* command, const std::string& parameters = {});
