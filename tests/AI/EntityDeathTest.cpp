// How enemies take blows, die once with their reward, gibs and report, vanish once, fall out of
// the world, sink as corpses and leave the enemy list, and that nothing reaches an enemy once
// the list has let it go.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "Sound/Audio.h"

// Blows and animation events are given to the model, not to the enemy, so these tests also cover
// the way from a model to the enemy that controls it.
class EntityDeathTest : public EnemyFixture {};

TEST_F(EntityDeathTest, BlowsHurtByTheirFlagsAndBleedBackAlongTheBlow)
{
    // In the first two rows a blow of 6 takes a life of 5 down to -1 but leaves 5.5 untouched and
    // the body held. The third row also keeps its life, yet the refused blow still releases the
    // hold. Rows three and four differ only in the bleed key, which is what marks a machine.
    const struct {
        const char* bleed;
        float life;
        float amount;
        float noBleed;
        bool machinesOnly;
        float weakOnly;
        float lifeAfter;
        bool held;
        int bleeding;
    } cases[] = {
        {"blood1", 5.0f, 6.0f, 0, false, 1, -1.0f, false, 1},   // weak enough
        {"blood1", 5.5f, 6.0f, 0, false, 1, 5.5f, true, 0},     // too strong for the blow
        {"blood1", 20.0f, 10.0f, 0, true, 0, 20.0f, false, 0},  // no machine
        {"oil1", 20.0f, 10.0f, 0, true, 0, 10.0f, false, 1},    // a machine
        {"blood1", 20.0f, 10.0f, 1, false, 0, 10.0f, false, 0}, // no bleeding asked for
    };
    for (const auto& c : cases) {
        // The row's index is part of the name because several rows share the same key and life.
        const std::string name = std::string(c.bleed) + " life " + std::to_string(c.life) + " case " +
                                 std::to_string(&c - cases);
        AI_Entity& enemy = SpawnInState("walker", -20, -10);
        enemy.kind.bleedKey = c.bleed;
        enemy.life = c.life;
        // Held before the blow, so that a release can be seen afterwards.
        Physics(enemy).SetHold(true);
        launches.clear();
        enemy.model->Damage({1, 2, 3}, {0, 1, 0}, c.amount, c.noBleed, c.machinesOnly, c.weakOnly);
        EXPECT_EQ(enemy.life, c.lifeAfter) << name;
        EXPECT_EQ(Physics(enemy).Holds(), c.held) << name;
        // Fatal on a mismatch, because the checks below read the first launch.
        ASSERT_EQ(launches.size(), static_cast<std::size_t>(c.bleeding)) << name;
        if (c.bleeding) {
            EXPECT_EQ(launches[0].key, c.bleed) << name;
            EXPECT_EQ(launches[0].position, SPVector3(1, 2, 3)) << name;
            // The direction also carries the strength: a blow of 6 along +y bleeds along (0, -6,
            // 0).
            EXPECT_EQ(launches[0].direction, SPVector3(0, -c.amount, 0)) << name;
        }
        EXPECT_EQ(enemy.died, c.lifeAfter <= 0) << name;
    }
}

