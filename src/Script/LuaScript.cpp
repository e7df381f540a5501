#include "Script/LuaScript.h"

#include <lua.hpp>

#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Script/ScriptFunctions.h"
#include "Script/ScriptHandle.h"
#include "Script/ScriptLibraries.h"
#include "Script/ScriptSandbox.h"

namespace {
// The log texts, in code page 1251: "script analysis begins", "script analysis finished",
// "error" (misspelt as the game has always written it in the syntax check) and "error!".
constexpr const char* kAnalysisBegins =
    "\n\xCD\xE0\xF7\xE8\xED\xE0\xE5\xF2\xF1\xFF \xE0\xED\xE0\xEB\xE8\xE7 \xF1\xEA\xF0\xE8\xEF\xF2\xE0"
    " - %s ------------------\n";
constexpr const char* kAnalysisFinished =
    "\xC0\xED\xE0\xEB\xE8\xE7 \xF1\xEA\xF0\xE8\xEF\xF2\xE0 \xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED"
    " - %s ------------------\n";
constexpr const char* kSyntaxError = "\xCE\xF9\xE8\xE1\xEA\xE0\n%s - %s\n";
constexpr const char* kCompileError = "\n\xCE\xF8\xE8\xE1\xEA\xE0!\n%s\n\n";
constexpr const char* kRunError = "\n\xCE\xF8\xE8\xE1\xEA\xE0!\n%s\n";
constexpr const char* kPrecompiledRefused = "Precompiled script refused - %s\n";

// The registry key under which a state keeps its script.
char g_scriptKey;

const char* TextAt(lua_State* state, int index)
{
    const char* text = lua_tostring(state, index);
    return text ? text : "";
}

// Errors outside any resume end up here; the runtime ends the program after it returns.
int ScriptPanic(lua_State* state)
{
    CPLog::Print(CPLog::Instance(), CPLog::kError, "\nScript Error!\n%s\n", TextAt(state, -1));
    return 0;
}

bool IsUpdateYield(lua_State* thread)
{
    if (lua_gettop(thread) < 1 || lua_type(thread, 1) != LUA_TNUMBER)
        return false;
    const lua_Number value = lua_tonumber(thread, 1);
    return value >= CPLuaScript::kUpdateYield && value < CPLuaScript::kUpdateYield + 1;
}
}  // namespace

int ScriptUpdate(lua_State* state)
{
    lua_pushnumber(state, CPLuaScript::kUpdateYield);
    return lua_yield(state, 1);
}

CPLuaScript::CPLuaScript(std::string name, std::vector<std::string> categories)
    : m_name(std::move(name)), m_categories(std::move(categories))
{
}

CPLuaScript::CPLuaScript(std::string name, const std::string& category)
    : CPLuaScript(std::move(name), std::vector<std::string>{category})
{
}

CPLuaScript::~CPLuaScript()
{
    GiveBackAllReferences();
    CloseState();
}

bool CPLuaScript::Start()
{
    if (!StartRule())
        return false;
    m_done = false;
    return true;
}

void CPLuaScript::Update()
{
    if (m_done || !m_thread)
        return;
    if (m_finished) {
        // Started once more after its end: the dead coroutine fails at once, as a resume of it would.
        CPLog::Print(CPLog::Instance(), CPLog::kError, kRunError, "cannot resume dead coroutine");
        SetKill(true);
        m_done = true;
    } else {
        const int status = lua_resume(m_thread, 0);
        if (status == LUA_YIELD)
            AfterYield();
        else if (status == 0)
            AfterReturn();
        else
            AfterFailure();
    }
    if (m_done)
        GiveBackAllReferences();
}

void CPLuaScript::AfterYield()
{
    m_done = !IsUpdateYield(m_thread);
    lua_settop(m_thread, 0);
}

// A chunk that returns 7 counts as waiting for its next frame, whose resume then fails.
void CPLuaScript::AfterReturn()
{
    m_done = !IsUpdateYield(m_thread);
    m_finished = true;
    lua_settop(m_thread, 0);
}

void CPLuaScript::AfterFailure()
{
    m_done = true;
    m_finished = true;
    // The error value is at the top of the thread's stack. One that is not a text leaves the task
    // in the kernel, idle.
    if (lua_gettop(m_thread) >= 1 && lua_type(m_thread, -1) == LUA_TSTRING) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, kRunError, TextAt(m_thread, -1));
        SetKill(true);
    }
}

