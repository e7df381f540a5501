#include "Vehicles/PlayerCarShared.h"

#include "Core/Random.h"
#include "Scene/GameObject.h"
#include "Script/ScriptManager.h"
#include "Vehicles/WeaponsSystem.h"

void SendByName(const char* name, const char* command, const std::string& parameters)
{
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByName(name, command, parameters);
}

void SpawnByKey(const std::string& key, const SPVector3& position, const SPVector3& direction, float value,
                const CPPtr<CPGameObject>& owner, std::uint32_t extra)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(key, position, direction, value, owner, extra);
}

SPVector3 WorldPosition(const CPGameObject& object)
{
    const SPMatrix& world = object.WorldMatrix();
    return {world[3][0], world[3][1], world[3][2]};
}

float RandomUnit() { return static_cast<float>(GameRand()) / static_cast<float>(kRandMax); }
