// The enemy functions on the demo level with a mission of its own: spawn points near the car (a
// fixed point, the square around the car, the point ahead of a moving car, the edge band and the
// level's objects), the kinds chosen from sources 60 to 70 units away or from the check points,
// the enemy-type records, and the count of live enemies until the list's next update. A short
// fuzz run sends random arguments into the functions.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "AI/EnemyDatabase.h"
#include "AI/Task.h"
#include "ArgumentFuzzer.h"
#include "Core/Log.h"
#include "Level/Level.h"
#include "ScriptApi/EnemyFunctions.h"
#include "ScriptApiFixture.h"
#include "Vehicles/Physics.h"

namespace {

// Drives the enemy script functions through real Lua calls on a loaded level and compares what
// comes back with distances worked out here in C++. The fixture sets up the enemy records, the
// physics and the AI task, then loads the level and its mission, and hooks the log last, so a test
// sees only messages from its own calls. A test places the car, calls a function by its script
// text and checks the joined results, or reads a spawn point back through Lua globals. Spawn
// points and kinds are drawn at random, so those tests repeat the draw and check the allowed
// outcomes.
struct SPFound {
    bool found = false;
    float x = 0.0f;
    float y = 0.0f;
};

class EnemyFunctionsTest : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        CopyDemoData();
        enemyTypes = std::make_unique<CPEnemyDatabase>();
        enemyTypes->Load("data\\enemies.dat");
        physics = MakeManaged<CPPhysics>();
        ai = MakeManaged<AI_Task>();
        // Check point 1 has a walker in 30 of 100 draws; the gate feeds it with scouts, the hill
        // (flag 0) with walkers.
        TempWorkingFolder::PutFile("Data/Levels/test.mis",
                                   "20 1 0 0 walker,30 0 x,100\n"
                                   "30 2 0 0 scout,100 0 x,100\n"
                                   "sources\n"
                                   "gate 1 1 1 scout,100\n"
                                   "hill 1 0 1 walker,100\n");
        Run("InitLevel('demo') LoadMissionInfo('test.mis')");
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
    }
    void TearDown() override
    {
        // The sink writes into log through the captured this, so it is taken off before anything
        // else goes.
        CPLog::SetSink({});
        // The level is deleted while the physics and the AI task still exist; their references are
        // dropped before the base class tears down.
        DeleteLevel();
        ai = nullptr;
        physics = nullptr;
        enemyTypes.reset();
        ScriptApiFixture::TearDown();
    }

    CPLevel& Level() { return *CPLevel::Instance; }
    CPPlayerCar& Car() { return *Level().Car(); }
    // Moves the car and refreshes its transform at once, so a script call that follows does not
    // meet the old place.
    void PutCar(const SPVector3& at)
    {
        Car().SetPosition(at);
        Car().UpdateTransform();
    }
    SPVector3 Gate() const { return CPLevel::Instance->Sources().at("gate"); }
    // Reads the live prototype, so a test that changes loseDistance changes this result too. A
    // loseDistance of 0.5 gives 0.525; the tests expect points at half of that from the car.
    float WalkerSpawnDistance() const { return ai->Prototypes().at("walker")->kind.loseDistance * 1.05f; }

    // Stores the three results in the Lua globals found, px and py, then reads them back with C++
    // types. Each getglobal pushes one value, so the three are popped together at the end to leave
    // the stack as it was.
    SPFound Position(const std::string& arguments)
    {
        Run("found, px, py = GetPositionForEnemy(" + arguments + ")");
        lua_State* state = caller->State();
        SPFound result;
        lua_getglobal(state, "found");
        result.found = lua_toboolean(state, -1) != 0;
        lua_getglobal(state, "px");
        result.x = static_cast<float>(lua_tonumber(state, -1));
        lua_getglobal(state, "py");
        result.y = static_cast<float>(lua_tonumber(state, -1));
        lua_pop(state, 3);
        return result;
    }
    // The point lies on the border of the square of side 2h around the car.
    static bool OnSquare(const SPFound& p, const SPVector3& car, float h)
    {
        const float dx = p.x - car.x, dy = p.y - car.y;
        const float edge = 1e-3f;
        // One coordinate must be h away from the car and the other must lie from -h up to but not
        // including h. The corner at +h, +h therefore belongs to neither side, while the one at
        // -h, -h belongs to both.
        const bool onX = std::fabs(std::fabs(dx) - h) < edge && dy >= -h - edge && dy < h;
        const bool onY = std::fabs(std::fabs(dy) - h) < edge && dx >= -h - edge && dx < h;
        return onX || onY;
    }
    bool Logged(const std::string& start) const
    {
        // A search with rfind from position 0 can match only at the start of the line, so this is
        // a prefix test.
        for (const std::string& line : log)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    std::unique_ptr<CPEnemyDatabase> enemyTypes;
    CPPtr<CPPhysics> physics;
    CPPtr<AI_Task> ai;
    std::vector<std::string> log;
};

