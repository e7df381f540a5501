// CPLuaScript: one game script, a task of the kernel with its own Lua state and one coroutine that
// runs the script's chunk. The kernel's Update resumes the coroutine once per frame; the native
// Update yields the number 7 and so waits for the next frame. Any other yield or return, or an
// error, ends the script; a chunk that returns 7 waits too, and its next resume fails, as a
// coroutine whose chunk has returned or failed is never resumed again.
// The engine never calls into a script; it queues commands that the script fetches at its pace.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Script/ScriptCommand.h"

struct lua_State;

class CPLuaScript : public CPTask {
public:
    // Kinds given by the script list's type words; kKindNone for any other word.
    static constexpr int kKindNone = 0;
    static constexpr int kKindLevel = 1;      // "t_level"
    static constexpr int kKindInterface = 2;  // "t_interface"
    static constexpr int kKindSystem = 3;     // "t_system"
    // A send queues a command only while the queue holds at most this many.
    static constexpr size_t kQueueLimit = 100;
    // What the native Update yields; a yield of it keeps the script running.
    static constexpr int kUpdateYield = 7;

    // A script of that name, listed under the categories; nothing is loaded yet.
    explicit CPLuaScript(std::string name = {}, std::vector<std::string> categories = {});
    CPLuaScript(std::string name, const std::string& category);
    ~CPLuaScript() override;

    int ObjectSize() const override { return static_cast<int>(sizeof(CPLuaScript)); }
    std::string ClassName() const override { return "CPLuaScript-" + m_name; }
    // Refuses when already started; otherwise the script may run again from where it stopped.
    bool Start() override;
    // One resume of the coroutine, unless the script is done.
    void Update() override;
    int Kind() const override { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }

    // Reads Data\Scripts\<name>.lua and compiles it into a new state with its coroutine. Negative
    // when the file was not read, 0 when it did not compile, otherwise the reader's result.
    int Load(const std::string& name);
    // The last "release_all", queued past every limit, then one more resume.
    void Shutdown();

    // Queues a command unless the script is not running or its queue is full; true when queued.
    bool QueueCommand(const std::string& command, std::vector<std::string> parameters);
    // Queues the command with a reference to the object for the script, taken only when the
    // command is queued and the script can still give it back.
    void QueueCommandWithReference(const std::string& command, std::vector<std::string> parameters,
                                   CPManagedObject& object);
    // Drops the current command and makes the oldest remaining one current; false when none is left.
    bool NextCommand();
    // The command the script is handling, or null.
    const SPScriptCommand* CurrentCommand() const;

    const std::string& Name() const { return m_name; }
    const std::vector<std::string>& Categories() const { return m_categories; }
    bool IsRunning() const { return IsStarted(); }
    // Set while the script is not waiting for its next frame.
    bool IsDone() const { return m_done; }
    // The script's interpreter state; null until loaded.
    lua_State* State() const { return m_state; }
    // The queued commands, oldest first; the current command, when there is one, is the first.
    const std::deque<SPScriptCommand>& Commands() const { return m_commands; }
    std::deque<SPScriptCommand>& Commands() { return m_commands; }

    // The references handed to the script, counted per object, so that it can give back only
    // what it holds; whatever it still holds goes back when it ends or is deleted.
    // Takes one reference for the script; false, taking none, once the script has ended.
    bool HoldReference(CPManagedObject& object);
    // Gives back one reference the script holds; false when it holds none of the object.
    bool GiveBackReference(CPManagedObject& object);
    // How many references to the object the script holds.
    int HeldReferences(const CPManagedObject& object) const;
    // The script whose interpreter state (or coroutine of it) this is, or null.
    static CPLuaScript* OfState(lua_State* state);

private:
    void CheckSyntax() const;
    void CreateState();
    void CloseState();
    void AfterYield();
    void AfterReturn();
    void AfterFailure();
    void GiveBackAllReferences();

    std::string m_name;
    std::vector<std::string> m_categories;
    int m_kind = kKindNone;
    lua_State* m_state = nullptr;
    lua_State* m_thread = nullptr;
    std::vector<char> m_source;
    bool m_done = true;
    // The chunk has returned or failed: the coroutine is dead.
    bool m_finished = false;
    std::deque<SPScriptCommand> m_commands;
    bool m_hasCurrent = false;
    std::unordered_map<CPManagedObject*, int> m_heldReferences;
};

// The native "Update": yields the number 7, so the script waits for the next frame.
int ScriptUpdate(lua_State* state);
