// The enemy's animation requests, the sound of its state and what the end of a counted animation
// does: the next melee mount, the next burst, a decision, and the corpse's wait.
#include <gtest/gtest.h>

#include <set>

#include "AiFixture.h"
#include "Render/AnimatedObject.h"
#include "Sound/Audio.h"
#include "Sound/FakeSoundDevice.h"
#include "Support/WaveBytes.h"

class EnemyAnimationsTest : public AiFixture {
protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        PutSineWave("Data/Sounds/tone.wav", 441.0, 22050, 0.1);
        for (const char* name : {"steps", "shots", "growl"})
            audio.Sounds()[name] = MakeManaged<CNSound>(&device, "Data\\Sounds\\tone.wav", true);
    }
    void TearDown() override
    {
        ai->ClearEntities();
        audio.ClearSounds();
        AiFixture::TearDown();
    }
    // A walker with the two mounts, the fire record and the sounds of run, fire and melee1.
    AI_Entity& Walker(int mountCount)
    {
        PutKind("walker 20 0.2 4 20 8 5 1 1 melee " + std::to_string(mountCount) +
                    " 50 0 -1 0 walker.txt blood1 none 100",
                "walker.txt",
                "melee 3 0 -1 1 0 -1 0 300 10\nmelee 4 0 -1 1 0 -1 0 300 10\nfire 2 0 -1 1 0 0 0 0 0 5 0 -1 1\n"
                "run steps\nfire shots\nmelee1 growl\n");
        CPLevel& level = DemoLevel();
        Place(*level.Car(), {-25, -40, 0.8f});
        return Spawn("walker", -25, -33);
    }
    FakeBufferState& Buffer(const char* name) { return *device.buffers[BufferIndex(name)]; }
    std::size_t BufferIndex(const char* name)
    {
        const char* order[] = {"steps", "shots", "growl"};
        for (std::size_t i = 0; i < 3; ++i)
            if (std::string(order[i]) == name)
                return i;
        return 0;
    }
    const std::string& BodyAnimation(const AI_Entity& enemy)
    {
        auto* body = dynamic_cast<CPAnimatedObject*>(enemy.model->Body().Get());
        return body->AnimationName();
    }

    FakeSoundDevice device;
    CNAudio audio;
};

TEST_F(EnemyAnimationsTest, ARequestOfTheSameNameChangesNothingUnlessRestarted)
{
    AI_Entity& enemy = Walker(1);
    enemy.PlayAnimation("melee1", false, false, 3, 4);
    EXPECT_EQ(BodyAnimation(enemy), "melee1");
    EXPECT_EQ(enemy.animation.plays, 0);
    EXPECT_EQ(enemy.animation.reportFrame, -1) << "an endless play has no marked frames";
    enemy.PlayAnimation("melee1", true, false, 3, 4);
    EXPECT_EQ(enemy.animation.plays, 0);
    enemy.PlayAnimation("melee1", true, true, 3, 4);
    EXPECT_EQ(enemy.animation.plays, 1);
    EXPECT_EQ(enemy.animation.reportFrame, 3);
    EXPECT_EQ(enemy.animation.secondFrame, 4);
    // A name the model lacks is recorded while the body plays on.
    enemy.PlayAnimation("fire_in", true, true, 20, -1);
    EXPECT_EQ(enemy.animation.name, "fire_in");
    EXPECT_EQ(BodyAnimation(enemy), "melee1");
}

TEST_F(EnemyAnimationsTest, TheStateSoundPlaysOnceUntilClearedAndANewKeyStopsTheOldOne)
{
    AI_Entity& enemy = Walker(1);
    for (int step = 0; step < 3; ++step)
        enemy.SetStateSound("run");
    ASSERT_EQ(device.buffers.size(), 3u);
    EXPECT_EQ(Buffer("steps").plays, 1);
    EXPECT_TRUE(Buffer("steps").playing);
    EXPECT_EQ(Buffer("steps").params.position, enemy.model->GetPosition());

    enemy.stateSoundPlayed = false;
    enemy.SetStateSound("fire");
    EXPECT_FALSE(Buffer("steps").playing);
    EXPECT_EQ(Buffer("shots").plays, 1);

    // A firing enemy hears its shots again after each burst: the end of "fire" clears the flag.
    enemy.PlayFireAnimation();
    enemy.OnAnimationStopped();
    enemy.PlayFireAnimation();
    EXPECT_EQ(Buffer("shots").plays, 2);

    // A key without a sound stops the old one and plays nothing.
    enemy.stateSoundPlayed = false;
    enemy.SetStateSound("melee2");
    EXPECT_FALSE(Buffer("shots").playing);
    EXPECT_FALSE(enemy.stateSoundPlayed);
    EXPECT_EQ(enemy.kind.animationSounds.count("melee2"), 0u);
}

TEST_F(EnemyAnimationsTest, TheEndOfAMeleeBlowChoosesTheNextMountAndDecides)
{
    const struct {
        int mountCount;
        std::set<std::string> expected;
    } cases[] = {{1, {"melee1"}}, {2, {"melee1", "melee2"}}, {3, {"melee1"}}};
    for (const auto& c : cases) {
        ai = MakeManaged<AI_Task>();
        AI_Entity& enemy = Walker(c.mountCount);
        enemy.EnterState(AI_Entity::kMelee);
        std::set<std::string> chosen;
        for (int blow = 0; blow < 40; ++blow) {
            enemy.PlayMeleeAnimation();
            enemy.stateSoundPlayed = true;
            enemy.OnAnimationStopped();
            chosen.insert(enemy.meleeName);
            EXPECT_EQ(enemy.animation.name, enemy.meleeName);
            EXPECT_EQ(enemy.animation.reportFrame, enemy.meleeName == "melee1" ? 3 : 4);
            EXPECT_FALSE(enemy.stateSoundPlayed);
        }
        EXPECT_EQ(chosen, c.expected) << c.mountCount << " mounts";
        // The car stands 7 units away, out of reach: the decision at the blow's end left melee.
        EXPECT_EQ(enemy.CurrentState()->id, AI_Entity::kFire) << c.mountCount << " mounts";
        ai->ClearEntities();
    }
}

TEST_F(EnemyAnimationsTest, TheEndOfABurstFiresAgainAndTheEndOfADeathRestartsTheCorpsesWait)
{
    AI_Entity& enemy = Walker(1);
    enemy.EnterState(AI_Entity::kFire);
    enemy.PlayFireAnimation();
    EXPECT_EQ(enemy.animation.reportFrame, 2);
    EXPECT_EQ(enemy.animation.secondFrame, 5);
    enemy.animation.plays = 0;  // shows that the end asks again
    enemy.OnAnimationStopped();
    EXPECT_EQ(enemy.animation.name, "fire");
    EXPECT_EQ(enemy.animation.plays, 1);

    enemy.PlayAnimation("death1", true, false, -1, -1);
    enemy.stateTimer = 7.0f;
    ASSERT_TRUE(enemy.model->HasCollision());
    enemy.OnAnimationStopped();
    EXPECT_EQ(enemy.stateTimer, 0.0f);
    EXPECT_FALSE(enemy.model->HasCollision());
}
