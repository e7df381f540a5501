// The enemy's decision: the table from the old state and what it measured to the new state, and
// the measuring itself on the demo level (distance, sight past the scenery, melee reach along the
// level ray at height 1.5) with what a decision does to the vehicle, the sound flag and the times.
#include <gtest/gtest.h>

#include <string>

#include "AiFixture.h"

namespace {
// The distances are fixed so that the table's rows can stand just at and just past them: 60, 18
// and 6. A pursuer starts to fire 2 units inside the firing distance, below 16.
SPEnemyKind Kind(bool canShoot, bool isMelee)
{
    SPEnemyKind kind;
    kind.loseDistance = 60;
    kind.fireDistance = 18;
    kind.evadeDistance = 6;
    kind.canShoot = canShoot;
    kind.isMelee = isMelee;
    return kind;
}
}  // namespace

// ChooseState works on plain facts, without a level. Between 16 and 18 an enemy in sight of the
// car keeps its state: at 17 a pursuer goes on pursuing and a firing enemy goes on firing, so
// small moves at the edge do not flip it between the two.
TEST(EnemyDecisionTable, TheFirstRuleOfTheOldStatesRowThatHoldsWins)
{
    using E = AI_Entity;
    const SPEnemyKind shooter = Kind(true, false), brawler = Kind(false, true), both = Kind(true, true),
                      plain = Kind(false, false);
    // Rows where two rules could hold fix their order: a pursuing shooter at 5.9 in sight is
    // inside the firing margin too, yet evades. canShoot counts on entering fire, from pursuit or
    // melee, not for staying in it. vanish marks the loss of the player and stays false for an
    // enemy already in death. Each row holds a reference to its kind, so the kinds must outlive
    // the table.
    const struct {
        const char* what;
        std::uint32_t oldState;
        const SPEnemyKind& kind;
        float r;
        bool inReach, sight;
        std::uint32_t expected;
        bool vanish, resetTimer;
    } cases[] = {
        {"wander at the lose distance", E::kWander, shooter, 60, false, false, E::kPursuit, false, false},
        {"wander beyond it", E::kWander, shooter, 60.01f, false, true, E::kDeath, true, false},
        {"evasion returns to pursuit", E::kEvasion, shooter, 3, false, true, E::kPursuit, false, false},
        {"evasion beyond lose", E::kEvasion, brawler, 61, false, false, E::kDeath, true, false},
        {"pursuit loses the player", E::kPursuit, shooter, 61, false, true, E::kDeath, true, false},
        {"pursuit too near evades", E::kPursuit, shooter, 5.9f, false, true, E::kEvasion, false, false},
        {"a melee kind never evades", E::kPursuit, brawler, 3, false, true, E::kPursuit, false, false},
        {"pursuit in reach strikes", E::kPursuit, brawler, 3, true, true, E::kMelee, false, false},
        {"reach only counts for melee kinds", E::kPursuit, plain, 7, true, true, E::kPursuit, false, false},
        {"pursuit fires inside the margin", E::kPursuit, shooter, 15.9f, false, true, E::kFire, false, true},
        {"pursuit at the margin pursues", E::kPursuit, shooter, 16, false, true, E::kPursuit, false, false},
        {"pursuit without sight pursues", E::kPursuit, shooter, 10, false, false, E::kPursuit, false, false},
        {"pursuit cannot shoot", E::kPursuit, brawler, 10, false, true, E::kPursuit, false, false},
        {"fire at the firing distance", E::kFire, shooter, 18, false, true, E::kFire, false, false},
        {"fire without sight", E::kFire, shooter, 18, false, false, E::kPursuit, false, false},
        {"fire beyond its distance", E::kFire, shooter, 18.01f, false, true, E::kPursuit, false, false},
        {"fire too near evades", E::kFire, shooter, 5, false, true, E::kEvasion, false, false},
        {"fire never loses the player", E::kFire, shooter, 70, false, false, E::kPursuit, false, false},
        {"fire of a melee kind in reach", E::kFire, both, 2, true, true, E::kMelee, false, false},
        {"fire keeps going without canShoot", E::kFire, brawler, 10, false, true, E::kFire, false, false},
        {"melee in reach", E::kMelee, brawler, 2, true, false, E::kMelee, false, false},
        {"melee out of reach fires", E::kMelee, both, 9, false, false, E::kFire, false, false},
        {"melee out of reach pursues", E::kMelee, brawler, 9, false, true, E::kPursuit, false, false},
        {"death stays", E::kDeath, shooter, 100, false, false, E::kDeath, false, false},
    };
    for (const auto& c : cases) {
        // Both start as true, so a path that forgot to write one would fail the rows that expect
        // false.
        bool vanish = true, resetTimer = true;
        const AI_Entity::SPDecisionFacts facts{c.r, c.inReach, c.sight};
        EXPECT_EQ(AI_Entity::ChooseState(c.oldState, facts, c.kind, vanish, resetTimer), c.expected) << c.what;
        EXPECT_EQ(vanish, c.vanish) << c.what;
        EXPECT_EQ(resetTimer, c.resetTimer) << c.what;
    }
}

class EnemyDecisionsTest : public AiFixture {
protected:
    // The car at a point on the demo level's open ground south of its first crate.
    CPGameObject& CarAt(CPLevel& level, const SPVector3& at)
    {
        Place(*level.Car(), at);
        return *level.Car();
    }
};

