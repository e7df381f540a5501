// Mines: the trigger radius from the mine record, the drop (placed upright, pushed, falling under
// the physics), enemies in reach that set it off while the car and the scenery do not, the end of
// its lifetime with and without the timer, a key without a record, lifetimes that would keep a
// mine for ever, and a fuzz run of the parameter items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShotBed.h"
#include "Support/Fuzz.h"
#include "Support/RecordingShot.h"
#include "Support/TempWorkingFolder.h"
#include "Vehicles/MineShot.h"
#include "World/GameData.h"

namespace {

// Drives a mine through its whole life: a line of parameter items becomes a prototype, the weapons
// system launches a shot from it, and repeated updates run until an enemy or the lifetime ends it.
// The mine's own blast goes through the same weapons system under the key "blast", where a
// recording shot notes the launch, so the tests read the outcome from that list. The level's
// scenery and car stand in for whatever the mine may find in reach. The working folder's table has
// to be written before the game data loads, and the physics world has to exist before a mine is
// dropped.
class MineShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        CPGlobalTimer::DeltaTime = 0.1f;
        // The seventh number of the record is the trigger radius.
        TempWorkingFolder::PutFile("Data/m_info.dat", "mine; m_mine; 800; 1; 0; 0.2; 5; 1; 3; 0; m_mine_d; 1\n"
                                                      "timer_mine; m_mine; 800; 1; 0; 0.2; 5; 1; 3; 0; m_mine_d; 1\n");
        gameData = std::make_unique<CPGameData>();
        gameData->Load();
        bed.Crate({100, 100, 0.5f});  // makes the physics world
        weapons = MakeManaged<CPWeaponsSystem>();
        weapons->AddPrototype("blast", MakeManaged<RecordingShot>("blast", &explosions));
    }
    void TearDown() override
    {
        // The controllers live on the stack of the tests. A test that stops early at a failed
        // ASSERT leaves its crate pointing at one that is gone, so the pointers are cleared before
        // the crates are released.
        for (const CPPtr<CPGameObject>& object : level.scenery)
            object->SetController(nullptr);
        level.scenery.clear();
        level.car = nullptr;
        weapons = nullptr;
        bed.physics = nullptr;
        CPManagedObject::CollectGarbage();
        gameData.reset();
        CPGlobalTimer::DeltaTime = 0;
        // The sink captures the fixture, so it must not outlast it.
        CPLog::SetSink({});
    }

    // The mine of the key with a small rigid body, as its mesh would give it, dropped at the place.
    CPMineShot& Drop(const std::string& key, const std::string& parameters, const SPVector3& at = {0, 0, 3},
                     const SPVector3& push = {0, 0, 0})
    {
        // The body description goes onto the prototype before it is registered, so that the shot
        // launched from it has one. The new shot is the last in the list, and the cast to a
        // reference throws if the key gave some other kind of shot.
        CPPtr<CPShot> prototype = weapons->CreatePrototype(key, "mine", parameters);
        GiveCubeDescription(*prototype, 0.4f, 2);
        weapons->AddPrototype(key, prototype);
        weapons->CreateShot(key, at, push, 7.0f, {}, 0);
        return dynamic_cast<CPMineShot&>(*weapons->Shots().back());
    }

    TempWorkingFolder folder;
    std::vector<std::string> log;
    std::unique_ptr<CPGameData> gameData;
    std::vector<SPLaunch> explosions;
    ShotTestLevel level;
    ShotPhysics bed;
    CPPtr<CPWeaponsSystem> weapons;
};

}  // namespace

TEST_F(MineShotTest, TheDroppedMineFallsUnderThePhysicsAndKeepsItsRecordsRadius)
{
    CPMineShot& mine = Drop("mine", "blast;30;plain;none", {0, 0, 3}, {1, 0, 0});
    EXPECT_EQ(mine.TriggerRadius(), 3.0f);
    EXPECT_EQ(mine.Value(), -1.0f) << "no launch value is kept";
    const CPPhysicData* data = PhysicDataOf(mine);
    ASSERT_TRUE(data && data->RigidBody());
    // A push of 1 counts as 3, and divided by the 2 handed over with the cube description it gives
    // a speed of 1.5.
    EXPECT_NEAR(data->RigidBody()->GetVelocity().x, 3 * 1.0f / 2, 1e-4f) << "pushed by three times the direction";
    EXPECT_TRUE(bed.physics->IsTracked(&mine));
    for (int i = 0; i < 5; ++i) {
        bed.physics->Update();
        ASSERT_TRUE(mine.Update());
    }
    EXPECT_LT(mine.GetPosition().z, 3.0f) << "it falls";
    EXPECT_GT(mine.GetPosition().x, 0.0f);
}

