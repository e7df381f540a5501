// The running demo level: its tasks, the first marker, reaching check points once, the timer
// running out once, dynamic objects waking and parking around the car without flicker, the
// queries near the car, and stopping and deleting in any order.
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Level/AiHost.h"
#include "LevelFixture.h"
#include "Vehicles/Car.h"
#include "World/LevelBranch.h"

namespace {

// Keeps what the level tells the enemies about the car.
class PlayerWatcher : public CPAiHost {
public:
    // Instance is set for the watcher's own lifetime. A watcher on a test's stack is destroyed
    // when the test body ends, before the fixture's TearDown, so Instance is null again by then.
    PlayerWatcher() { Instance = this; }
    ~PlayerWatcher() override { Instance = nullptr; }
    CPPtr<CPTask> Task() override { return {}; }
    void LoadKinds() override {}
    void ClearEntities() override {}
    void SetPlayerVehicle(const CPPtr<CPGameObject>& car, const SPVector3& carFront, float signedSpeed) override
    {
        // Kept as a bare pointer, good for comparing identity only; it does not keep the car
        // alive.
        seen = car.Get();
        front = carFront;
        speed = signedSpeed;
    }
    CPGameObject* seen = nullptr;
    SPVector3 front;
    float speed = 0;
};

class LevelRunTest : public LevelFixture {
protected:
    // Hands back a started level with a fixed time step. The step has to be set after Start,
    // because the delta is expected to be zero at that point.
    CPLevel& StartDemo()
    {
        CPLevel& level = LoadLevel("demo");
        level.Start();
        EXPECT_EQ(CPGlobalTimer::DeltaTime, 0.0f) << "the first frame of a level counts no time";
        CPGlobalTimer::DeltaTime = 1.0f / 60;
        return level;
    }
    void MoveCar(CPLevel& level, float x, float y)
    {
        // The height is carried over, so a test moves the car only across the ground plane.
        // UpdateTransform comes after the new position so that the transform is rebuilt from it.
        level.Car()->SetPosition({x, y, level.Car()->GetPosition().z});
        level.Car()->UpdateTransform();
    }
    static bool Has(const std::vector<CPPtr<CPGameObject>>& list, const CPGameObject* object)
    {
        return std::any_of(list.begin(), list.end(), [&](const CPPtr<CPGameObject>& o) { return o.Get() == object; });
    }
    // The running tasks at the level's priorities (light, physics, rules) that are not stopped.
    long LevelTasks() const
    {
        return std::count_if(m_kernel->RunningTasks().begin(), m_kernel->RunningTasks().end(),
                             [](const CPPtr<CPTask>& task) {
                                 const int p = task->Priority();
                                 // A task that was stopped may still stand in the running list, so
                                 // killed ones are left out instead of relying on their removal.
                                 return !task->IsKilled() && (p == 30 || p == 400 || p == 500);
                             });
    }
};

TEST_F(LevelRunTest, StartShowsTheFirstMarkerAndTellsTheScripts)
{
    CPLevel& level = StartDemo();
    EXPECT_TRUE(level.IsRunning());
    // No frame has run yet, so the timer still holds its full starting value.
    EXPECT_FLOAT_EQ(level.Timer(), 600.0f);
    ASSERT_TRUE(level.Marker());
    EXPECT_EQ(level.Marker(), level.Checkpoints()[0].marker);
    EXPECT_TRUE(level.Marker()->IsVisible());
    EXPECT_EQ(Heard("gamemenu"), (std::vector<std::string>{"set_money", "init_game_interface"}));
    EXPECT_TRUE(level.Car()->IsActive());
}

TEST_F(LevelRunTest, ACheckPointIsReachedOnceWithinItsRadius)
{
    CPLevel& level = StartDemo();
    // Discards what Start already sent to gamemenu, so the checks below see only what the moves
    // cause.
    Heard("gamemenu");
    // The two moves bracket the radius: at 2.83 units nothing happens, at 2.8 the point counts as
    // reached.
    MoveCar(level, -40, 20 + 2.83f);
    Frame(level);
    EXPECT_TRUE(Heard("gamemenu").empty()) << "2.83 units away is not reached";
    MoveCar(level, -40, 20 + 2.8f);
    // The second frame at the same place shows that standing inside the radius does not send the
    // messages again.
    Frame(level);
    Frame(level);
    EXPECT_EQ(Heard("gamemenu"), (std::vector<std::string>{"check_point", "check_point", "say_point"}))
        << "by category level, by name, then say_point to main; once";
    // Reaching a point takes its marker away and advances the index, but the next marker appears
    // only once ShowCheckPoint is called.
    EXPECT_FALSE(level.Marker());
    EXPECT_EQ(level.CurrentCheckpoint(), 1u);
    level.ShowCheckPoint();
    EXPECT_EQ(level.Marker(), level.Checkpoints()[1].marker);
    EXPECT_EQ(Heard("gamemenu"), std::vector<std::string>{"say_show"});
}

TEST_F(LevelRunTest, TheTimerRunningOutFailsTheLevelOnce)
{
    CPLevel& level = StartDemo();
    Heard("gamemenu");
    // Less than one step of 1/60 s, about 0.0167, so the first frame already takes the timer to
    // about -0.0067. The other four frames show that the failure is not sent again.
    level.SetTimer(0.01f);
    for (int i = 0; i < 5; ++i)
        Frame(level);
    EXPECT_EQ(Heard("gamemenu"), std::vector<std::string>{"level_failed"});
    EXPECT_TRUE(level.FailedSent());
    EXPECT_LT(level.Timer(), 0.0f) << "the timer runs on below zero";
}

TEST_F(LevelRunTest, DynamicObjectsWakeNearTheCarAndParkFarWithoutFlicker)
{
    CPLevel& level = StartDemo();
    Frame(level);
    ASSERT_EQ(level.DynamicObjects().size(), 2u) << "the two boxes near the car";
    // Held by its own pointer, because the box leaves the list further down and front() would then
    // no longer name it.
    const CPPtr<CPGameObject> box = level.DynamicObjects().front();
    EXPECT_TRUE(box->IsActive());
    EXPECT_TRUE(physics->IsTracked(box.Get()));

    // The car 82 units from the box along x: beyond the reach, within the margin.
    const float boxX = box->GetPosition().x, boxY = box->GetPosition().y;
    // The distances run 79, 82, 79, 82. The box is awake at the start, and 82 is not far enough to
    // park it, so it must stay in the list on each frame.
    for (int i = 0; i < 4; ++i) {
        MoveCar(level, boxX + (i % 2 ? 82.0f : 79.0f), boxY);
        Frame(level);
        EXPECT_TRUE(Has(level.DynamicObjects(), box.Get())) << "frame " << i;
    }
    // At 86 units the car is past the margin too, and the box is both dropped from the list and
    // deactivated.
    MoveCar(level, boxX + 86.0f, boxY);
    Frame(level);
    EXPECT_FALSE(Has(level.DynamicObjects(), box.Get()));
    EXPECT_FALSE(box->IsActive());
    // Now the box starts out parked, and the same 82 units that kept it awake above must not wake
    // it. Between the two limits the earlier state decides, which is what prevents flicker.
    for (int i = 0; i < 4; ++i) {
        MoveCar(level, boxX + (i % 2 ? 82.0f : 84.0f), boxY);
        Frame(level);
        EXPECT_FALSE(Has(level.DynamicObjects(), box.Get())) << "frame " << i;
    }
    MoveCar(level, boxX + 79.0f, boxY);
    Frame(level);
    EXPECT_TRUE(Has(level.DynamicObjects(), box.Get()));
}

TEST_F(LevelRunTest, AnObjectThatLeavesTheGridIsParkedAtItsBorder)
{
    CPLevel& level = StartDemo();
    Frame(level);
    // Both boxes are taken from the list before either is moved, since the next frame may change
    // the list.
    const CPPtr<CPGameObject> box = level.DynamicObjects().front();
    const CPPtr<CPGameObject> other = level.DynamicObjects().back();
    box->SetPosition({-500, -500, 0});
    box->UpdateTransform();
    // Converting a float of 1e30 to an int is undefined in C++, so a cell index has to be limited
    // before the conversion, not after it. Negative positions end in the first cell, huge ones in
    // the last.
    other->SetPosition({1e30f, 1e30f, 0});
    other->UpdateTransform();
    Frame(level);
    EXPECT_TRUE(Has(level.Cell(0, 0), box.Get()));
    EXPECT_TRUE(Has(level.Cell(11, 11), other.Get())) << "flung far away";
}

TEST_F(LevelRunTest, SegmentsHitNearObjectsAndTheCarOnlyWhenAskedFor)
{
    CPLevel& level = StartDemo();
    Frame(level);
    const CPPtr<CPGameObject> box = level.DynamicObjects().front();
    const SPVector3 target = box->CollisionBox().centre;
    SPRayQuery query;
    // The segment starts 20 above the box's centre and runs 40 down, so it passes right through
    // the box.
    query.origin = target + SPVector3{0, 0, 20};
    query.direction = {0, 0, -1};
    query.length = 40;
    EXPECT_TRUE(level.CrossRay(query));
    // The query reports the object that was struck, and the game object is reached through its
    // script owner.
    EXPECT_EQ(query.hitObject->GetScriptOwner().Get(), box.Get());

    const SPVector3 car = level.Car()->CollisionBox().centre;
    SPRayQuery throughCar;
    throughCar.origin = car + SPVector3{0, 0, 20};
    throughCar.direction = {0, 0, -1};
    // Ends 0.1 above the centre of the car: deep enough to enter its upper half, but short of the
    // ground below, which would otherwise count as a hit.
    throughCar.length = 19.9f;
    EXPECT_FALSE(level.CrossRay(throughCar)) << "never the car";
    EXPECT_TRUE(level.CrossRayWithPlayer(throughCar, false));

    std::vector<CPPtr<CPGameObject>> touching;
    level.QuerySphere(target, 1.0f, touching);
    EXPECT_TRUE(Has(touching, box.Get()));
}

// A shot flies level and off the centre line: the static tree must still lead it to the scenery.
TEST_F(LevelRunTest, LevelSegmentsOffTheCentreHitTheDemoCratesAndTrees)
{
    CPLevel& level = StartDemo();
    Frame(level);
    struct Case {
        SPVector3 origin, direction;
        float distance;
        const char* hit;
    } cases[] = {
        {{-35, -25.3f, 0.5f}, {1, 0, 0}, 4.4f, "crate"},   // crate1 at (-30, -25), from the west
        {{-30.2f, -20, 2.5f}, {0, -1, 0}, 4.4f, "crate"},  // from the north, at the car's gun height
        {{10.3f, 40, 0.8f}, {0, -1, 0}, 4.4f, "crate"},    // crate2 at (10, 35)
        {{-25, -45.1f, 1.0f}, {1, 0, 0}, 4.85f, "tree"},   // tree1's trunk at (-20, -45)
    };
    for (const Case& c : cases) {
        // A fresh query for each case, because a hit overwrites length with the distance to it.
        SPRayQuery query;
        query.origin = c.origin;
        query.direction = c.direction;
        query.length = 10;
        ASSERT_TRUE(level.CrossRay(query)) << c.hit << " from " << c.origin.x << ", " << c.origin.y;
        // The length has shrunk from 10 to the hit distance. In the first case -35 + 4.4 puts the
        // crate's west face at x = -30.6, which is 0.6 from its centre.
        EXPECT_NEAR(query.length, c.distance, 1e-3f);
        EXPECT_EQ(query.hitObject->Name(), c.hit);
    }
}

TEST_F(LevelRunTest, StoppingAndDeletingTakeEveryTaskAway)
{
    CPLevel& level = StartDemo();
    EXPECT_EQ(LevelTasks(), 3) << "physics, light and rules";
    level.Start();
    EXPECT_EQ(LevelTasks(), 3) << "started once";
    level.Stop();
    EXPECT_EQ(LevelTasks(), 0);
    EXPECT_FALSE(level.IsRunning());
    EXPECT_FALSE(level.Car()->IsActive());
    EXPECT_FALSE(physics->World());
    level.Stop();
    level.Start();
    EXPECT_EQ(LevelTasks(), 0) << "a stopped level stays stopped";
    DeleteLevel();
    EXPECT_EQ(CPLevel::Instance, nullptr);
    // Deleting again with no level left must do no harm.
    DeleteLevel();
}

TEST_F(LevelRunTest, DeletingOrReplacingARunningLevelStopsIt)
{
    StartDemo();
    CPLevel& second = LoadLevel("demo");
    EXPECT_EQ(CPLevel::Instance, &second);
    // The second level is loaded but not yet started, so a count of zero can only mean that the
    // first one's tasks are gone.
    EXPECT_EQ(LevelTasks(), 0) << "the first level's tasks are stopped";
    second.Start();
    EXPECT_EQ(LevelTasks(), 3);
    DeleteLevel();
    EXPECT_EQ(LevelTasks(), 0);
    EXPECT_EQ(CPLevel::Instance, nullptr);
}

// The wall round the demo level holds a car that hits it at full speed: the car thrown at it at
// 30 units a second stops against it, on the ground, inside the level.
TEST_F(LevelRunTest, TheBorderWallHoldsACarThrownAtItAtFullSpeed)
{
    CPLevel& level = StartDemo();
    const CPPtr<CPPlayerCar>& car = level.Car();
    // Lets the car settle on the ground before it is thrown. Physics is stepped ahead of each
    // level frame, so the frame works with the bodies' new positions.
    for (int frame = 0; frame < 30; ++frame) {
        physics->Update();
        Frame(level);
    }
    car->SetCarParams(-1.0f, 0.0f);  // the car faces into the level: backward is toward the wall
    // The speed is given to the body directly, so the test does not depend on how fast the engine
    // could build it up.
    PhysicDataOf(*car)->RigidBody()->SetVelocity({0, 30, 0});
    // The extremes are kept over the whole run instead of reading the final position, so a car
    // that passes the wall or sinks and then comes back still fails.
    float nearest = 0, lowest = car->GetPosition().z;  // the wall lies north, at +y
    for (int frame = 0; frame < 120; ++frame) {
        physics->Update();
        Frame(level);
        nearest = std::max(nearest, car->GetPosition().y);
        lowest = std::min(lowest, car->GetPosition().z);
    }
    // Without this lower bound a car that never got as far as the wall would pass the next check.
    EXPECT_GT(nearest, 54.0f) << "the car reached the wall";
    EXPECT_LT(nearest, 58.0f) << "and stopped at its face";
    EXPECT_GT(lowest, 0.0f) << "on the ground";
}

TEST_F(LevelRunTest, TheCarIsFittedAtLoadAndRunsEveryFrameWithItsSpeedToTheEnemies)
{
    gameData->Load();
    SPCarConfig config;
    config.weapon2 = "mgun";
    config.engine = "engine1";
    gameData->SetCarConfig(config);
    // The configuration has to be committed before the level is loaded, since the car is fitted
    // during loading.
    gameData->CommitCarConfig();
    PlayerWatcher watcher;
    CPLevel& level = StartDemo();
    const CPPtr<CPPlayerCar>& car = level.Car();
    EXPECT_EQ(car->Name(), "PLAYER");
    // Only weapon2 was given, so the slot at index 0 is empty and the choice falls on index 1.
    EXPECT_EQ(car->WeaponSlot(), 1) << "the first slot with a weapon";
    EXPECT_EQ(car->WeaponName(), "mgun");
    EXPECT_FLOAT_EQ(car->Armour(), 100.0f) << "equipment applied";
    ASSERT_NE(CarOf(*car), nullptr);
    const std::vector<std::string> jeep = Heard("jeep");
    // Searched for instead of compared as a whole list, because other messages may reach the jeep
    // script as well.
    EXPECT_NE(std::find(jeep.begin(), jeep.end(), "set_car_params"), jeep.end());
    Heard("gamemenu");

    car->SetCarParams(1.0f, 0.0f);
    const SPVector3 start = car->GetPosition();
    for (int frame = 0; frame < 60; ++frame) {
        physics->Update();
        Frame(level);
    }
    EXPECT_GT(level.CarSpeed(), 1.0f);
    EXPECT_EQ(watcher.seen, car.Get());
    EXPECT_FLOAT_EQ(watcher.speed, level.CarSpeed());
    const SPVector3 moved = car->GetPosition() - start;
    const SPVector3 seenVelocity = watcher.front * watcher.speed;
    // The dot product over both lengths is the cosine of the angle between them. Above 0.9 means
    // that the reported velocity lies within about 26 degrees of the actual movement.
    EXPECT_GT(Vec3Dot(seenVelocity, moved), 0.9f * seenVelocity.Length() * moved.Length())
        << "the enemies see the car go the way it goes";
    EXPECT_GT(car->EngineTemperature(), 0.0f) << "the car's update ran";
    car->SetCarParams(-1.0f, 0.0f);
    Frame(level);
    // The test makes no physics step after the switch to reverse, so the sign follows the
    // commanded direction, while CarSpeed itself carries no sign.
    EXPECT_FLOAT_EQ(watcher.speed, -level.CarSpeed()) << "in reverse the car goes backwards";

    level.SetWeaponPos({1, 2, 3}, {});
    EXPECT_EQ(car->AimPoint(), (SPVector3{1, 2, 3}));
}

}  // namespace
