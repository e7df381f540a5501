// CPLuaScript: one script of the script list, run as a task, with its queue of commands.
// The Lua state and its coroutine come with the script host; until then a script holds its name,
// its category and the commands the engine sends it.
#pragma once

#include <deque>
#include <string>

#include "Core/Task.h"
#include "Script/ScriptCommand.h"

class CPLuaScript : public CPTask {
public:
    // A queue holding more commands than this takes no further ones.
    static constexpr size_t kQueueLimit = 100;

    CPLuaScript(std::string name, std::string category);

    int ObjectSize() const override { return static_cast<int>(sizeof(CPLuaScript)); }
    std::string ClassName() const override { return "CPLuaScript-" + m_name; }
    // Refuses when the script is already running.
    bool Start() override { return StartRule(); }
    void Update() override {}
    int Kind() const override { return 0; }

    // Queues the command unless the script is not running or its queue is full.
    void QueueCommand(const std::string& command, std::vector<std::string> parameters);

    const std::string& Name() const { return m_name; }
    const std::string& Category() const { return m_category; }
    bool IsRunning() const { return IsStarted(); }
    const std::deque<SPScriptCommand>& Commands() const { return m_commands; }
    std::deque<SPScriptCommand>& Commands() { return m_commands; }

private:
    std::string m_name;
    std::string m_category;
    std::deque<SPScriptCommand> m_commands;
};
