// The demo level run with two enemies of each demo kind spawned at its two enemy sources: for 30
// simulated seconds of frames (the level's light, the AI at 100, the physics at 400 and the level
// rules at 500, in the kernel's order) every enemy stays near its source, on the ground and finite.
#include <gtest/gtest.h>

#include <cmath>

#include "AI/SimpleVehicle.h"
#include "AiFixture.h"

class DemoLevelEnemiesTest : public AiFixture {};

TEST_F(DemoLevelEnemiesTest, EnemiesAtTheSourcesStayOnTheGroundAndFiniteFor30Seconds)
{
    CPLevel& level = DemoLevel();
    ASSERT_EQ(level.Sources().size(), 2u);
    level.Start();
    std::vector<SPVector3> sources;
    for (const char* kind : {"walker", "scout"})
        for (const auto& [name, at] : level.Sources()) {
            ai->AddEnemy(kind, at.x, at.y);
            sources.push_back(at);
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
    for (std::size_t i = 0; i < Enemies().size(); ++i) {
        const AI_Entity& enemy = *Enemies()[i];
        const SPVector3 at = enemy.model->GetPosition();
        const std::string name = enemy.kindName + " at source " + std::to_string(i % 2);
        EXPECT_TRUE(IsFinite(at)) << name;
        EXPECT_TRUE(IsFinite(enemy.position)) << name;
        EXPECT_TRUE(IsFinite(enemy.vehicle->Position())) << name;
        EXPECT_TRUE(IsFinite(enemy.vehicle->Forward())) << name;
        EXPECT_GE(at.z, -0.05f) << name;
        EXPECT_LT(at.z, 1.5f) << name;
        EXPECT_LT(std::hypot(at.x - sources[i].x, at.y - sources[i].y), 2.0f) << name;
        // The enemy follows its body on every second frame.
        EXPECT_LT((enemy.position - at).Length(), 0.05f) << name;
        ASSERT_NE(enemy.CurrentState(), nullptr) << name;
    }
}