TEST_F(EntityDeathTest, TheFirstLethalBlowPaysTheRewardAndReportsTheDeathOnceAndALaterOneOnlyRestartsTheState)
{
    AI_Entity& enemy = SpawnInState("walker", -20, -10);
    // The reward goes to both money and score: 1000 becomes 1150 and 7 becomes 157.
    enemy.kind.reward = 150;
    gameData->SetMoney(1000.0f);
    gameData->SetCurrentScore(7);
    listeners[0]->Commands().clear();
    LevelHeard();

    enemy.model->Damage({0, 0, 0}, {1, 0, 0}, 25.0f, 1, false, 0);
    ASSERT_EQ(listeners[0]->Commands().size(), 2u);  // the money, then the death to the level
    EXPECT_EQ(listeners[0]->Commands()[0].command, "change_money");
    // The command carries the new total, not the amount gained, as text with six decimals.
    EXPECT_EQ(listeners[0]->Commands()[0].parameters, std::vector<std::string>{"1150.000000"});
    EXPECT_EQ(gameData->Money(), 1150.0f);
    EXPECT_EQ(gameData->CurrentScore(), 157);
    EXPECT_EQ(LevelHeard(), std::vector<std::string>{"enemy_death walker,-20.000000,-10.000000,0.200000"});
    // The enemy stops counting at the blow itself, while it is still in the list and has yet to
    // play its death.
    EXPECT_EQ(ai->KindCount("walker"), 0);
    EXPECT_EQ(enemy.CurrentState()->id, AI_Entity::kDeath);

    // In the air the dying enemy keeps its state, whose time runs on until the next blow.
    enemy.model->SetPosition({-20, -10, 5});
    enemy.Step(0.1f);
    enemy.Step(0.1f);
    ASSERT_GT(enemy.TimeInState(), 0.0f);
    // Cleared again, so that a second payment or report would be the only thing in the queue.
    listeners[0]->Commands().clear();
    enemy.model->Damage({0, 0, 0}, {1, 0, 0}, 25.0f, 1, false, 0);
    // The later blow enters the death state afresh, which is visible only because the two steps in
    // the air had let its time run.
    EXPECT_EQ(enemy.TimeInState(), 0.0f);
    EXPECT_TRUE(listeners[0]->Commands().empty());
    EXPECT_TRUE(LevelHeard().empty());
    EXPECT_EQ(gameData->Money(), 1150.0f);
    EXPECT_EQ(ai->KindCount("walker"), 0);
}

TEST_F(EntityDeathTest, OnlyABleedingEnemyThatGibsBurstsIntoFiveToNineGibsAtItsBodysHeight)
{
    const struct {
        const char* bleed;
        bool gib;
        bool bursts;
    } cases[] = {{"blood1", true, true}, {"oil1", true, false}, {"blood1", false, false}};
    for (const auto& c : cases) {
        const std::string name = std::string(c.bleed) + (c.gib ? " gibbing" : "");
        // The number of gibs varies from death to death, so each row is repeated to sample the
        // range.
        for (int death = 0; death < 8; ++death) {
            AI_Entity& enemy = SpawnInState("walker", -20, -10);
            enemy.kind.bleedKey = c.bleed;
            enemy.gibOnDeath = c.gib;
            launches.clear();
            // The fourth argument turns bleeding off, so whatever is launched here is a gib and
            // not blood.
            enemy.model->Damage({0, 0, 0}, {1, 0, 0}, 100.0f, 1, false, 0);
            // The burst replaces the body, so the model is hidden; a machine or an enemy not
            // marked to gib stays visible as a corpse.
            EXPECT_EQ(enemy.model->IsVisible(), !c.bursts) << name;
            if (!c.bursts) {
                EXPECT_TRUE(launches.empty()) << name;
                continue;
            }
            EXPECT_GE(launches.size(), 5u) << name;
            EXPECT_LE(launches.size(), 9u) << name;
            for (const SPLaunch& gib : launches) {
                EXPECT_TRUE(gib.key == "gib1" || gib.key == "gib2") << name << " " << gib.key;
                // The enemy stands at z = 0.2, and the height of its kind is added to that.
                EXPECT_EQ(gib.position, SPVector3(-20, -10, 0.2f + enemy.kind.height)) << name;
                EXPECT_NEAR(gib.direction.Length(), 1.0f, 1e-5f) << name;
            }
        }
    }
}

