// One enemy's steps on the ground: the pursuit's progress check, the wander values, obstacle
// avoidance, the upright test that decides whether the model is turned and the body held, the
// facing of a firing enemy, the turn of every part a demo enemy shows, and the evasion of a player
// standing still; and that warm steps of many enemies allocate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EnemyFixture.h"
#include "Render/AnimatedObject.h"
#include "Support/CountingAllocator.h"

namespace {
// Treats the vector as a direction, so only the rotation acts on it. Callers pass an enemy's
// forwardAxis to learn where a turned part points.
SPVector3 TurnedBy(const SPVector3& v, const SPQuaternion& rotation)
{
    return Vec3TransformNormal(v, MatrixRotationQuaternion(rotation));
}

// Compares component by component with non-fatal checks, so one failing call can report all three
// axes, each labelled with the case in `what`.
void ExpectNear(const SPVector3& actual, const SPVector3& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
}  // namespace

// Enemies spawned by earlier loop rounds stay in play until the test ends, which is why the
// looping tests below give each case its own place on the ground.
class EntityBehavioursTest : public EnemyFixture {};

TEST_F(EntityBehavioursTest, APursuerThatMovedLessThanAUnitInTheCheckedTimeWandersWithoutStopping)
{
    // The two rows sit on either side of the limit: 0.9 units is too little progress and leads to
    // wandering, while exactly 1.0 still counts as progress and keeps the pursuit.
    const struct {
        float moved;
        std::uint32_t state;
    } cases[] = {{0.9f, AI_Entity::kWander}, {1.0f, AI_Entity::kPursuit}};
    PlacePlayer(level->Car()->GetPosition(), 0);
    for (const auto& c : cases) {
        const std::string name = "moved " + std::to_string(c.moved);
        // `&c - cases` is the row's index, so the walkers stand at y = -10 and y = -5.
        AI_Entity& enemy = SpawnInState("walker", -20, -10 + 5 * static_cast<float>(&c - cases));
        // With the 0.1 s step below this reaches 0.8 s, by which time the progress check has
        // fallen due in both rows.
        enemy.stateTimer = 0.7f;
        enemy.distanceMoved = c.moved;
        // Set beforehand so that a change of state shows: entering the wander clears the flag,
        // while a pursuer that passes the check keeps it.
        enemy.stateSoundPlayed = true;
        enemy.Update(0.1f);
        EXPECT_EQ(enemy.CurrentState()->id, c.state) << name;
        EXPECT_GT(enemy.vehicle->Speed(), 0.0f) << name;
        // Timer and distance restart whatever the check decided, so the next check measures a
        // fresh stretch of time.
        EXPECT_EQ(enemy.stateTimer, 0.0f) << name;
        EXPECT_EQ(enemy.distanceMoved, 0.0f) << name;
        EXPECT_EQ(enemy.stateSoundPlayed, c.state == AI_Entity::kPursuit) << name;
    }
}

TEST_F(EntityBehavioursTest, WanderValuesDriftAtMostTwelveTimesTheStepAndStayWithinOne)
{
    PlacePlayer(level->Car()->GetPosition(), 0);
    AI_Entity& enemy = SpawnInState("scout", -20, -10, AI_Entity::kWander);
    float largestDrift = 0;
    for (int step = 0; step < 200; ++step) {
        const float side = enemy.vehicle->wanderSide;
        const float up = enemy.vehicle->wanderUp;
        enemy.Update(0.05f);
        // Keeps the larger change of the two values over one step. With steps of 0.05 s the bound
        // of twelve times the step is 0.6.
        largestDrift = std::max({largestDrift, std::abs(enemy.vehicle->wanderSide - side),
                                 std::abs(enemy.vehicle->wanderUp - up)});
        ASSERT_LE(std::abs(enemy.vehicle->wanderSide), 1.0f) << step;
        ASSERT_LE(std::abs(enemy.vehicle->wanderUp), 1.0f) << step;
    }
    EXPECT_LE(largestDrift, 0.6f + 1e-6f);
    // A lower bound as well, so that values which hardly move cannot pass: over 200 steps at least
    // one drift must exceed half of the allowed 0.6.
    EXPECT_GT(largestDrift, 0.3f);
    EXPECT_EQ(enemy.animation.name, "run");
    EXPECT_TRUE(IsFinite(enemy.vehicle->Position()));
}

TEST_F(EntityBehavioursTest, ObstaclesAreAvoidedAlongTheirFaceOrSidewaysWhenTheyHideThePlayer)
{
    // A vehicle at (-10, -10) heading along +x at 4 units a second looks 12 units ahead.
    const SPVector3 from{-10, -10, 0.2f};
    // The first two rows differ only in the name, and "land" alone is ignored; "landmark" shows
    // that beginning with the same letters is not enough. The last two differ only in the player's
    // place: at (5, -10) the obstacle stands on the line between vehicle and player, at (-40, -40)
    // it does not.
    const struct {
        const char* obstacle;
        SPVector3 player;
        const char* expected;  // "none", "back" along the face, or "sideways"
    } cases[] = {
        {"land", {-40, -40, 0.2f}, "none"},
        {"landmark", {-40, -40, 0.2f}, "back"},
        {"landmark", {5, -10, 0.2f}, "sideways"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.obstacle) + " " + c.expected;
        // The box spans x from -5.5 to -4.5 and y from -10.2 to -9.2, so the heading line y = -10
        // enters it 4.5 units ahead, well within the 12 looked at.
        CPPtr<CPGameObject> obstacle = Slab(c.obstacle, {-5, -9.7f, 1}, {0.5f, 0.5f, 1});
        level->AddEnemyObject(obstacle);
        CPPtr<SimpleVehicle> vehicle = MakeManaged<SimpleVehicle>();
        vehicle->origin = from;
        vehicle->forward = {1, 0, 0};
        vehicle->SetMaxSpeed(4);
        vehicle->SetMaxForce(4);
        vehicle->SetSpeed(4);
        const SPVector3 force = vehicle->AvoidObstacles(3.0f, 0.2f, nullptr, c.player);
        // Taken out before the checks, because the `continue` below would otherwise skip the
        // removal and leave this slab in the way of the next case.
        level->RemoveEnemyObject(obstacle.Get());
        if (std::string(c.expected) == "none") {
            EXPECT_EQ(force, SPVector3::Zero) << name;
            continue;
        }
        // Both kinds of avoidance push equally hard; only the direction tells them apart. With the
        // length fixed here, an x of zero means the whole force acts across the heading.
        EXPECT_NEAR(force.Length(), 4.5f, 1e-4f) << name;
        if (std::string(c.expected) == "back")
            EXPECT_LT(force.x, -4.4f) << name;
        else
            EXPECT_NEAR(force.x, 0.0f, 1e-4f) << name;
    }
}

TEST_F(EntityBehavioursTest, OfTwoObstaclesTheNearerHitOneIsAvoidedWhicheverComesFirst)
{
    CPPtr<SimpleVehicle> vehicle = MakeManaged<SimpleVehicle>();
    vehicle->origin = {-10, -10, 0.2f};
    vehicle->forward = {1, 0, 0};
    vehicle->SetMaxSpeed(4);
    vehicle->SetMaxForce(4);
    vehicle->SetSpeed(4);
    // This post's near face is at x = -7.5, 2.5 units straight ahead. The farther post spans y
    // from -6.5 to -5.5, to the side of the heading line.
    const CPPtr<CPGameObject> nearer = Slab("post", {-7, -10, 1}, {0.5f, 0.5f, 1});
    const CPPtr<CPGameObject> farther = Slab("post", {-3, -6, 1}, {0.5f, 0.5f, 1});
    std::vector<SPVector3> forces;
    for (const bool nearerFirst : {true, false}) {
        level->AddEnemyObject(nearerFirst ? nearer : farther);
        level->AddEnemyObject(nearerFirst ? farther : nearer);
        // The player is behind the vehicle, so neither post hides it and the push goes back along
        // the face instead of sideways.
        forces.push_back(vehicle->AvoidObstacles(3.0f, 0.2f, nullptr, {-40, -40, 0.2f}));
        // Both posts leave before the next round, so that the second round really holds them in
        // the opposite order.
        level->RemoveEnemyObject(nearer.Get());
        level->RemoveEnemyObject(farther.Get());
    }
    // Away from the nearer post, whose face toward the vehicle looks along -x.
    ExpectNear(forces[0], {-4.5f, 0, 0}, 1e-3f, "nearer first");
    // Exact equality is intended: the order of the level's objects must not leave even a rounding
    // difference in the force.
    EXPECT_EQ(forces[1], forces[0]);
}

TEST_F(EntityBehavioursTest, ThePlayersCarIsNeverAnObstacle)
{
    const SPVector3 car = level->Car()->GetPosition();
    CPPtr<SimpleVehicle> vehicle = MakeManaged<SimpleVehicle>();
    // The car lies two units ahead, within the three units that a speed of 1 looks at in 3
    // seconds.
    vehicle->origin = car - SPVector3{2, 0, 0};
    vehicle->forward = {1, 0, 0};
    vehicle->SetMaxSpeed(1);
    vehicle->SetSpeed(1);
    std::vector<CPPtr<CPGameObject>> near;
    level->QuerySphere({vehicle->origin.x, vehicle->origin.y, 0.2f}, 3, near);
    // Guards the next check: if the car were out of reach, a zero force would prove nothing about
    // its being left out.
    ASSERT_NE(std::find(near.begin(), near.end(), level->Car()), near.end());
    // The player is placed beyond the car on the same line, the arrangement in which another
    // obstacle would cause a sideways push.
    EXPECT_EQ(vehicle->AvoidObstacles(3.0f, 0.2f, nullptr, car + SPVector3{20, 0, 0}), SPVector3::Zero);
}

TEST_F(EntityBehavioursTest, AnUprightBodyIsTurnedAndHeldWhileOneTiltedBy12DegreesIsRightedAndLetGo)
{
    PlacePlayer(level->Car()->GetPosition(), 0);
    for (const float degrees : {0.0f, 12.0f}) {
        const std::string name = std::to_string(degrees) + " degrees";
        AI_Entity& enemy = SpawnInState("walker", -20 + degrees, -5);
        // Tilting about the x axis leans the body over without giving it a new heading. Twelve
        // degrees is about 0.209 radians, which is what `tilt` must report.
        enemy.model->SetRotation(QuaternionRotationAxis({1, 0, 0}, degrees * kPi / 180));
        const CPPtr<CPGameObject> head = enemy.model->Children().at(0);
        // Starts without spin, so that any angular momentum found afterwards was added by this one
        // update.
        Physics(enemy).RigidBody()->SetAngularMomentum({0, 0, 0});
        enemy.Update(0.1f);

        EXPECT_NEAR(enemy.tilt, degrees * kPi / 180, 1e-4f) << name;
        const SPVector3 heading = Vec3Normalize({enemy.vehicle->Forward().x, enemy.vehicle->Forward().y, 0});
        const SPVector3 spin = Physics(enemy).RigidBody()->GetAngularMomentum();
        if (degrees == 0.0f) {
            EXPECT_TRUE(Physics(enemy).Holds()) << name;
            ExpectNear(TurnedBy(enemy.forwardAxis, head->GetRotation()), heading, 1e-4f, name);
            // A held body is moved by its hold velocity, which must follow the flat heading at the
            // vehicle's current speed.
            ExpectNear(Physics(enemy).HoldVelocity(), heading * enemy.vehicle->Speed(), 1e-4f, name);
            EXPECT_EQ(spin, SPVector3::Zero) << name;
        } else {
            EXPECT_FALSE(Physics(enemy).Holds()) << name;
            // A w of 1 is the identity rotation: while the body is being righted, the part that
            // normally carries the heading is left unturned.
            EXPECT_EQ(head->GetRotation().w, 1.0f) << name;
            EXPECT_GT(spin.Length(), 0.0f) << name;
            // The righting spin has no part about the vertical axis, so it stands the body up
            // without also swinging it round.
            EXPECT_EQ(spin.z, 0.0f) << name;
        }
    }
}

TEST_F(EntityBehavioursTest, AFiringEnemyFacesThePlayerWithTheHeightButItsModelTurnsFlat)
{
    AI_Entity& enemy = SpawnInState("walker", -20, -5, AI_Entity::kFire);
    // The length is the root of 34, about 5.83, so the vehicle looks along roughly (0.51, 0.51,
    // 0.69), while the model, with the height dropped, looks along (0.71, 0.71, 0).
    const SPVector3 toPlayer{3, 3, 4};
    PlacePlayer(enemy.model->GetPosition() + toPlayer, 0);
    enemy.Update(0.1f);
    ExpectNear(enemy.vehicle->Forward(), Vec3Normalize(toPlayer), 1e-5f, "forward");
    ExpectNear(TurnedBy(enemy.forwardAxis, enemy.model->Children().at(0)->GetRotation()),
               Vec3Normalize({3, 3, 0}), 1e-5f, "model");
    EXPECT_EQ(enemy.vehicle->Speed(), 0.0f);
    EXPECT_EQ(enemy.animation.name, "fire");
}

// What the player sees of each demo kind turns with it: every part that shows geometry faces
// the player, whom the firing enemy faces, and none stays as the physics holds the body.
TEST_F(EntityBehavioursTest, EveryPartThatADemoEnemyShowsTurnsToWhereItFaces)
{
    std::vector<std::string> kinds;
    for (const auto& [name, prototype] : ai->Prototypes())
        kinds.push_back(name);
    ASSERT_GE(kinds.size(), 2u);
    const SPVector3 toPlayer = Vec3Normalize({3, 3, 0});
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        AI_Entity& enemy = SpawnInState(kinds[i].c_str(), -20 + 4 * static_cast<float>(i), -5, AI_Entity::kFire);
        PlacePlayer(enemy.model->GetPosition() + toPlayer * 5, 0);
        enemy.Update(0.1f);
        std::vector<CPPtr<CPGameObject>> parts;
        enemy.model->Collect(parts);
        int shown = 0;
        for (const CPPtr<CPGameObject>& part : parts) {
            const auto* body = dynamic_cast<const CPAnimatedObject*>(part->Body().Get());
            // The box of the current animation decides whether a part shows geometry. A part
            // without an animated body gets a zero box and is skipped like an empty one.
            const SPVector4 half = body ? body->CurrentAnimation()->BoundingBox().halfExtents : SPVector4{};
            if (half.x == 0 && half.y == 0 && half.z == 0)
                continue;
            ++shown;
            // The world matrix includes the turns of the parents, so a part passes whether it is
            // turned itself or carried round by the part it hangs on.
            SPVector3 facing = Vec3TransformNormal(enemy.forwardAxis, part->WorldMatrix());
            facing.z = 0;
            ExpectNear(Vec3Normalize(facing), toPlayer, 1e-4f, kinds[i] + " " + part->Name());
        }
        // Without this, a kind whose parts were all skipped would pass unchecked.
        EXPECT_GT(shown, 0) << kinds[i];
    }
}

