/*
 * Hands shot requests to the weapons system, dropping them when there is none, and reads an
 * object's place from its world matrix.
 */
#include "Vehicles/PlayerCarShared.h"

#include "Scene/GameObject.h"
#include "Vehicles/WeaponsSystem.h"

void SpawnByKey(const std::string& key, const SPVector3& position, const SPVector3& direction, float value,
                const CPPtr<CPGameObject>& owner, std::uint32_t extra)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(key, position, direction, value, owner, extra);
}

SPVector3 WorldPosition(const CPGameObject& object)
{
    // Row 3 holds the translation.
    const SPMatrix& world = object.WorldMatrix();
    return {world[3][0], world[3][1], world[3][2]};
}