TEST_F(EnemyFunctionsTest, AFixedPointIsOffsetByTwoAndTestedAgainstTheEdgeBandAndTheLevelsObjects)
{
    // Both coordinates gain 2 before the test: 10, 10 becomes 12, 12. An x of 38 lands on 40 and
    // passes, 38.5 lands on 40.5 and fails; a y of -42 and -42.5 splits the same way at -40 and
    // -40.5. The number 7 works as a fixed flag just as the text 'fixed' does. A rejected point is
    // still returned, so x and y are checked in every row.
    struct Case {
        const char* arguments;
        bool found;
        float x, y;
    } cases[] = {
        {"'walker', 0, 'fixed', 10, 10", true, 12, 12},
        {"'walker', 0, 7, 10, -3", true, 12, -1},
        {"'walker', 0, '', 38, -42", true, 40, -40},
        {"'walker', 0, 'fixed', 38.5, 0", false, 40.5, 2},
        {"'walker', 0, 'fixed', 0, -42.5", false, 2, -40.5},
        {"'walker', 0, 'fixed', -32, -27", false, -30, -25},
        {"'scout', 0, 'fixed', 18, -12", false, 20, -10},
    };
    for (const Case& c : cases) {
        const SPFound p = Position(c.arguments);
        EXPECT_EQ(p.found, c.found) << c.arguments;
        EXPECT_FLOAT_EQ(p.x, c.x) << c.arguments;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.arguments;
    }
    // The crate (at -30, -25) and the tree (at 20, -10) rejected the last two; an enemy does too.
    Run("AddEnemy('walker', 12, 12)");
    // This is the first row's call again, which passed while 12, 12 was free.
    EXPECT_FALSE(Position("'walker', 0, 'fixed', 10, 10").found) << "an enemy stands there";
}

TEST_F(EnemyFunctionsTest, WithoutAFixedFlagTheCandidatesLieOnTheSquareAroundTheCarOrAreAllRejected)
{
    const float h = WalkerSpawnDistance() * 0.5f;
    PutCar({0, 0, 0});
    // None of these three values counts as a fixed flag, so the 0, 0 behind them is ignored; as a
    // fixed point it would come back as 2, 2.
    for (const char* flag : {"nil", "true", "{}"}) {
        const SPFound p = Position(std::string("'walker', 0, ") + flag + ", 0, 0");
        EXPECT_TRUE(p.found) << flag;
        EXPECT_TRUE(OnSquare(p, {0, 0, 0}, h)) << flag << ": " << p.x << ", " << p.y;
    }
    // Far beyond the right edge every point of the square is outside the band.
    const SPVector3 outside{100, 0, 0};
    PutCar(outside);
    for (int i = 0; i < 5; ++i) {
        // A failed search still hands back a candidate, which must lie on the square around the
        // car's new place and not around the old one.
        const SPFound p = Position("'walker', 0, nil, 0, 0");
        EXPECT_FALSE(p.found);
        EXPECT_TRUE(OnSquare(p, outside, h)) << p.x << ", " << p.y;
    }
}

TEST_F(EnemyFunctionsTest, AMovingCarMostlyGetsItsPointsHalfTheSpawnDistanceAheadOfIt)
{
    Run("StartLevel()");
    PhysicDataOf(Car())->RigidBody()->SetVelocity({0, -6, 0});
    CPGlobalTimer::DeltaTime = 0.02f;
    physics->Update();
    Level().UpdateRules();
    // The velocity goes through a physics step and the level's rules before the speed is read. The
    // draws below are meant for a moving car, so the test stops here if it does not count as one.
    ASSERT_GT(Level().CarSpeed(), 2.0f);
    // The car faces +x: its model's -y turned a quarter round the z axis.
    PutCar({0, 0, 0});
    Car().SetRotation(QuaternionRotationAxis({0, 0, 1}, kPi / 2));
    Car().UpdateTransform();
    const float s = WalkerSpawnDistance();
    int ahead = 0;
    for (int i = 0; i < 40; ++i) {
        const SPFound p = Position("'walker', 0, nil, 0, 0");
        ASSERT_TRUE(p.found);
        // A point ahead lies exactly half the spawn distance from the car, within a narrow wedge
        // around +x: its sideways offset is at most 0.125 / 0.5, a quarter, of its forward one.
        // With x at 8, y may run from -2 to 2.
        const bool inFront = p.x > 0 && std::fabs(std::hypot(p.x, p.y) - s * 0.5f) < 1e-3f &&
                             std::fabs(p.y) <= p.x * 0.125f / 0.5f + 1e-3f;
        EXPECT_TRUE(inFront || OnSquare(p, {0, 0, 0}, s * 0.5f)) << p.x << ", " << p.y;
        ahead += inFront ? 1 : 0;
    }
    // At four in five, 40 draws give about 32 points ahead. The bounds are wide because the draw
    // is random: more than 20 shows that ahead is the usual case, fewer than 40 that the square is
    // still used.
    EXPECT_GT(ahead, 20) << "four tries in five go ahead";
    EXPECT_LT(ahead, 40);
}