int CPLuaScript::Load(const std::string& name)
{
    m_name = name;
    const std::string path = "Data\\Scripts\\" + name + ".lua";
    CPLog* log = CPLog::Instance();
    CPLog::Print(log, CPLog::kProgress, kAnalysisBegins, path.c_str());
    CPFileReader file(path, false);
    const HResult read = file.Load();
    if (Failed(read)) {
        CPLog::Print(log, CPLog::kProgress, kAnalysisFinished, path.c_str());
        return read;
    }
    m_source.assign(file.Data(), file.Data() + file.Size());
    CloseState();
    if (IsPrecompiledChunk(m_source.data(), m_source.size())) {
        // Precompiled code cannot be checked: the script fails at its first resume, as one that
        // did not compile.
        CPLog::Print(log, CPLog::kError, kPrecompiledRefused, path.c_str());
        CreateState();
        if (m_thread)
            lua_pushstring(m_thread, "precompiled chunks are refused");
        return 0;
    }
    CheckSyntax();
    CreateState();
    if (!m_thread || luaL_loadbuffer(m_thread, m_source.data(), m_source.size(), m_name.c_str()) != 0) {
        // The thread keeps the error text in place of the chunk, so its first resume fails.
        CPLog::Print(log, CPLog::kError, kCompileError, m_name.c_str());
        return 0;
    }
    PushHandle(m_state, this);
    lua_setglobal(m_state, "globalObject");
    CPLog::Print(log, CPLog::kProgress, kAnalysisFinished, path.c_str());
    return read;
}

void CPLuaScript::CheckSyntax() const
{
    lua_State* scratch = luaL_newstate();
    if (!scratch)
        return;
    if (luaL_loadbuffer(scratch, m_source.data(), m_source.size(), m_name.c_str()) != 0)
        CPLog::Print(CPLog::Instance(), CPLog::kError, kSyntaxError, m_name.c_str(), TextAt(scratch, -1));
    lua_close(scratch);
}

void CPLuaScript::CreateState()
{
    m_state = luaL_newstate();
    if (!m_state)
        return;
    lua_atpanic(m_state, ScriptPanic);
    lua_pushlightuserdata(m_state, &g_scriptKey);
    lua_pushlightuserdata(m_state, this);
    lua_settable(m_state, LUA_REGISTRYINDEX);
    OpenScriptLibraries(m_state);
    RegisterScriptFunctions(m_state);
    // The thread stays on the main state's stack, so the collector never takes it.
    m_thread = lua_newthread(m_state);
}

void CPLuaScript::CloseState()
{
    if (m_state)
        lua_close(m_state);
    m_state = nullptr;
    m_thread = nullptr;
    m_finished = false;
}

void CPLuaScript::Shutdown()
{
    m_commands.push_back({"release_all", {}});
    if (m_thread)
        Update();
}

bool CPLuaScript::QueueCommand(const std::string& command, std::vector<std::string> parameters)
{
    if (!IsRunning() || m_commands.size() > kQueueLimit)
        return false;
    m_commands.push_back({command, std::move(parameters)});
    return true;
}

void CPLuaScript::QueueCommandWithReference(const std::string& command, std::vector<std::string> parameters,
                                            CPManagedObject& object)
{
    if (QueueCommand(command, std::move(parameters)))
        HoldReference(object);
}

bool CPLuaScript::NextCommand()
{
    if (m_commands.empty())
        return false;
    if (m_hasCurrent)
        m_commands.pop_front();
    m_hasCurrent = !m_commands.empty();
    return m_hasCurrent;
}

const SPScriptCommand* CPLuaScript::CurrentCommand() const
{
    return m_hasCurrent && !m_commands.empty() ? &m_commands.front() : nullptr;
}

bool CPLuaScript::HoldReference(CPManagedObject& object)
{
    if (m_done)
        return false;
    object.AddRef();
    ++m_heldReferences[&object];
    return true;
}

bool CPLuaScript::GiveBackReference(CPManagedObject& object)
{
    auto held = m_heldReferences.find(&object);
    if (held == m_heldReferences.end())
        return false;
    if (--held->second == 0)
        m_heldReferences.erase(held);
    object.Release();
    return true;
}

int CPLuaScript::HeldReferences(const CPManagedObject& object) const
{
    auto held = m_heldReferences.find(const_cast<CPManagedObject*>(&object));
    return held == m_heldReferences.end() ? 0 : held->second;
}

void CPLuaScript::GiveBackAllReferences()
{
    // Taken out first: a release may run code that hands this script more.
    std::unordered_map<CPManagedObject*, int> held;
    held.swap(m_heldReferences);
    for (const auto& [object, count] : held) {
        for (int i = 0; i < count; ++i)
            object->Release();
    }
}

CPLuaScript* CPLuaScript::OfState(lua_State* state)
{
    if (!state)
        return nullptr;
    lua_pushlightuserdata(state, &g_scriptKey);
    lua_gettable(state, LUA_REGISTRYINDEX);
    auto* script = static_cast<CPLuaScript*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return script;
}
