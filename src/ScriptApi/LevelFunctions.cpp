/*
 * Each function reads its arguments from the Lua stack by position, passes them to the current
 * level, the game data or the renderer, and returns the number of results it pushed. The
 * singletons are tested on each use, because scripts may call in before a level exists or after it
 * is gone.
 */
#include "ScriptApi/LevelFunctions.h"

#include <lua.hpp>

#include "Level/Level.h"
#include "Render/Camera.h"
#include "Render/PRender.h"
#include "ScriptApi/ScriptArgs.h"
#include "World/GameData.h"

namespace {
constexpr int kMenuLayer = 19;

float NumberAt(lua_State* state, int index) { return static_cast<float>(ArgNumber(state, index)); }

// Null without a level or when the level has no camera, so callers test the result.
CPCamera* LevelCamera() { return CPLevel::Instance ? CPLevel::Instance->GetCamera().Get() : nullptr; }
}  // namespace

namespace ScriptApi {

int SetDefaultCamera(lua_State*)
{
    CPPtr<CPPerspectiveCamera> camera = MakeManaged<CPPerspectiveCamera>();
    camera->SetFieldOfView(0.17453f);
    camera->SetClipDistances(10.0f, 500.0f);
    // The eye looks straight down the z axis, so the up vector has to lie in the xy plane. The
    // plane z = 0 is 120.5 away, between the clip distances 10 and 500.
    camera->SetEye({0, 0, 120.5f});
    camera->SetLookAt({0, 0, 0});
    camera->SetUp({0, -1, 0});
    camera->Update();
    if (CPRender::Instance)
        CPRender::Instance->SetLayerCamera(kMenuLayer, camera);
    return 0;
}

int InitLevel(lua_State* state)
{
    const char* name = ArgCheckedString(state, 1);
    NewLevel().Load(name);
    return 0;
}

int StartLevel(lua_State*)
{
    if (CPLevel::Instance)
        CPLevel::Instance->Start();
    return 0;
}

int StopLevel(lua_State*)
{
    if (CPLevel::Instance)
        CPLevel::Instance->Stop();
    return 0;
}

// The leading :: picks the global function; the bare name would find this one.
int DeleteLevel(lua_State*)
{
    ::DeleteLevel();
    return 0;
}

int SetCameraPos(lua_State* state)
{
    const SPVector3 point{NumberAt(state, 1), NumberAt(state, 2), NumberAt(state, 3)};
    if (CPCamera* camera = LevelCamera())
        camera->SetLookAt(point);
    return 0;
}

int SetCameraZAngle(lua_State* state)
{
    const float angle = NumberAt(state, 1);
    if (CPCamera* camera = LevelCamera())
        camera->SetAngle(angle);
    return 0;
}

// With a coefficient of 1.5, 60 seconds set the timer to 90; without game data the factor is 1.
int SetLevelTime(lua_State* state)
{
    const float seconds = NumberAt(state, 1);
    const float coefficient = CPGameData::Instance ? CPGameData::Instance->LevelTimeCoefficient() : 1.0f;
    if (CPLevel::Instance)
        CPLevel::Instance->SetTimer(seconds * coefficient);
    return 0;
}

int GetCurrentMission(lua_State* state)
{
    lua_pushinteger(state, CPGameData::Instance ? CPGameData::Instance->MissionNumber() : 0);
    return 1;
}

int SetCurrentMission(lua_State* state)
{
    const int mission = ArgInteger(state, 1);
    if (CPGameData::Instance)
        CPGameData::Instance->SetMissionNumber(mission);
    return 0;
}

int ChangeCheckpointPosition(lua_State* state)
{
    const float x = NumberAt(state, 1), y = NumberAt(state, 2);
    if (CPLevel::Instance)
        CPLevel::Instance->MoveMarker(x, y);
    return 0;
}

int ShowCheckPoint(lua_State*)
{
    if (CPLevel::Instance)
        CPLevel::Instance->ShowCheckPoint();
    return 0;
}

}  // namespace ScriptApi