TEST_F(EnemyFunctionsTest, ShortSpawnDistancesAndUnknownKindsStayFinite)
{
    ai->Prototypes().at("walker")->kind.loseDistance = 0.5f;
    // A negative distance describes no sensible square, so the scout's points need only be finite.
    ai->Prototypes().at("scout")->kind.loseDistance = -8.0f;
    PutCar({0, 0, 0});
    // The walker's half side is 0.5 * 1.05 * 0.5 = 0.2625. At this size the point does not spread
    // along the side: one coordinate is 0 and the other plus or minus h. With the car at the
    // origin no offset is added, which lets the check below use exact equality.
    const float h = 0.5f * 1.05f * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const SPFound p = Position("'walker', 0, nil, 0, 0");
        EXPECT_TRUE(std::fabs(p.x) + std::fabs(p.y) == h && (p.x == 0 || p.y == 0))
            << "the middle of a side: " << p.x << ", " << p.y;
        const SPFound q = Position("'scout', 0, nil, 0, 0");
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
    PutCar({5, 6, 0});
    // An unknown kind fails before the fixed point is used: the result is the car's 5, 6 and not 1
    // + 2 = 3.
    const SPFound p = Position("'ghost', 0, 'fixed', 1, 1");
    EXPECT_FALSE(p.found);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 6.0f) << "the car's position";
    EXPECT_TRUE(Logged("GetPositionForEnemy: no enemy kind ghost"));
}

TEST_F(EnemyFunctionsTest, ASourceIsNearOnlyBetween60And70UnitsInThreeDimensions)
{
    // Both limits are exclusive, so 60 and 70 fail and 65 passes. The last two rows need the
    // height: 39 and 52 make 65 although the flat distance is only 39, while 63 and 32 make about
    // 70.7 although the flat distance of 63 would pass.
    struct Case {
        SPVector3 offset;
        bool near;
    } cases[] = {
        {{0, -60, 0}, false}, {{0, -65, 0}, true}, {{0, -70, 0}, false}, {{0, -39, 52}, true}, {{0, -63, 32}, false},
    };
    for (const Case& c : cases) {
        PutCar(Gate() + c.offset);
        const std::string where = std::to_string(c.offset.y) + ", " + std::to_string(c.offset.z);
        // The check point may be named by a text or by a number.
        EXPECT_EQ(Call("IsEnemySourceNear(true, '1')"), c.near ? "true" : "false") << where;
        EXPECT_EQ(Call("IsEnemySourceNear(true, 1)"), c.near ? "true" : "false") << where;
        // The gate gives scouts in 100 of 100 draws, so the kind is certain. The casts to int
        // write the coordinates without the decimals that to_string adds to a float.
        const std::string fromGate = "scout|true|" + std::to_string(static_cast<int>(Gate().x)) + "|" +
                                     std::to_string(static_cast<int>(Gate().y));
        if (c.near)
            EXPECT_EQ(Call("GetEnemyType(1, true)"), fromGate) << where;
        else
            EXPECT_NE(Call("GetEnemyType(1, true)").find("|false|"), std::string::npos) << where;
    }
}