TEST_F(EnemyDecisionsTest, AFirstDecisionEntersPursuitAndADeadEnemyDecidesNothing)
{
    CPLevel& level = DemoLevel();
    CarAt(level, {-25, -33, 0.8f});
    ai->AddEnemy("scout", -25, -30);
    AI_Entity& enemy = *Enemies()[0];
    enemy.vehicle->SetSpeed(3.0f);
    // At 3 units the scout would evade if it were pursuing; having no state yet, it enters pursuit
    // first.
    enemy.Think();
    ASSERT_NE(enemy.CurrentState(), nullptr);
    EXPECT_EQ(enemy.CurrentState()->id, AI_Entity::kPursuit);
    EXPECT_EQ(enemy.vehicle->Speed(), enemy.vehicle->MaxSpeed()) << "the first decision leaves the speed";

    // Three units from the car a living scout would evade; a dead one stays as it is.
    enemy.life = 0;
    enemy.Think();
    EXPECT_EQ(enemy.CurrentState()->id, AI_Entity::kPursuit);
    EXPECT_NE(enemy.vehicle->Speed(), 0.0f);
    // Nothing but the life differs from the call before, so the evasion now shows that zero life
    // alone held the decision back.
    enemy.life = 1;
    enemy.Think();
    EXPECT_EQ(enemy.CurrentState()->id, AI_Entity::kEvasion);
    EXPECT_EQ(enemy.vehicle->Speed(), 0.0f) << "a change of state stops the vehicle";
}

TEST_F(EnemyDecisionsTest, AScoutFiresAtACarInSightAndPursuesOneBehindACrate)
{
    CPLevel& level = DemoLevel();
    // Both cases stand 15 units apart, from y = -33 to y = -18, so the crate between them makes
    // the difference.
    const struct {
        const char* what;
        float x;  // the crate stands at x = -30 between y = -18 and y = -33
        std::uint32_t expected;
    } cases[] = {{"open ground", -25, AI_Entity::kFire}, {"behind the crate", -30, AI_Entity::kPursuit}};
    for (const auto& c : cases) {
        CarAt(level, {c.x, -33, 0.8f});
        // A first decision would enter pursuit, so reaching fire with the single Think below
        // relies on Spawn returning an enemy already in pursuit.
        AI_Entity& enemy = Spawn("scout", c.x, -18);
        Place(enemy, {c.x, -18, 0.5f});
        // Neither value is what a change of state leaves behind, so a reset can be told from an
        // untouched field.
        enemy.stateTimer = 0.6f;
        enemy.stateSoundPlayed = true;
        enemy.Think();
        EXPECT_EQ(enemy.CurrentState()->id, c.expected) << c.what;
        EXPECT_EQ(enemy.TimeInState(), 0.0f) << c.what;
        const bool changed = c.expected != AI_Entity::kPursuit;
        EXPECT_EQ(enemy.stateTimer, changed ? 0.0f : 0.6f) << c.what;
        EXPECT_EQ(enemy.stateSoundPlayed, !changed) << c.what;
    }
}

TEST_F(EnemyDecisionsTest, MeleeReachIsMeasuredAlongTheLevelRayAtHeightOneAndAHalf)
{
    // Reach 10 with one mount; with a second, shorter mount the reach is that one's 4.
    const std::string line = "walker 20 0.2 4 20 8 5 0 1 melee %d 50 0 -1 0 brawler.txt blood1 none 100";
    const char* mounts = "melee 5 0 -10 0 0 -1 0 300 10\nmelee 5 0 -4 0 0 -1 0 300 10\n";
    // With reach 10 the limit is 12, and a hit on a car 8 away lies within it; with reach 4 it is
    // 4.8, and the ray meets the car farther off. A miss at 8 counts as 16 or more, past the
    // limit. The kind cannot shoot and a melee kind does not evade, so melee and pursuit are the
    // outcomes left.
    const struct {
        const char* what;
        int mountCount;
        float carHeight;  // 1.5 puts the car's body on the ray; high above it the ray misses
        float carDistance;
        std::uint32_t expected;
    } cases[] = {
        {"hit within 1.2 x reach", 1, 1.5f, 8, AI_Entity::kMelee},
        {"hit but beyond the shorter mount's reach", 2, 1.5f, 8, AI_Entity::kPursuit},
        {"a miss counts twice the distance", 1, 5.0f, 8, AI_Entity::kPursuit},
        {"a miss close enough", 1, 5.0f, 1, AI_Entity::kMelee},
    };
    for (const auto& c : cases) {
        std::string kindLine = line;
        kindLine.replace(kindLine.find("%d"), 2, std::to_string(c.mountCount));
        // The kind and its description are written before the new task is made, so the task meets
        // this case's mount count and not the one before.
        PutKind(kindLine, "brawler.txt", mounts);
        CPPtr<AI_Task> fresh = MakeManaged<AI_Task>();
        ai = fresh;
        CPLevel& level = DemoLevel();
        CarAt(level, {-25, -33 + c.carDistance, c.carHeight});
        AI_Entity& enemy = Spawn("walker", -25, -33);
        // The enemy stands at 0.2 though the ray runs at 1.5, so the car's height decides between
        // hit and miss.
        Place(enemy, {-25, -33, 0.2f});
        enemy.Think();
        EXPECT_EQ(enemy.CurrentState()->id, c.expected) << c.what;
        ai->ClearEntities();
    }
}
