/*
 * Reads script arguments, gathers enemy facts from the level, its car, the mission data, the enemy
 * database and the AI task, and pushes the answers as Lua results. The level, game data, database
 * and AI task may each be absent, so their pointers are tested before use. Choosing a kind draws
 * from a near source first and a check point second; choosing a place takes the kind's prototype
 * and tests candidate points against the level's border and its colliding objects. The helper
 * lists are static and shared between calls, so these functions must not run on two threads at
 * once.
 */
#include "ScriptApi/EnemyFunctions.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "AI/EnemyDatabase.h"
#include "AI/Task.h"
#include "Core/Log.h"
#include "Core/Random.h"
#include "Level/Level.h"
#include "ScriptApi/ScriptArgs.h"
#include "World/GameData.h"

namespace {
constexpr float kNearSourceFrom = 60.0f;
constexpr float kNearSourceTo = 70.0f;
// A lose distance of 200 gives a spawn distance of 210, which puts candidates 105 units from the
// car along an axis, since half of it is used.
constexpr float kSpawnDistanceFactor = 1.05f;
constexpr float kEdgeBand = 20.0f;
constexpr float kFixedOffset = 2.0f;
constexpr float kMovingSpeed = 2.0f;
constexpr int kSpawnTries = 10;

struct SPSpawnPoint {
    float x = 0.0f;
    float y = 0.0f;
};

const CPPlayerCar* LevelCar() { return CPLevel::Instance ? CPLevel::Instance->Car().Get() : nullptr; }

SPVector3 CarPosition()
{
    const CPPlayerCar* car = LevelCar();
    return car ? car->GetPosition() : SPVector3{};
}

// Null stands for a missing AI task as well as an unknown kind, so the caller handles both in one
// way.
const AI_Entity* PrototypeOf(const std::string& kind)
{
    if (!AI_Task::Instance)
        return nullptr;
    const auto found = AI_Task::Instance->Prototypes().find(kind);
    return found == AI_Task::Instance->Prototypes().end() ? nullptr : found->second.Get();
}

// A number of the generator below n, or the given centre of the range when n is below 1: a short
// spawn distance never takes a remainder by zero.
float RandomBelowOr(int n, float centre) { return n >= 1 ? static_cast<float>(GameRand() % n) : centre; }

// A point half the spawn distance in front of the car, turned aside by up to an eighth of it.
SPSpawnPoint AheadOfCar(const CPPlayerCar& car, float spawnDistance)
{
    // With a spawn distance of 210, k is a whole number below 52, and subtracting 26.25 centres it
    // on the car's axis. Below a distance of 4 the fallback equals that centre, so the point lies
    // straight ahead.
    const float k = RandomBelowOr(TruncateToInt(spawnDistance * 0.25f), spawnDistance * 0.125f);
    const SPVector3 local{k - spawnDistance * 0.125f, -spawnDistance * 0.5f, 0.0f};
    // Normalising brings every sideways choice back to the same distance from the car. Only x and
    // y are used afterwards, so a tilted car gets a point somewhat nearer on the plane.
    const SPVector3 offset =
        Vec3Normalize(Vec3TransformNormal(local, MatrixRotationQuaternion(car.GetRotation()))) * (spawnDistance * 0.5f);
    const SPVector3& at = car.GetPosition();
    return {at.x + offset.x, at.y + offset.y};
}

// A point on the border of the square of the spawn distance's side around the car.
SPSpawnPoint OnSquareAroundCar(const SPVector3& car, float spawnDistance)
{
    const float h = spawnDistance * 0.5f;
    const int n = TruncateToInt(spawnDistance);
    // The draws stand in separate statements because their order decides which random number
    // serves which purpose.
    const bool alongX = GameRand() % 2 == 1;
    // With a distance of 210, h is 105 and a draw of 30 modulo 210 gives -75 along the side.
    const float along = RandomBelowOr(n, h) - h;
    const float across = GameRand() % 2 == 0 ? h : -h;
    return alongX ? SPSpawnPoint{car.x + along, car.y + across} : SPSpawnPoint{car.x + across, car.y + along};
}

bool InsideEdgeBand(const SPSpawnPoint& p, const CPLevel& level)
{
    // The level is centred on the origin: an extent of 1000 allows -480 to 480, borders included.
    // An extent below 40 leaves no valid point, and a coordinate that is not a number fails the
    // comparisons.
    const float hx = level.ExtentX() * 0.5f - kEdgeBand, hy = level.ExtentY() * 0.5f - kEdgeBand;
    return -hx <= p.x && p.x <= hx && -hy <= p.y && p.y <= hy;
}

// No colliding object of the level touches the enemy's sphere at the point, the ground tiles
// under every point aside; the level's query has already tested each object's collision box
// against the sphere. The list is reused and holds no object after the test.
bool ClearOfObjects(const SPSpawnPoint& p, const CPLevel& level, const AI_Entity& prototype)
{
    static std::vector<CPPtr<CPGameObject>> touching;
    // A prototype without a vehicle is tested as a sphere of radius zero at the kind's height.
    const float radius = prototype.vehicle ? prototype.vehicle->Radius() : 0.0f;
    level.QuerySphere({p.x, p.y, prototype.kind.height}, radius, touching);
    bool clear = true;
    for (const CPPtr<CPGameObject>& object : touching)
        clear = clear && (!object->HasCollision() || IsGroundTile(*object));
    touching.clear();
    return clear;
}

// The tries of a spawn point: whether one was accepted, and the last one tried.
bool FindSpawnPoint(const AI_Entity& prototype, const CPLevel& level, const CPPlayerCar& car, bool fixed,
                    SPSpawnPoint& point)
{
    const float spawnDistance = prototype.kind.loseDistance * kSpawnDistanceFactor;
    // Computed before the loop because the tries overwrite the point; a request for (10, 20) is
    // thus tested at (12, 22) and the offset never adds up.
    const SPSpawnPoint fixedPoint{point.x + kFixedOffset, point.y + kFixedOffset};
    for (int i = 0; i < kSpawnTries; ++i) {
        // A moving car gets a point ahead in about four tries of five, otherwise one on the
        // square. At or below the speed limit the square is used without drawing for the choice.
        if (fixed)
            point = fixedPoint;
        else if (level.CarSpeed() > kMovingSpeed && GameRand() % 5 > 0)
            point = AheadOfCar(car, spawnDistance);
        else
            point = OnSquareAroundCar(car.GetPosition(), spawnDistance);
        // The border test comes first, so a point outside costs no object query.
        if (InsideEdgeBand(point, level) && ClearOfObjects(point, level, prototype))
            return true;
    }
    // The point still holds the last one tried, which goes to the script together with the false
    // result.
    return false;
}

bool IsNearSource(const SPEnemySource& source, bool side, const CPPlayerCar& car)
{
    if (source.flag != side)
        return false;
    const float distance = (source.position - car.GetPosition()).Length();
    return distance > kNearSourceFrom && distance < kNearSourceTo;
}

const std::vector<SPEnemySource>* SourcesOf(const std::string& key)
{
    return CPGameData::Instance ? &CPGameData::Instance->Mission().Sources(key) : nullptr;
}

const SPEnemySource* PickNearSource(const std::string& key, bool side)
{
    const std::vector<SPEnemySource>* sources = SourcesOf(key);
    const CPPlayerCar* car = LevelCar();
    if (!sources || !car)
        return nullptr;
    static std::vector<const SPEnemySource*> near;
    // The pointers of the previous call remain in the list and may be stale by now, so it is
    // emptied before anything is read.
    near.clear();
    for (const SPEnemySource& source : *sources)
        if (IsNearSource(source, side, *car))
            near.push_back(&source);
    if (near.empty())
        return nullptr;
    // The unsigned cast keeps the index from being negative, and the empty case has already
    // returned, so there is no remainder by zero. A draw of 7 with three near sources picks index
    // 1.
    return near[static_cast<unsigned>(GameRand()) % near.size()];
}

// The kinds of check point `number`, counted from 1; none outside the mission.
const SPPercentList* CheckpointKinds(int number)
{
    if (!CPGameData::Instance)
        return nullptr;
    // Widening before the subtraction keeps the smallest int from overflowing; number 1 becomes
    // index 0.
    const SPMissionCheckpoint* checkpoint = CPGameData::Instance->Mission().Checkpoint(std::int64_t{number} - 1);
    return checkpoint ? &checkpoint->enemies : nullptr;
}

int PushSpawnPoint(lua_State* state, bool found, float x, float y)
{
    lua_pushboolean(state, found);
    lua_pushnumber(state, x);
    lua_pushnumber(state, y);
    return 3;
}

}  // namespace