TEST_F(EnemyFunctionsTest, TheArgumentsComeInOppositeOrdersAndTheOtherSideFallsBackToTheCheckPoint)
{
    // Away from the hill, which feeds the same check point for the other side.
    PutCar(Gate() + SPVector3{0, 65, 0});
    // Without a near source the position handed back is the car's, here 65 units from the gate.
    const std::string car = std::to_string(static_cast<int>(Gate().x)) + "|" + std::to_string(static_cast<int>(Gate().y) + 65);
    EXPECT_EQ(Call("IsEnemySourceNear(1, true)"), "false") << "the key is the second argument";
    EXPECT_EQ(Call("IsEnemySourceNear(false, '1')"), "false") << "the gate's flag is set";
    EXPECT_EQ(Call("GetEnemyType(true, 1)"), "|false|" + car) << "the number is the first argument";
    // Check point 2 gives scouts in 100 of 100 draws and no source feeds it, so the kind is filled
    // in while the flag stays false.
    EXPECT_EQ(Call("GetEnemyType(2, false)"), "scout|false|" + car);
    EXPECT_EQ(Call("GetEnemyType(3, true)"), "|false|" + car) << "no third check point";
    EXPECT_EQ(Call("GetEnemyType(0, true)"), "|false|" + car);
    // This is the lowest 32-bit number, from which not even 1 can be taken without overflow, so it
    // has to be refused before any index is worked out.
    EXPECT_EQ(Call("GetEnemyType(-2147483648, true)"), "|false|" + car);
}

TEST_F(EnemyFunctionsTest, ShortSharesLeaveTheKindEmptyInSomeDraws)
{
    PutCar({0, 0, 0});
    std::set<std::string> kinds;
    // Six characters hold either the whole word walker or, for an empty kind, the start of the
    // flag. With a share of 30 in 100, the chance of 60 draws without a walker is below one in a
    // billion.
    for (int i = 0; i < 60; ++i)
        kinds.insert(Call("GetEnemyType(1, false)").substr(0, 6));
    EXPECT_EQ(kinds, (std::set<std::string>{"walker", "|false"}));
}

TEST_F(EnemyFunctionsTest, EnemyTypeRecordsAreReadAndAnUnknownTypeGetsAnEmptyOne)
{
    EXPECT_EQ(Call("GetEnemyData('walker')"), "20|Walker|100|slow, strikes in melee|walker.tga");
    // Counted after the walker was read, so the growth by one below comes from the ghost alone.
    const std::size_t known = enemyTypes->Count();
    EXPECT_EQ(Call("GetEnemyData('ghost')"), "0||0||");
    EXPECT_EQ(enemyTypes->Count(), known + 1) << "the empty record stays";
    EXPECT_NE(Call("GetEnemyData()").find("bad argument"), std::string::npos);
}

TEST_F(EnemyFunctionsTest, TheCountHoldsAFinishedEnemyUntilTheListsNextUpdate)
{
    EXPECT_EQ(Call("GetAICount()"), "0");
    // Four calls leave two enemies: ghost has no prototype, and 0/0 is not a number, so that
    // walker has no valid place.
    Run("AddEnemy('walker', 5, 5) AddEnemy('scout', 8, 8) AddEnemy('ghost', 1, 1) AddEnemy('walker', 0/0, 1)");
    EXPECT_EQ(Call("GetAICount()"), "2");
    EXPECT_TRUE(Logged("AI_Task: no enemy kind ghost"));
    EXPECT_TRUE(Logged("AddEnemy: walker not spawned"));
    // Entry 0 is the walker, added first. Setting finished only marks it; the list's Update
    // removes it, which leaves the scout for the dump below.
    ai->EntityList().Entities()[0]->finished = true;
    EXPECT_EQ(Call("GetAICount()"), "2");
    ai->EntityList().Update(0.02f);
    EXPECT_EQ(Call("GetAICount()"), "1");
    // Cleared so that log[0] is the first message of the dump.
    log.clear();
    Run("DumpAIInfo()");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].rfind("name: scout\n", 0), 0u) << log[0];
}

TEST_F(EnemyFunctionsTest, RandomArgumentsIntoTheEnemyFunctions)
{
    Run("StartLevel()");
    ArgumentFuzz::ArgumentFuzzer fuzzer(caller->State(), {&Car()},
                                        {ScriptApi::GetEnemyData, ScriptApi::AddEnemy, ScriptApi::GetAICount,
                                         ScriptApi::DumpAIInfo, ScriptApi::GetPositionForEnemy,
                                         ScriptApi::GetEnemyType, ScriptApi::IsEnemySourceNear});
    EXPECT_GT(fuzzer.Run(20000), 0);
    // Whatever the random arguments were, no enemy may stand at a place that is infinite or not a
    // number, the same rule that refused 0/0 above.
    for (const CPPtr<AI_Entity>& enemy : ai->EntityList().Entities())
        EXPECT_TRUE(std::isfinite(enemy->position.x) && std::isfinite(enemy->position.y));
}

}  // namespace