TEST_F(EntityBehavioursTest, EvasionOfAPlayerStandingStillFleesItsPlaceAndStaysFinite)
{
    // At a distance of 0 there is no direction to flee in, and normalising a zero vector can give
    // NaN, so that case asks only for finite results.
    for (const float apart : {5.0f, 0.0f}) {
        const std::string name = "apart " + std::to_string(apart);
        AI_Entity& enemy = SpawnInState("walker", -20 + 2 * apart, -5, AI_Entity::kEvasion);
        enemy.vehicle->SetSpeed(1);
        const SPVector3 toPlayer{0, -apart, 0};
        PlacePlayer(enemy.vehicle->origin + toPlayer, 0);
        enemy.Update(0.1f);
        EXPECT_TRUE(IsFinite(enemy.vehicle->Position())) << name;
        EXPECT_TRUE(IsFinite(enemy.vehicle->Forward())) << name;
        EXPECT_TRUE(IsFinite(Physics(enemy).HoldVelocity())) << name;
        if (apart > 0) {
            // A negative dot product means accelerating away: with the player at (0, -5, 0) from
            // the enemy, the acceleration must have a positive y.
            EXPECT_LT(enemy.vehicle->SmoothedAcceleration().Dot(toPlayer), 0.0f) << name;
        }
    }
}

