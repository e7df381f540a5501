/*
 * Passes two script calls on to the one video player: PlayVideo hands it the file first and then
 * adds it to the kernel's tasks with its priority already set, and neither call does anything
 * without a player.
 */
#include "ScriptApi/VideoFunctions.h"

#include <string>

#include "Core/Kernel.h"
#include "Render/PAVIPlayer.h"
#include "ScriptApi/ScriptArgs.h"

namespace {

constexpr int kPlayerPriority = 400;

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
