/*
 * Scripts steer, arm and damage the player's car here, fire shots from objects and test rays
 * against the level. Functions on a given car go through OnCar or CarAt, while position and
 * heading come from the current level. Vectors built from script numbers are tested for finite
 * values before they reach the weapons system, a ray test or a rigid body. The direction functions
 * share one convention: angle 0 points along -y, and key presses become unit vectors first.
 */
#include "ScriptApi/PlayerFunctions.h"

#include <cmath>

#include <lua.hpp>

#include "Core/Utilities.h"
#include "Level/Level.h"
#include "Script/ScriptManager.h"
#include "ScriptApi/ScriptArgs.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {
constexpr float kTwoPi = 2 * kPi;
constexpr float kHalfPi = kPi / 2;
constexpr float kJumpFactor = 3.0f;
constexpr float kStraightAhead = 0.01f;

float NumberAt(lua_State* state, int index) { return static_cast<float>(ArgNumber(state, index)); }

SPVector3 VectorAt(lua_State* state, int first)
{
    return {NumberAt(state, first), NumberAt(state, first + 1), NumberAt(state, first + 2)};
}

CPPlayerCar* CarAt(lua_State* state, int index) { return ArgObject<CPPlayerCar>(state, index); }

// Does `act` to the car of the first argument; nothing for an empty handle. No results.
template <class Act>
int OnCar(lua_State* state, Act act)
{
    // The action runs before this returns, so lambdas may capture the caller's locals by
    // reference. Arguments they read themselves are read only when the car exists.
    if (CPPlayerCar* car = CarAt(state, 1))
        act(*car);
    return 0;
}

bool IsFinite(const SPVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Into [0, 2π]; anything but a finite angle gives 0.
float Wrapped(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // An angle of -π/2 becomes 3π/2. Exactly 2π stays as it is, because the second loop tests for
    // greater only.
    while (angle < 0)
        angle += kTwoPi;
    while (angle > kTwoPi)
        angle -= kTwoPi;
    return angle;
}

// The wanted direction of the key presses, each truncated toward zero, as a unit vector; zero
// when no key gives one.
SPVector3 KeyDirection(lua_State* state, int first)
{
    const int dx = ArgInteger(state, first), dy = ArgInteger(state, first + 1);
    return Vec3Normalize({static_cast<float>(dx), static_cast<float>(dy), 0});
}

float LevelHeading() { return CPLevel::Instance ? CPLevel::Instance->Heading() : 0.0f; }

// Null at any missing step: no object, no physics data or no body in it.
Platform::RigidBody* RigidBodyOf(const CPGameObject* object)
{
    const CPPhysicData* data = object ? PhysicDataOf(*object) : nullptr;
    return data ? data->RigidBody() : nullptr;
}

}  // namespace