TEST_F(EntityBehavioursTest, AnEnemyOfMaximumSpeedZeroStandsWhereItIs)
{
    // A copy, so setting the speed to zero leaves the shared "walker" entry as it was.
    SPEnemyKind standing = ai->Kinds().at("walker");
    standing.maxSpeed = 0.0f;
    AI_Entity& enemy = SpawnInState("walker", -20, -5);
    enemy.ApplyKind(standing);
    Place(enemy, enemy.model->GetPosition());
    const SPVector3 start = enemy.vehicle->Position();
    PlacePlayer({-10, -5, 0.2f}, 0);
    // Two seconds in all, well past the point where a pursuer's lack of progress is checked, so a
    // change of state must not set it moving either.
    for (int step = 0; step < 20; ++step)
        enemy.Update(0.1f);
    EXPECT_EQ(enemy.vehicle->Speed(), 0.0f);
    EXPECT_EQ(enemy.vehicle->Position(), start);
    EXPECT_EQ(Physics(enemy).HoldVelocity(), SPVector3::Zero);
}

TEST_F(EntityBehavioursTest, WarmStepsOfEnemiesInEveryStateAllocateNothingThemselves)
{
    const SPVector3 car = level->Car()->GetPosition();
    PlacePlayer(car, 0);
    const std::uint32_t states[] = {AI_Entity::kWander, AI_Entity::kPursuit, AI_Entity::kFire, AI_Entity::kMelee,
                                    AI_Entity::kEvasion};
    // States repeat every five enemies and kinds every two, so the twenty enemies cover each
    // pairing of state and kind twice, on a grid of five by four places.
    for (int i = 0; i < 20; ++i) {
        AI_Entity& enemy = SpawnInState(i % 2 ? "walker" : "scout", car.x + 10 + 2.0f * static_cast<float>(i % 5),
                                 car.y + 20 + 2.0f * static_cast<float>(i / 5), states[i % 5]);
        enemy.life = 1e6f;  // nothing leaves play
    }
    // Lets buffers that are kept between frames grow to their working size before anything is
    // counted.
    for (int frame = 0; frame < 60; ++frame) {
        ai->Update();
        physics->Update();
    }
    // If the counter were not hooked in, it would stay at zero and the final check would pass
    // without measuring anything.
    ASSERT_GT(CountedAllocations(), 0) << "the counting allocator is in place";
    long allocations = 0;
    for (int frame = 0; frame < 2; ++frame) {
        // The counter is a running total, so only the difference taken directly around the
        // enemies' update is added.
        const long before = CountedAllocations();
        ai->Update();
        allocations += CountedAllocations() - before;
        physics->Update();  // not counted: the physics is not the enemies'
    }
    EXPECT_EQ(allocations, 0);
    // Confirms that the counted frames did the work of living enemies and were not cheap because
    // some had died.
    for (const CPPtr<AI_Entity>& enemy : Enemies())
        EXPECT_FALSE(enemy->dead) << enemy->kindName;
}