TEST_F(EntityDeathTest, AnEnemyThatLosesThePlayerOnTheGroundIsReportedThenFinishedThenRemovedUnpaid)
{
    // Spawned straight into the death state with `vanished` set, which gives the state after the
    // player is lost without any blow or reward.
    AI_Entity& enemy = SpawnInState("walker", -20, -10, AI_Entity::kDeath);
    enemy.vanished = true;
    const float money = gameData->Money();
    LevelHeard();
    enemy.Update(0.1f);
    EXPECT_EQ(LevelHeard(), std::vector<std::string>{"enemy_invisible walker"});
    EXPECT_EQ(ai->KindCount("walker"), 0);
    EXPECT_TRUE(enemy.dead);
    // Leaving takes two steps: the first reports, drops the collision and ends the physics
    // tracking, and the second marks the enemy finished without reporting again.
    EXPECT_FALSE(enemy.finished);
    EXPECT_TRUE(enemy.animation.name.empty());
    EXPECT_FALSE(enemy.model->HasCollision());
    EXPECT_FALSE(physics->IsTracked(enemy.model.Get()));

    enemy.Update(0.1f);
    EXPECT_TRUE(enemy.finished);
    EXPECT_TRUE(LevelHeard().empty());
    // Keeps the model alive past the next update, which takes the enemy off the list; from there
    // on only the model is looked at.
    const CPPtr<CPGameObject> model = enemy.model;
    ai->Update();
    EXPECT_EQ(ai->EntityList().Count(), 0u);
    EXPECT_EQ(std::count(level->EnemyObjects().begin(), level->EnemyObjects().end(), model), 0);
    EXPECT_EQ(gameData->Money(), money);
}

TEST_F(EntityDeathTest, FallingBelowTheGroundFinishesAtOnceAndIsReportedOnlyForALiveEnemy)
{
    // The limit is strict: -0.01 is below the world, 0.0 is not. An enemy already dying has been
    // reported and counted, so its fall finishes it silently.
    const struct {
        float z;
        bool dyingBefore;
        bool finished;
        std::vector<std::string> heard;
    } cases[] = {
        {-0.01f, false, true, {"enemy_invisible walker"}},
        {-0.01f, true, true, {}},
        {0.0f, false, false, {}},
    };
    for (const auto& c : cases) {
        const std::string name = "z " + std::to_string(c.z) + (c.dyingBefore ? " dying" : "");
        AI_Entity& enemy = SpawnInState("walker", -20, -10);
        if (c.dyingBefore)
            enemy.model->Damage({0, 0, 0}, {1, 0, 0}, 100.0f, 1, false, 0);
        // Drops the death report that the blow may just have sent, leaving only what the fall
        // causes.
        LevelHeard();
        const SPVector3 before = enemy.position;
        // Only the model is moved. The enemy's own `position` catches up later in a step, so
        // finding it unchanged shows that the step ended at the fall.
        enemy.model->SetPosition({-20, -10, c.z});
        enemy.Update(0.1f);
        EXPECT_EQ(enemy.finished, c.finished) << name;
        EXPECT_EQ(enemy.vanished, c.finished) << name;
        EXPECT_EQ(LevelHeard(), c.heard) << name;
        EXPECT_EQ(ai->KindCount("walker"), c.finished || c.dyingBefore ? 0 : 1) << name;
        // A fallen enemy does no other work in that step.
        EXPECT_EQ(enemy.position == before, c.finished) << name;
        ai->ClearEntities();
        // Brings the third row's count from 1 back to 0. The other rows are at 0 already and stay
        // there, as the count does not go below zero.
        ai->DecrementKindCount("walker");
        ASSERT_EQ(ai->KindCount("walker"), 0) << name;
    }
}

