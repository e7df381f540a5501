// The demo level run with two enemies of each demo kind spawned at its two enemy sources: for 30
// simulated seconds of frames (the level's light, the AI at 100, the physics at 400 and the level
// rules at 500, in the kernel's order) every enemy stays on the ground the rays meet, finite, and
// closes in on the parked car.
#include <gtest/gtest.h>

#include <cmath>

#include "AI/SimpleVehicle.h"
#include "AiFixture.h"

class DemoLevelEnemiesTest : public AiFixture {};

TEST_F(DemoLevelEnemiesTest, EnemiesFromTheSourcesStayOnTheGroundAndFiniteAndCloseInOnTheCar)
{
    CPLevel& level = DemoLevel();
    ASSERT_EQ(level.Sources().size(), 2u);
    level.Start();
    std::vector<std::pair<CPPtr<AI_Entity>, SPVector3>> spawned;
    for (const char* kind : {"walker", "scout"})
        for (const auto& [name, at] : level.Sources()) {
            ai->AddEnemy(kind, at.x, at.y);
            spawned.emplace_back(Enemies().back(), at);
        }
    ASSERT_EQ(Enemies().size(), 4u);
    ASSERT_EQ(level.EnemyObjects().size(), 4u);

    CPGlobalTimer::DeltaTime = 1.0f / 60;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        level.SubmitLight();
        ai->Update();
        physics->Update();
        level.UpdateRules();
    }
    const SPVector3 car = level.Car()->GetPosition();
    int hunting = 0;
    for (const auto& [enemy, source] : spawned) {
        const std::string name = enemy->kindName + " from " + std::to_string(source.x) + "," + std::to_string(source.y);
        // The scouts' fire may bring down an enemy in its way, and a pursuer that overshoots the
        // car near the level's corner may run off the ground's edge and fall: nothing else ends one.
        if (enemy->reportedInvisible) {
            const SPVector3 last = enemy->model->GetPosition();
            EXPECT_TRUE(std::abs(last.x) > level.ExtentX() / 2 || std::abs(last.y) > level.ExtentY() / 2) << name;
        }
        if (enemy->dead)
            continue;
        ++hunting;
        const SPVector3 at = enemy->model->GetPosition();
        EXPECT_TRUE(IsFinite(at)) << name;
        EXPECT_TRUE(IsFinite(enemy->position)) << name;
        EXPECT_TRUE(IsFinite(enemy->vehicle->Position())) << name;
        EXPECT_TRUE(IsFinite(enemy->vehicle->Forward())) << name;
        EXPECT_GE(at.z, -0.05f) << name;
        EXPECT_LT(at.z, 1.5f) << name;
        const float from = std::hypot(car.x - source.x, car.y - source.y);
        EXPECT_LT(std::hypot(car.x - at.x, car.y - at.y), from - 20.0f) << name << " hunts the car";
        // The enemy follows its body on every second frame.
        EXPECT_LT((enemy->position - at).Length(), 0.5f) << name;
        ASSERT_NE(enemy->CurrentState(), nullptr) << name;
    }
    EXPECT_GE(hunting, 2);
}