namespace ScriptApi {

int GetEnemyData(lua_State* state)
{
    const char* type = ArgCheckedString(state, 1);
    const SPEnemyData none;
    // Without a database the default record is pushed, so the script still receives five results.
    const SPEnemyData& data = CPEnemyDatabase::Instance ? CPEnemyDatabase::Instance->Get(type) : none;
    lua_pushnumber(state, data.number1);
    PushText(state, data.text1);
    lua_pushnumber(state, data.number2);
    PushText(state, data.text2);
    PushText(state, data.text3);
    return 5;
}

int AddEnemy(lua_State* state)
{
    const std::string kind = ArgString(state, 1);
    const double x = ArgNumber(state, 2), y = ArgNumber(state, 3);
    if (!AI_Task::Instance)
        return 0;
    // Tested after narrowing, because a number such as 1e300 is finite as a double but not as a
    // float.
    if (!std::isfinite(static_cast<float>(x)) || !std::isfinite(static_cast<float>(y))) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "AddEnemy: %s not spawned at a position that is not finite\n",
                     kind.c_str());
        return 0;
    }
    AI_Task::Instance->AddEnemy(kind, static_cast<float>(x), static_cast<float>(y));
    return 0;
}

int GetAICount(lua_State* state)
{
    const std::size_t count = AI_Task::Instance ? AI_Task::Instance->EntityList().Count() : 0;
    lua_pushnumber(state, static_cast<lua_Number>(count));
    return 1;
}