namespace ScriptApi {

int InitPlayer(lua_State*)
{
    if (CPGameData::Instance)
        CPGameData::Instance->LoadPlayer();
    return 0;
}

int Shot(lua_State* state)
{
    const char* key = ArgCheckedString(state, 1);
    const CPGameObject* object = ArgObject<CPGameObject>(state, 2);
    const SPVector3 at = VectorAt(state, 3), along = VectorAt(state, 6);
    if (!object || !CPWeaponsSystem::Instance)
        return 0;
    // Offset and direction are given in the object's own space. Transforming both ends and
    // subtracting them cancels the object's position, leaving its rotation and scale. For an
    // unrotated object at (10, 0, 0), offset (0, -2, 1) and direction (0, -1, 0) give a shot at
    // (10, -2, 0) heading (0, -1, 0).
    const SPVector3 p = Vec3TransformCoord(at, object->WorldMatrix());
    const SPVector3 q = Vec3TransformCoord(at + along, object->WorldMatrix());
    const float length = std::hypot(q.x - p.x, q.y - p.y);
    // Only the xy part counts. A direction straight along z has no length there, so the shot is
    // created with a zero heading.
    const SPVector3 heading = length > 0 ? SPVector3{(q.x - p.x) / length, (q.y - p.y) / length, 0} : SPVector3{};
    if (IsFinite(p) && IsFinite(heading))
        CPWeaponsSystem::Instance->CreateShot(key, {p.x, p.y, 0}, heading, -1.0f, {}, 0);
    return 0;
}

int CrossPlayerRay(lua_State* state)
{
    const SPVector3 origin = VectorAt(state, 1), along = VectorAt(state, 4);
    const float length = Vec3Length(along);
    // A segment without a length or a finite end tests nothing and is not clear.
    const bool testable = length > 0 && std::isfinite(length) && IsFinite(origin);
    const SPVector3 direction = testable ? along / length : along;
    bool clear = false;
    if (CPLevel::Instance && testable) {
        SPRayQuery query;
        query.origin = origin;
        query.direction = direction;
        query.length = length;
        clear = !CPLevel::Instance->CrossRay(query);
    }
    // A clear segment returns the vector as passed, a blocked one its unit direction: (0, 3, 0)
    // comes back as (0, 3, 0) or (0, 1, 0). Without a level the answer is not clear.
    const SPVector3 result = clear ? along : direction;
    lua_pushboolean(state, clear);
    lua_pushnumber(state, result.x);
    lua_pushnumber(state, result.y);
    lua_pushnumber(state, result.z);
    return 4;
}

int SetCarParams(lua_State* state)
{
    return OnCar(state, [&](CPPlayerCar& car) { car.SetCarParams(NumberAt(state, 2), NumberAt(state, 3)); });
}

// The aim point takes arguments 1 to 3 and the object argument 4; an empty handle there still sets
// the aim, with an empty pointer.
int SetWeaponPos(lua_State* state)
{
    const SPVector3 aim = VectorAt(state, 1);
    if (CPLevel::Instance)
        CPLevel::Instance->SetWeaponPos(aim, CPPtr<CPGameObject>(ArgObject<CPGameObject>(state, 4)));
    return 0;
}

// Only x and y are returned, both 0 without a level or a car.
int GetPlayerPosition(lua_State* state)
{
    const CPPlayerCar* car = CPLevel::Instance ? CPLevel::Instance->Car().Get() : nullptr;
    const SPVector3 position = car ? car->GetPosition() : SPVector3{};
    lua_pushnumber(state, position.x);
    lua_pushnumber(state, position.y);
    return 2;
}

int SmartBomb(lua_State*)
{
    CPGameData* data = CPGameData::Instance;
    if (!data || data->ActiveConfig().superWeaponCount <= 0)
        return 0;
    // The super weapon places only its launch sound; the car is where it goes off.
    const CPPlayerCar* car = CPLevel::Instance ? CPLevel::Instance->Car().Get() : nullptr;
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot("super", car ? car->GetPosition() : SPVector3{}, {0, 0, 1}, -1.0f, {}, 0);
    // The count drops even when no weapons system exists. It changes before the menu command goes
    // out, so a handler that reads it sees the new value.
    data->SetActiveSuperWeaponCount(data->ActiveConfig().superWeaponCount - 1);
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByName("gamemenu", "update_game_interface", {});
    return 0;
}

int PlayerShot(lua_State*) { return 0; }

int Jump(lua_State* state)
{
    const CPGameObject* object = ArgObject<CPGameObject>(state, 1);
    const SPVector3 impulse = VectorAt(state, 2) * kJumpFactor;
    // A body is found only for a real object, so the object needs no test of its own. A script
    // vector of (0, 0, 5) arrives as an impulse of 15 along z.
    if (Platform::RigidBody* body = RigidBodyOf(object); body && IsFinite(impulse))
        body->ApplyImpulse(impulse, object->GetPosition());
    return 0;
}

int KillPlayer(lua_State* state)
{
    return OnCar(state, [](CPPlayerCar& car) { car.Kill(); });
}

int DamagePlayer(lua_State* state)
{
    CPPlayerCar* car = CarAt(state, 1);
    const float amount = NumberAt(state, 2);
    // Without a car the script gets true, not the false of a failed lookup.
    lua_pushboolean(state, car ? car->Damage(amount) : true);
    return 1;
}

int SetShot(lua_State* state)
{
    return OnCar(state, [&](CPPlayerCar& car) { car.SetShot(ArgBoolean(state, 2)); });
}

int SetMineShot(lua_State* state)
{
    return OnCar(state, [&](CPPlayerCar& car) { car.SetMineShot(ArgBoolean(state, 2)); });
}

int IsRigid(lua_State* state)
{
    lua_pushboolean(state, RigidBodyOf(ArgObject<CPGameObject>(state, 1)) != nullptr);
    return 1;
}

int SetCurrentWeapon(lua_State* state)
{
    const char* name = ArgCheckedString(state, 2);
    // The name is that of a child object in the car's tree, not a weapon key.
    return OnCar(state, [&](CPPlayerCar& car) { car.SetTurret(car.FindChild(name)); });
}

int SetPrevWeapon(lua_State* state)
{
    return OnCar(state, [](CPPlayerCar& car) { car.SelectPrevWeapon(); });
}

int SetNextWeapon(lua_State* state)
{
    return OnCar(state, [](CPPlayerCar& car) { car.SelectNextWeapon(); });
}

int GetPlayerDirection(lua_State* state)
{
    lua_pushnumber(state, Wrapped(LevelHeading()));
    return 1;
}

int GetMoveDirection(lua_State* state)
{
    const SPVector3 v = KeyDirection(state, 1);
    // No key held: straight ahead.
    float angle = v == SPVector3{} ? 0.0f : SafeAcos(-v.y);
    if (v.x < 0)
        angle = -angle;
    lua_pushnumber(state, Wrapped(angle));
    return 1;
}

int GetRotateDirection(lua_State* state)
{
    // The keys are arguments 3 and 4 here; the first two are not read.
    const SPVector3 v = KeyDirection(state, 3);
    // Rotating -y by the heading gives the way the car faces, so the angle below is relative to
    // the car, unlike in GetMoveDirection.
    const SPVector3 forward = Vec3TransformNormal({0, -1, 0}, MatrixRotationZ(LevelHeading()));
    // No key held: no steering.
    float angle = v == SPVector3{} ? 0.0f : SafeAcos(Vec3Dot(v, forward));
    // The sign of the cross product tells the side. At heading 0, keys (1, 0) give -π/2, the
    // opposite sign to GetMoveDirection.
    if (forward.y * v.x - forward.x * v.y < 0)
        angle = -angle;
    bool reverse = false;
    // A direction behind the car is reached in reverse, with the angle folded into the front half.
    // At heading 0, keys (1, 1) give -3π/4, which becomes -π/4 with reverse set; straight back
    // gives 0 with reverse set.
    if (std::fabs(angle) > kHalfPi) {
        reverse = true;
        angle = angle > 0 ? kPi - angle : -kPi - angle;
    }
    // Tested after the folding, so nearly straight back also counts as no steering.
    if (std::fabs(angle) < kStraightAhead)
        angle = 0;
    lua_pushnumber(state, angle);
    lua_pushboolean(state, reverse);
    return 2;
}

}  // namespace ScriptApi