TEST_F(MineShotTest, OnlyAnEnemyInReachSetsItOff)
{
    // An enemy here is scenery with a controller. The mine lies at the origin at the crates'
    // height with radius 3, so distance 2 is inside, 5 is outside, and the two at distance 1 are
    // spared for what they are.
    struct Case {
        const char* what;
        SPVector3 at;
        bool enemy;
        bool car;
        bool goesOff;
    } cases[] = {
        {"enemy inside the radius", {2, 0, 0.5f}, true, false, true},
        {"enemy beyond it", {5, 0, 0.5f}, true, false, false},
        {"scenery inside it", {1, 0, 0.5f}, false, false, false},
        {"the player's car inside it", {1, 0, 0.5f}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        explosions.clear();
        BlowRecorder controller;
        level.scenery = {bed.Crate(c.at, 0)};
        if (c.enemy)
            level.scenery[0]->SetController(&controller);
        if (c.car)
            level.car = level.scenery[0];
        CPMineShot& mine = Drop("mine", "blast;30;plain;none", {0, 0, 0.5f});
        EXPECT_EQ(mine.Update(), !c.goesOff) << "an enemy already there sets it off at once";
        ASSERT_EQ(explosions.size(), c.goesOff ? 1u : 0u);
        if (c.goesOff) {
            // A mine set off by an enemy launches its blast with 5 upward, one that times out with
            // 1, which tells the two apart.
            EXPECT_EQ(explosions[0].direction, (SPVector3{0, 0, 5}));
            EXPECT_EQ(explosions[0].value, -1.0f);
            EXPECT_FALSE(PhysicDataOf(mine)->RigidBody()) << "its body goes with it";
            EXPECT_FALSE(bed.physics->IsTracked(&mine));
        }
        // The controller ends with this round while the crate stays in the level until the next
        // one replaces it.
        level.scenery[0]->SetController(nullptr);
        level.car = nullptr;
        weapons->ClearShots();
    }
}

TEST_F(MineShotTest, AtTheEndOfItsLifetimeATimerMineExplodesAndAPlainOneVanishes)
{
    CPGlobalTimer::DeltaTime = 0.5f;
    CPMineShot& plain = Drop("mine", "blast;30;plain;none");
    // Sixty updates of half a second make exactly 30 seconds, and the mine ends on the one after.
    EXPECT_EQ(UpdatesToFinish(plain, 1000), 61) << "the first update at which 30 seconds have passed";
    EXPECT_TRUE(explosions.empty());
    EXPECT_FALSE(PhysicDataOf(plain)->RigidBody());

    CPMineShot& timer = Drop("timer_mine", "blast;30;timer;none");
    EXPECT_TRUE(timer.ExplodesOnTimeout());
    EXPECT_EQ(UpdatesToFinish(timer, 1000), 61);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].direction, (SPVector3{0, 0, 1}));

    // Relaunched from its pool, it gets a new body.
    weapons->Update();
    weapons->CreateShot("timer_mine", {0, 0, 3}, {0, 0, 0}, -1.0f, {}, 0);
    // The same address shows that the finished mine was reused rather than a new one made.
    EXPECT_EQ(weapons->Shots().back().Get(), &timer);
    EXPECT_TRUE(PhysicDataOf(timer)->RigidBody());
}

TEST_F(MineShotTest, AKeyWithoutAMineRecordAndLifetimesThatWouldKeepAMineForEver)
{
    BlowRecorder controller;
    level.scenery = {bed.Crate({0.5f, 0, 0.5f}, 0)};
    level.scenery[0]->SetController(&controller);
    CPMineShot& unknown = Drop("no_record", "blast;1;plain;none");
    EXPECT_EQ(unknown.TriggerRadius(), 0.0f);
    EXPECT_FALSE(log.empty());
    weapons->ClearShots();
    level.scenery[0]->SetController(nullptr);
    level.scenery.clear();

    struct Case {
        const char* lifetime;
        // The lifetime expected after reading: negative, not a number or unreadable becomes 0, and
        // a huge one is cut to the longest life.
        float kept;
    } cases[] = {{"-5", 0}, {"nan", 0}, {"x", 0}, {"1e30", CPMineShot::kLongestLife}};
    CPGlobalTimer::DeltaTime = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifetime);
        // None of these keys has a record, so only the lifetime can end the mine.
        CPMineShot& mine = Drop(std::string("mine") + c.lifetime, std::string("blast;") + c.lifetime + ";plain;none");
        EXPECT_EQ(mine.Lifetime(), c.kept);
        EXPECT_NE(UpdatesToFinish(mine, 1000), -1);
        weapons->ClearShots();
    }
}

TEST_F(MineShotTest, ParameterItemsFromAnyBytesGiveMinesThatGo)
{
    CPGlobalTimer::DeltaTime = 1.0f;
    SPFuzzInput input;
    input.valid = "blast;30;timer;none";
    input.fragments = {";", "timer", "-1", "0", "1e38", "nan", "inf", "\"", "blast"};
    // At one second per update a mine needs one update more than its lifetime in seconds; the
    // other is to spare.
    const int limit = static_cast<int>(CPMineShot::kLongestLife) + 2;
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        CPPtr<CPShot> prototype = weapons->CreatePrototype("mine", "mine", std::string(bytes.begin(), bytes.end()));
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_TRUE(prototype);
        CPPtr<CPShot> mine = prototype->Clone();
        mine->Launch({0, 0, 1}, {0, 0, 0}, -1.0f, {}, 0);
        ASSERT_NE(UpdatesToFinish(*mine, limit), -1);
    });
    // Guards against a fuzz run that passes because it hardly tried anything.
    EXPECT_GT(runs, 20);
}
