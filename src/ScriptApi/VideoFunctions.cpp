#include "ScriptApi/VideoFunctions.h"

#include <algorithm>
#include <string>

#include "Core/Kernel.h"
#include "Render/PAVIPlayer.h"
#include "ScriptApi/ScriptArgs.h"

namespace {

constexpr int kPlayerPriority = 400;

bool IsRunningTask(const CPTask* task)
{
    const auto& running = CPKernel::Instance->RunningTasks();
    return std::any_of(running.begin(), running.end(),
                       [task](const CPPtr<CPTask>& entry) { return entry.Get() == task; });
}

}  // namespace

namespace ScriptApi {

int PlayVideo(lua_State* state)
{
    const char* fileName = ArgCheckedString(state, 1);
    CPAVIPlayer* player = CPAVIPlayer::Instance;
    if (!player || !CPKernel::Instance)
        return 0;
    player->Play(fileName);
    player->SetPriority(kPlayerPriority);
    // A player stopped earlier in this frame is still listed until the kernel's next pass: it
    // starts again in its place instead of being listed twice.
    if (IsRunningTask(player))
        player->Start();
    else
        CPKernel::Instance->AddTask(CPPtr<CPTask>(player));
    return 0;
}

int StopVideo(lua_State* state)
{
    if (CPAVIPlayer::Instance)
        CPAVIPlayer::Instance->Stop();
    return 0;
}

}  // namespace ScriptApi
