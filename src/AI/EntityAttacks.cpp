// The enemy's blows and shots, struck at the marked frames of its melee and fire animations: a
// melee blow that finds the car pushes and damages it, an "explosion" enemy's first blow blows
// the enemy up, and a firing enemy launches its weapon word's shots at the car.
#include <array>
#include <numbers>
#include <string_view>

#include "AI/Entity.h"
#include "Core/Random.h"
#include "Core/Utilities.h"
#include "Level/Level.h"
#include "Sound/Audio.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
constexpr float kImpulseScale = 3.0f;
constexpr float kAimAboveCar = 0.3f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

struct SPWeaponWord {
    std::string_view word;
    const char* shotKey;
    int shots;
    float spread;  // radians around the aim; 0 fires along it
};

constexpr std::array kWeaponWords{
    SPWeaponWord{"hmgun", "trasser22", 1, 0.1f},   SPWeaponWord{"hmgun2", "trasser222", 1, 0.1f},
    SPWeaponWord{"rocket", "srocket2", 1, 0.0f},   SPWeaponWord{"rocket2", "srocket3", 1, 0.0f},
    SPWeaponWord{"plasma", "plazma_shot2", 1, 0.0f}, SPWeaponWord{"mgun", "trasser21", 1, 0.0f},
    SPWeaponWord{"lgun", "trasser21", 1, 0.0f},    SPWeaponWord{"shotgun", "trasser23", 8, 0.4f},
};

const SPWeaponWord* WeaponOf(const std::string& word)
{
    for (const SPWeaponWord& weapon : kWeaponWords)
        if (weapon.word == word)
            return &weapon;
    return nullptr;
}

// The rotation that turns (0, 1, 0) onto the unit vector `aim`; straight down y it is a half turn
// about x, straight up y none.
SPMatrix RotationFromUp(const SPVector3& aim)
{
    const SPVector3 axis{aim.z, 0.0f, -aim.x};
    if (axis.x == 0.0f && axis.z == 0.0f)
        return aim.y < 0.0f ? MatrixRotationX(std::numbers::pi_v<float>) : MatrixIdentity();
    return MatrixRotationAxis(axis, SafeAcos(aim.y));
}

// A unit vector within `spread` radians of the aim that `toAim` stands for, at a random azimuth.
SPVector3 SpreadAround(const SPMatrix& toAim, float spread)
{
    const float r1 = static_cast<float>(GameRand());
    const float r2 = static_cast<float>(GameRand());
    const float scale = 1.0f / static_cast<float>(kRandMax);
    const SPMatrix jitter = MatrixRotationYawPitchRoll(kTwoPi * r2 * scale, 0.0f, spread * r1 * scale);
    return Vec3TransformNormal(Vec3TransformNormal({0.0f, 1.0f, 0.0f}, jitter), toAim);
}

void PlayHitSound(SPSoundMap& sounds, const char* key)
{
    const std::string& name = sounds[key];  // a missing key stays, with no sound
    if (CNAudio::Instance)
        CNAudio::Instance->PlayByName(name, false);
}
}  // namespace

void AI_Entity::ResolveAttack(bool second)
{
    CPLevel* level = CPLevel::Instance;
    CPGameObject* car = level ? level->PlayerCar() : nullptr;
    if (!car || !vehicle || !model)
        return;
    const bool melee1 = animation.name == "melee1";
    const bool melee2 = animation.name == "melee2";
    const bool fire = animation.name == "fire";
    if (!melee1 && !melee2 && !fire)
        return;
    const SPAttackInfo& record = melee1 ? kind.meleeAttack1 : melee2 ? kind.meleeAttack2 : kind.fireAttack;
    const SPVector3& mount = second ? record.secondOffset : record.attackOffset;

    const SPVector3 heading = Vec3Normalize({vehicle->Forward().x, vehicle->Forward().y, 0.0f});
    const SPMatrix toWorld = MatrixRotationZ(SignedFlatAngle(forwardAxis, heading));
    const SPVector3 carAt = car->GetPosition();
    const SPVector3 enemyAt = vehicle->Position();
    const SPVector3 toCar = Vec3Normalize(carAt - enemyAt);
    const SPVector3 mountAt = Vec3TransformNormal(mount, toWorld) + enemyAt;

    if (fire) {
        const SPWeaponWord* weapon = WeaponOf(kind.attackWord);
        CPWeaponsSystem* weapons = CPWeaponsSystem::Instance;
        if (!weapon || !weapons)
            return;
        const SPVector3 aim = Vec3Normalize(carAt + SPVector3{0.0f, 0.0f, kAimAboveCar} - mountAt);
        const SPMatrix toAim = weapon->spread > 0.0f ? RotationFromUp(aim) : MatrixIdentity();
        for (int shot = 0; shot < weapon->shots; ++shot) {
            const SPVector3 direction = weapon->spread > 0.0f ? SpreadAround(toAim, weapon->spread) : aim;
            weapons->CreateShot(weapon->shotKey, mountAt, direction, -1.0f, nullptr, 0);
        }
        return;
    }

    if (melee1 && kind.attackWord == "explosion") {
        if (CPWeaponsSystem::Instance)
            CPWeaponsSystem::Instance->CreateShot("rocket_exp2", mountAt, toCar, -1.0f, nullptr, 0);
        SelfDestruct();
        return;
    }

    SPRayQuery reach = MeleeRay(enemyAt, toCar, mount.Length());
    level->CrossRayWithPlayer(reach, true);
    if (reach.hitOwner.Get() != car)
        return;

    PlayHitSound(kind.animationSounds, melee1 ? "hit1" : "hit2");
    const SPVector3 blowDirection = Vec3TransformNormal(record.attackDirection, toWorld);
    if (CPPhysicData* physics = PhysicDataOf(*car); physics && physics->RigidBody())
        physics->RigidBody()->ApplyImpulse(blowDirection * (kImpulseScale * record.attackImpulse), mountAt);
    car->Damage(mountAt, mountAt, record.attackDamage, 0.0f, false, 0.0f);
}