int DumpAIInfo(lua_State*)
{
    if (AI_Task::Instance)
        AI_Task::Instance->EntityList().Dump();
    return 0;
}

int GetPositionForEnemy(lua_State* state)
{
    const std::string kind = ArgString(state, 1);
    // Lua counts numbers as strings here, so either turns the fixed position on; nil, a boolean or
    // a missing argument leaves it off.
    const bool fixed = lua_isstring(state, 3) != 0;
    SPSpawnPoint point{static_cast<float>(ArgNumber(state, 4)), static_cast<float>(ArgNumber(state, 5))};
    const SPVector3 car = CarPosition();
    const AI_Entity* prototype = PrototypeOf(kind);
    if (!prototype) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "GetPositionForEnemy: no enemy kind %s\n", kind.c_str());
        return PushSpawnPoint(state, false, car.x, car.y);
    }
    // A car exists only through a level, so passing this test also makes the level dereference
    // below valid.
    if (!LevelCar())
        return PushSpawnPoint(state, false, car.x, car.y);
    const bool found = FindSpawnPoint(*prototype, *CPLevel::Instance, *LevelCar(), fixed, point);
    return PushSpawnPoint(state, found, point.x, point.y);
}

int GetEnemyType(lua_State* state)
{
    // The first argument is read twice: as a check point number and as the key of the sources.
    const int number = ArgInteger(state, 1);
    const std::string key = ArgString(state, 1);
    const bool side = ArgBoolean(state, 2);
    static const std::string kNoKind;
    const std::string* kind = &kNoKind;
    SPVector3 at = CarPosition();
    // A near source wins over the check point. Only then does the position become the source's;
    // otherwise it stays the car's, and the second result tells the script which it got.
    const SPEnemySource* source = PickNearSource(key, side);
    if (source) {
        kind = &PickPercent(source->enemies);
        at = source->position;
    } else if (const SPPercentList* kinds = CheckpointKinds(number)) {
        kind = &PickPercent(*kinds);
    }
    PushText(state, *kind);
    lua_pushboolean(state, source != nullptr);
    lua_pushnumber(state, at.x);
    lua_pushnumber(state, at.y);
    return 4;
}

int IsEnemySourceNear(lua_State* state)
{
    // The side comes first and the key second, the reverse of GetEnemyType.
    const bool side = ArgBoolean(state, 1);
    const std::string key = ArgString(state, 2);
    const std::vector<SPEnemySource>* sources = SourcesOf(key);
    const CPPlayerCar* car = LevelCar();
    bool near = false;
    if (sources && car)
        for (const SPEnemySource& source : *sources)
            near = near || IsNearSource(source, side, *car);
    lua_pushboolean(state, near);
    return 1;
}

}  // namespace ScriptApi
