#include "ScriptApi/TimerAndLogFunctions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Utilities.h"
#include "Platform/Files.h"
#include "ScriptApi/ScriptArgs.h"
#include "Sound/Sound.h"

namespace {
bool IsWebAddress(std::string_view file)
{
    std::string start(file.substr(0, 8));
    ToLower(start);
    return start.starts_with("http://") || start.starts_with("https://");
}

// What the shell is given for a file of the working folder: the folder to start in, relative to
// the working folder, and the file as an absolute path, so that no name reads as an option.
struct SPShellTarget {
    std::string folder;
    std::string file;
};

std::optional<SPShellTarget> ConfinedTarget(const std::string& directory, const std::string& file)
{
    const std::optional<std::string> folder = Platform::ResolvePath(directory);
    const std::optional<std::string> path = Platform::ResolvePath(directory.empty() ? file : directory + "\\" + file);
    if (!folder || !path || file.empty())
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
    if (error)
        return std::nullopt;
    return SPShellTarget{*folder, absolute.string()};
}

}  // namespace

namespace ScriptApi {

// The kernel unlinks the timer at its next pass; until it comes back nothing moves.
int StopGlobalTimer(lua_State* state)
{
    if (CPGlobalTimer::Instance)
        CPGlobalTimer::Instance->Stop();
    CPGlobalTimer::DeltaTime = 0.0f;
    return 0;
}

// The timer's Start restarts the measurement even when it refuses.
int StartGlobalTimer(lua_State* state)
{
    CPGlobalTimer* timer = CPGlobalTimer::Instance;
    if (timer && CPKernel::Instance)
        CPKernel::Instance->AddTask(CPPtr<CPTask>(timer));
    return 0;
}

int IsTimerStopped(lua_State* state)
{
    lua_pushboolean(state, CPGlobalTimer::Instance && CPGlobalTimer::Instance->IsStopped());
    return 1;
}

int ClearTimer(lua_State* state)
{
    CPGlobalTimer::DeltaTime = 0.0f;
    CPGlobalTimer::TimeScale = 1.0f;
    return 0;
}

// Slow motion ends for the sounds too.
int ClearGlobalTimer(lua_State* state)
{
    ClearTimer(state);
    CNSound::SetFrequencyFactor(1.0f);
    return 0;
}

// The text is written as it is, never read as a format.
int SaveLog(lua_State* state)
{
    CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", ArgString(state, 1));
    return 0;
}

int Execute(lua_State* state)
{
    const char* directory = ArgCheckedString(state, 1);
    const char* file = ArgCheckedString(state, 2);
    const char* parameters = ArgCheckedString(state, 3);
    if (IsWebAddress(file)) {
        ShellOpen(nullptr, file, parameters);
        return 0;
    }
    if (const std::optional<SPShellTarget> target = ConfinedTarget(directory, file))
        ShellOpen(target->folder.c_str(), target->file.c_str(), parameters);
    return 0;
}

// Code 0 gives the empty text.
int GetChar(lua_State* state)
{
    const char character = static_cast<char>(static_cast<unsigned>(ArgInteger(state, 1)) & 0xFFu);
    lua_pushlstring(state, &character, character == '\0' ? 0 : 1);
    return 1;
}

}  // namespace ScriptApi
