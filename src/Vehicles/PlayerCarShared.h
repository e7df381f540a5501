// What the player car's sources share: the sounds' play calls, the commands to the scripts, the
// spawns through the weapons system and the ratios of the ammunition model.
#pragma once

#include <cstdint>
#include <string>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"
#include "Script/ScriptManager.h"
#include "Sound/Sound.h"

class CPGameObject;

constexpr std::uint32_t kLoopSound = 1;

// a / b, or 0 when b is not above 0: a record without a capacity or a rate gives no cost.
inline float SafeRatio(float a, float b) { return b > 0.0f ? a / b : 0.0f; }

inline void PlayLooped(const CPPtr<CNSound>& sound)
{
    if (sound)
        sound->Play(0, kLoopSound);
}
inline void PlayOnce(const CPPtr<CNSound>& sound)
{
    if (sound)
        sound->Play(0, 0);
}
inline void StopSound(const CPPtr<CNSound>& sound)
{
    if (sound)
        sound->Stop();
}

// "update_game_interface" to the script "gamemenu".
inline void RefreshGameInterface() { SendByName("gamemenu", "update_game_interface"); }
void SpawnByKey(const std::string& key, const SPVector3& position, const SPVector3& direction, float value,
                const CPPtr<CPGameObject>& owner, std::uint32_t extra);
// The world position of an object: the translation of its world matrix.
SPVector3 WorldPosition(const CPGameObject& object);