TEST_F(EntityDeathTest, ACorpseWaitsFourSecondsAfterItsDeathAnimationThenSinksForTenAndIsFinished)
{
    AI_Entity& enemy = SpawnInState("walker", -20, -10);
    enemy.model->Damage({0, 0, 0}, {1, 0, 0}, 100.0f, 1, false, 0);
    // An eighth of a second is exact in binary, so the summed times carry no rounding and the step
    // counts below can be exact.
    enemy.Update(0.125f);
    ASSERT_TRUE(enemy.dead);
    EXPECT_TRUE(enemy.animation.name == "death1" || enemy.animation.name == "death2") << enemy.animation.name;
    EXPECT_FALSE(physics->IsTracked(enemy.model.Get()));
    EXPECT_EQ(enemy.model->GetKind(), CPGameObject::kAnimatedMesh) << "the corpse is still drawn";
    // A stale time well above four seconds: unless the end of the animation resets it, the corpse
    // would start sinking at once.
    enemy.stateTimer = 10.0f;
    enemy.model->OnAnimationStopped();
    EXPECT_EQ(enemy.stateTimer, 0.0f);

    // The demo walker's root shows nothing and casts no shadow; its body casts the corpse's.
    const CPPtr<CPGameObject> body = enemy.model->Children().at(0);
    const CPPtr<CPGameObject> head = body->FindChild("head");
    ASSERT_TRUE(head);
    int steps = 0;
    // The cap keeps a corpse that is never finished from looping for ever.
    while (!enemy.finished && steps < 1000) {
        EXPECT_TRUE(body->CastsShadow() || steps >= 32) << steps;
        enemy.Update(0.125f);
        ++steps;
    }
    // Sinking starts above 4 s (the 33rd step) and ends above 10 s of sinking (the 81st).
    EXPECT_EQ(steps, 32 + 81);
    // The drop is 81 * 0.125 * 0.3 = 3.0375, ending at z = -2.8375. The corpse passes below zero
    // on its sixth sinking step without being finished as fallen, unlike an enemy that is not yet
    // dead.
    EXPECT_NEAR(enemy.model->GetPosition().z, 0.2f - 81 * 0.125f * 0.3f, 1e-4f);
    EXPECT_FALSE(enemy.model->CastsShadow());
    EXPECT_FALSE(head->CastsShadow());
    EXPECT_FALSE(body->CastsShadow());
    ai->Update();
    EXPECT_EQ(ai->EntityList().Count(), 0u);
}

TEST_F(EntityDeathTest, EnemiesThatLeaveInTheirOwnStepOrAnimationEventAreReachedByNothingOnceTheListLetsThemGo)
{
    SpawnInState("walker", -20, -10);
    SpawnInState("walker", -15, -10);
    // These pointers keep both models alive after their enemies are gone, so that events can still
    // be sent to them at the end.
    CPPtr<CPGameObject> fallen = Enemies()[0]->model;
    const CPPtr<CPGameObject> exploding = Enemies()[1]->model;
    AI_Entity& bomber = *Enemies()[1];
    bomber.kind.attackWord = "explosion";
    fallen->SetPosition({-20, -10, -1});

    ai->Update();  // the first one falls out of the world in its step
    bomber.PlayAnimation("melee1", true, true, 5, -1);
    // The self-destruction comes from an animation event, outside the enemy's own step, so the
    // list learns of it only in the updates that follow.
    exploding->OnAnimationReport(0);  // the second one blows itself up at its marked frame
    EXPECT_EQ(bomber.CurrentState()->id, AI_Entity::kDeath);
    ai->Update();
    ai->Update();  // the bomber's death step takes it out of play
    ASSERT_EQ(ai->EntityList().Count(), 1u);
    EXPECT_EQ(ai->KindCount("walker"), 0) << "the fall and the self-destruction each counted once";
    ai->ClearEntities();
    // Collecting now really destroys the released enemies, so a link left in a model would lead to
    // a dead object.
    CPManagedObject::CollectGarbage();

    for (const CPPtr<CPGameObject>& model : {fallen, exploding}) {
        EXPECT_EQ(model->Controller(), nullptr);
        // The two animation events and the blow are the calls through which a model reached its
        // enemy in the tests above; with no controller they must do nothing.
        model->OnAnimationReport(0);
        model->OnAnimationStopped();
        model->Damage({0, 0, 0}, {1, 0, 0}, 100.0f, 0, false, 0);
    }
    // A further physics step must also run without the enemies whose bodies it used to track.
    physics->Update();
    EXPECT_EQ(ai->KindCount("walker"), 0);
}
