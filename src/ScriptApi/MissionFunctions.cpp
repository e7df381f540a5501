/*
 * Scripts load a mission into the game data here and then read its check points by index.
 * CheckpointAt turns a missing game data object or an unknown index into null, and the callers
 * answer that with zeros or by doing nothing. SetBonus makes two random choices in turn: whether
 * anything drops, then which bonus.
 */
#include "ScriptApi/MissionFunctions.h"

#include <algorithm>
#include <string>

#include <lua.hpp>

#include "AI/Task.h"
#include "Core/Random.h"
#include "Level/Level.h"
#include "Platform/Clock.h"
#include "ScriptApi/ScriptArgs.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {

// Passed to the mission loader as a callback; without an AI_Task no kind counts as an enemy.
bool IsEnemyKind(const std::string& kind)
{
    return AI_Task::Instance && AI_Task::Instance->Prototypes().contains(kind);
}

const SPMissionCheckpoint* CheckpointAt(lua_Integer index)
{
    return CPGameData::Instance ? CPGameData::Instance->Mission().Checkpoint(index) : nullptr;
}

}  // namespace

namespace ScriptApi {

int LoadMissionInfo(lua_State* state)
{
    const std::string fileName = ArgString(state, 1);
    if (!CPGameData::Instance)
        return 0;
    static const CPMissionInfo::LevelSources kNoLevel;
    CPGameData::Instance->LoadMissionInfo(fileName, CPLevel::Instance ? CPLevel::Instance->Sources() : kNoLevel, IsEnemyKind);
    return 0;
}

int GetCheckPointsCount(lua_State* state)
{
    const std::size_t count = CPGameData::Instance ? CPGameData::Instance->Mission().Checkpoints().size() : 0;
    lua_pushinteger(state, static_cast<lua_Integer>(count));
    return 1;
}

int GetCheckPointInfo(lua_State* state)
{
    const SPMissionCheckpoint* checkpoint = CheckpointAt(ArgInteger(state, 1));
    // Must outlive the reference below, which binds to it when there is no check point.
    const SPMissionCheckpoint none;
    const SPMissionCheckpoint& c = checkpoint ? *checkpoint : none;
    lua_pushinteger(state, c.value2);
    lua_pushinteger(state, c.value3);
    lua_pushinteger(state, c.value4);
    lua_pushnumber(state, c.firstValue);
    return 4;
}

// The generator is seeded from the millisecond clock first, as the game always did: every later
// user of the generator sees the new sequence.
int SetBonus(lua_State* state)
{
    const float x = static_cast<float>(ArgNumber(state, 1)), y = static_cast<float>(ArgNumber(state, 2));
    const SPMissionCheckpoint* checkpoint = CheckpointAt(ArgInteger(state, 3));
    if (!checkpoint)
        return 0;
    // A check point was found, so the game data exists and needs no second test.
    const float coefficient = CPGameData::Instance->BonusChanceCoefficient();
    const double scaled = static_cast<double>(checkpoint->bonusChance) * coefficient;
    // The clamp keeps a huge product within the integer's range before the cast, which drops the
    // fraction: 25 * 1.5 gives 37.
    const auto limit = static_cast<std::int64_t>(std::clamp(scaled, -1e9, 1e9));
    GameSeedRand(Platform::Clock::Current().Milliseconds());
    // With a limit of 30, a roll of 30 still drops a bonus and 31 does not.
    if (GameRand() % 100 > limit)
        return 0;
    // An empty key means no bonus was picked, so nothing drops even after a successful roll.
    const std::string& key = PickPercent(checkpoint->bonuses);
    if (!key.empty() && CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(key, {x, y, 0}, {x, y, 0}, -1.0f, {}, 0);
    return 0;
}

}  // namespace ScriptApi