TEST_F(EntityBehavioursTest, AnEnemyAboveTheGroundDoesNoStateWorkAndVanishesWhenTheCarIsBeyondItsLoseDistance)
{
    PlacePlayer(level->Car()->GetPosition(), 0);
    for (const float loseDistance : {100.0f, 10.0f}) {
        const std::string name = "lose distance " + std::to_string(loseDistance);
        AI_Entity& enemy = SpawnInState("scout", -20, -5 + loseDistance / 10);
        enemy.kind.loseDistance = loseDistance;
        // Three units up, clear of the ground slab; the transform is refreshed next so that the
        // step sees the new height.
        enemy.model->SetPosition(enemy.model->GetPosition() + SPVector3{0, 0, 3});
        enemy.model->UpdateTransform();
        // Empties the queue, so that what is heard below comes from this update alone.
        LevelHeard();
        enemy.Update(0.1f);
        EXPECT_EQ(enemy.vehicle->Speed(), 0.0f) << name;
        EXPECT_TRUE(enemy.animation.name.empty()) << name;
        // The 50 merely separates the two rows: with a lose distance of 100 the enemy stays in
        // play, with 10 it is finished and reported.
        EXPECT_EQ(enemy.finished, loseDistance < 50) << name;
        EXPECT_EQ(LevelHeard(), loseDistance < 50 ? std::vector<std::string>{"enemy_invisible scout"}
                                                  : std::vector<std::string>{})
            << name;
    }
}
