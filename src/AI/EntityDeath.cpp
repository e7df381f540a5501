// How an enemy takes blows, dies once (kind count, reward, gibs, the report to the level
// scripts), leaves play on the ground or by vanishing, and how its corpse waits, sinks and is
// finished for the enemy list to remove.
#include <cstdint>
#include <limits>
#include <numbers>

#include "AI/Entity.h"
#include "AI/Task.h"
#include "Core/Random.h"
#include "Script/ScriptManager.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {
// Only enemies of at most this life take a blow meant for weak ones.
constexpr float kWeakLife = 5.0f;
constexpr const char* kMachineBleed = "oil1";
constexpr const char* kGibbingBleed = "blood1";
constexpr int kFewestGibs = 5;
constexpr int kGibChoices = 5;
// A corpse waits this long after its death animation, then sinks at this pace for this long.
constexpr float kCorpseWait = 4.0f;
constexpr float kSinkPerSecond = 0.3f;
constexpr float kSinkTime = 10.0f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float RandomTurn() { return kTwoPi * GameRandUnit(); }

// The score grows by the reward, held within the 32-bit range.
std::int32_t RaisedScore(std::int32_t score, int reward)
{
    const std::int64_t sum = static_cast<std::int64_t>(score) + reward;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

void PayReward(int reward)
{
    CPGameData* data = CPGameData::Instance;
    if (!data)
        return;
    data->SetMoney(data->Money() + static_cast<float>(reward));
    data->SetCurrentScore(RaisedScore(data->CurrentScore(), reward));
}

void Spawn(const std::string& key, const SPVector3& position, const SPVector3& direction)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(key, position, direction, -1.0f, nullptr, 0);
}
}  // namespace

void TakeBodyOutOfPlay(CPGameObject& model)
{
    if (CPPhysicData* physics = PhysicDataOf(model)) {
        physics->SetHold(false);
        physics->Disable();
    }
    if (CPPhysics::Instance)
        CPPhysics::Instance->DeactivateObject(model);
    model.SetCollision(false);
}

void AI_Entity::Damage(const SPVector3& at, const SPVector3& direction, float amount, float valueB, bool silent,
                       float valueD)
{
    const bool noBleed = valueB != 0.0f;
    const bool machinesOnly = silent;
    const bool weakOnly = valueD != 0.0f;
    if (dead || !model)
        return;
    if (weakOnly && life > kWeakLife)
        return;
    HoldBody(false);
    if (machinesOnly && kind.bleedKey != kMachineBleed)
        return;
    life -= amount;
    if (!noBleed)
        Spawn(kind.bleedKey, at, -direction * amount);
    if (life > 0.0f)
        return;
    if (!died) {
        if (AI_Task::Instance)
            AI_Task::Instance->DecrementKindCount(kindName);
        PayReward(kind.reward);
        if (gibOnDeath && kind.bleedKey == kGibbingBleed)
            BurstIntoGibs();
        ReportDeath();
    }
    died = true;
    EnterState(kDeath);
}

void AI_Entity::BurstIntoGibs()
{
    model->SetVisible(false);
    const SPVector3 centre = model->GetPosition() + SPVector3{0.0f, 0.0f, kind.height};
    const int count = GameRand() % kGibChoices + kFewestGibs;
    SPVector3 direction{0.0f, 0.0f, 1.0f};
    for (int gib = 0; gib < count; ++gib) {
        const float roll = RandomTurn();
        const float pitch = RandomTurn();
        const float yaw = RandomTurn();
        direction = Vec3TransformNormal(direction, MatrixRotationYawPitchRoll(yaw, pitch, roll));
        Spawn(GameRand() % 2 == 1 ? "gib1" : "gib2", centre, direction);
    }
}

void AI_Entity::TakeOutOfPlay(bool finish)
{
    dead = true;
    TakeBodyOutOfPlay(*model);
    // A corpse keeps its kind, so that it is drawn and its animation runs through its fall, its
    // wait and its sinking; an enemy finished at once is drawn no more.
    if (finish) {
        finished = true;
        model->SetKind(CPGameObject::kOwnBody);
    }
}

void AI_Entity::ReportVanishing()
{
    if (reportedInvisible || reportedDeath)
        return;
    SendByCategory("level", "enemy_invisible", kindName);
    if (AI_Task::Instance)
        AI_Task::Instance->DecrementKindCount(kindName);
    reportedInvisible = true;
}

void AI_Entity::Vanish()
{
    vanished = true;
    life = 0.0f;
    ReportVanishing();
    TakeOutOfPlay(true);
}

void AI_Entity::SelfDestruct()
{
    // Its own blast hurts only machines, so it cannot be left to the blast's damage to count it
    // gone; a vanishing already reported has counted it.
    if (!died && !reportedInvisible && AI_Task::Instance)
        AI_Task::Instance->DecrementKindCount(kindName);
    died = true;
    EnterState(kDeath);
    ReportDeath();
}

void AI_Entity::StepDeathState()
{
    life = 0.0f;
    if (vanished)
        ReportVanishing();
    const std::string name = GameRand() % 2 == 0 ? "death1" : "death2";
    if (!dead && !vanished) {
        PlayAnimation(name, true, false, -1, -1);
        SetStateSound(name);
    }
    TakeOutOfPlay(false);
}

void AI_Entity::StepDead(float seconds)
{
    if (vanished) {
        if (!finished) {
            life = 0.0f;
            ReportVanishing();
            TakeOutOfPlay(true);
        }
        return;
    }
    stateTimer += seconds;
    if (stateTimer <= kCorpseWait)
        return;
    sinkTime += seconds;
    model->SetShadow(false);
    SPVector3 at = model->GetPosition();
    at.z -= kSinkPerSecond * seconds;
    model->SetPosition(at);
    model->UpdateTransform();
    if (sinkTime > kSinkTime)
        finished = true;
}
