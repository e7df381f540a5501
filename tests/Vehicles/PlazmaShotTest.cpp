// Plasma: the charge riding on its owner (drawing in, fading in, firing along the owner's
// direction once charged), a charge whose owner has gone, the projectile's hits and its end past
// 150 units, data that would keep either for ever, and fuzz runs of their parameter items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShotBed.h"
#include "Support/Fuzz.h"
#include "Support/RecordingShot.h"
#include "Vehicles/PlazmaShot.h"

namespace {

// charge time; radius; sprites; order offset; texture; effect; size; columns; rows; frame time;
// projectile; sound.
std::string ChargeLine(const std::string& key, const std::string& charge = "0.5")
{
    return key + " plazma " + charge + ";3;4;2;fire.tga;particle.fx;0.8;4;2;0.1;ball;none";
}
// side; speed; damage; size; texture; effect; order; five unused; impact; sound.
std::string BallLine(const std::string& key, const std::string& side, const std::string& speed = "60")
{
    return key + " s_plazma " + side + ";" + speed + ";25;0.8;fire.tga;particle.fx;22;0;0;0;0;0;splash;none";
}

class PlazmaShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed. The same goes for the global frame time, which would otherwise leak into
        // other tests.
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        CPGlobalTimer::DeltaTime = 0.1f;
        weapons = MakeManaged<CPWeaponsSystem>();
        weapons->AddPrototype("ball", MakeManaged<RecordingShot>("ball", &projectiles));
        weapons->AddPrototype("splash", MakeManaged<RecordingShot>("splash", &impacts));
        // The muzzle at (10, 0, 1), turned a quarter about z: its -y axis points along +x.
        muzzle = MakeManaged<CPGameObject>("flare");
        muzzle->SetPosition({10, 0, 1});
        muzzle->SetRotation(QuaternionRotationAxis({0, 0, 1}, kPi / 2));
        muzzle->UpdateTransform();
    }
    void TearDown() override
    {
        // A test detaches its own recorder, but an ASSERT that fails returns before that point and
        // leaves the crate pointing at a destroyed local. Detaching here covers that path before
        // the crates are let go.
        for (const CPPtr<CPGameObject>& object : level.scenery)
            object->SetController(nullptr);
        level.scenery.clear();
        muzzle = nullptr;
        weapons = nullptr;
        bed.physics = nullptr;
        // The collection comes after the handles above are dropped, since objects still held by
        // the fixture would not be free to go.
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        CPLog::SetSink({});
    }

    // Reads the line into a prototype, launches a shot under the line's key and returns the newest
    // one in the system. The reference cast throws if the key made another type. The shot belongs
    // to the system, so the reference must not be used after ClearShots.
    template <class Shot>
    Shot& Fire(const std::string& line, const SPVector3& at, const SPVector3& direction, float value,
               const CPPtr<CPGameObject>& owner)
    {
        weapons->ReadLine(line);
        weapons->CreateShot(SplitWeaponsLine(line).key, at, direction, value, owner, 0);
        return dynamic_cast<Shot&>(*weapons->Shots().back());
    }

    std::vector<std::string> log;
    // The recording prototypes write into these two lists through pointers. They are declared
    // before the weapons system and so outlive it.
    std::vector<SPLaunch> projectiles;
    std::vector<SPLaunch> impacts;
    CPPtr<CPGameObject> muzzle;
    ShotTestLevel level;
    ShotPhysics bed;
    CPPtr<CPWeaponsSystem> weapons;
};

}  // namespace

// Charge time 0.5 at 0.1 s a frame: it fires on the update after the one that brought it to 0.5.
TEST_F(PlazmaShotTest, TheChargeRidesOnItsOwnerDrawsInAndFiresAlongTheOwnersDirection)
{
    // The launch position, direction and value are all chosen to differ from what is expected
    // later. The checks below can pass only if the place and direction come from the owner and the
    // value is replaced.
    CPPlazmaShot& charge = Fire<CPPlazmaShot>(ChargeLine("plazma"), {0, 0, 0}, {0, -1, 0}, 9.0f, muzzle);
    ASSERT_EQ(charge.Sprites().size(), 4u);
    EXPECT_EQ(charge.FrameCount(), 8);
    for (const CPPtr<CPGameObject>& child : charge.Children())
        EXPECT_NEAR(Vec3Length(child->GetPosition()), 3, 1e-4f) << "scattered on the sphere";

    ASSERT_TRUE(charge.Update());
    EXPECT_EQ(charge.Sprites()[0]->Colour() >> 24, 0u) << "transparent at launch";
    const SPMatrix& world = charge.WorldMatrix();
    EXPECT_NEAR(world.m[3][0], 10, 1e-4f) << "on its owner";
    // Starts at 1 for the update already made above. Time is added after the fade is worked out,
    // so the first update still shows 0; five updates bring the charge to 0.5, and the sixth fires
    // and returns false, which the loop does not count.
    int updates = 1;
    while (charge.Update())
        ASSERT_LT(++updates, 100);
    EXPECT_EQ(updates + 1, 6);
    EXPECT_EQ(charge.Sprites()[0]->Colour() >> 24, 255u) << "opaque when charged";
    for (const CPPtr<CPGameObject>& child : charge.Children())
        EXPECT_NEAR(Vec3Length(child->GetPosition()), 0, 1e-4f) << "drawn into the centre";
    ASSERT_EQ(projectiles.size(), 1u);
    EXPECT_NEAR(projectiles[0].position.x, 10, 1e-4f);
    EXPECT_NEAR(projectiles[0].position.z, 1, 1e-4f);
    EXPECT_NEAR(projectiles[0].direction.x, 1, 1e-4f) << "the owner's -y axis";
    EXPECT_NEAR(projectiles[0].direction.y, 0, 1e-4f);
    EXPECT_EQ(projectiles[0].value, -1.0f) << "whatever the charge's value";
    EXPECT_FALSE(charge.Owner()) << "the owner is let go";
}

TEST_F(PlazmaShotTest, AChargeWhoseOwnerHasGoneEndsWithoutFiring)
{
    CPPlazmaShot& orphan = Fire<CPPlazmaShot>(ChargeLine("plazma"), {0, 0, 0}, {0, -1, 0}, -1.0f, {});
    EXPECT_FALSE(orphan.Update());

    CPPlazmaShot& charge = Fire<CPPlazmaShot>(ChargeLine("plazma"), {0, 0, 0}, {0, -1, 0}, -1.0f, muzzle);
    // The first update has to succeed, so that the end below is caused by the loss of the owner
    // and not by a charge that never started.
    ASSERT_TRUE(charge.Update());
    muzzle = nullptr;  // the car and its flare go; only the charge still holds it
    EXPECT_FALSE(charge.Update());
    EXPECT_FALSE(charge.Owner());
    EXPECT_TRUE(projectiles.empty());
}

TEST_F(PlazmaShotTest, TheProjectilePushesDamagesAndSplashesWhereItHitsWhoeverFiredIt)
{
    for (const char* side : {"player", "enemy"}) {
        SCOPED_TRACE(side);
        impacts.clear();
        BlowRecorder blows;
        level.scenery = {bed.Crate({5, 0, 0.5f})};
        level.scenery[0]->SetController(&blows);
        // Each side gets a key of its own, so the second pass reads a new prototype. At 60 units a
        // second a frame covers 6 units, more than the distance to the crate, so the hit must be
        // found along the path and not at its end.
        CPSPlazmaShot& ball = Fire<CPSPlazmaShot>(BallLine(std::string("ball_") + side, side), {0, 0, 0.5f}, {1, 0, 0},
                                                  3.0f, {});
        EXPECT_FALSE(ball.Update()) << "6 units a frame: past the face at 4.5";
        ASSERT_EQ(blows.blows.size(), 1u);
        EXPECT_EQ(blows.blows[0].amount, 25.0f) << "its own damage, not the value";
        EXPECT_NEAR(ShotPhysics::Velocity(*level.scenery[0]).x, 150.0f / 10, 1e-3f);
        ASSERT_EQ(impacts.size(), 1u);
        EXPECT_NEAR(impacts[0].position.x, 4.5f, 1e-3f);
        // The splash is thrown back against the flight, out of the face that was hit.
        EXPECT_NEAR(impacts[0].direction.x, -1, 1e-5f);
        EXPECT_EQ(impacts[0].value, 3.0f) << "the launch value goes on";
        level.scenery[0]->SetController(nullptr);
        level.scenery.clear();
    }
}

TEST_F(PlazmaShotTest, TheProjectileEndsJustPast150UnitsFacingTheSquareToTheEye)
{
    CPSPlazmaShot& ball = Fire<CPSPlazmaShot>(BallLine("far", "player"), {0, 0, 0.5f}, {1, 0, 0}, -1.0f, {});
    ASSERT_TRUE(ball.Update());
    const std::vector<SPVertex>& square = ball.Square()->WorldVertices();
    ASSERT_EQ(square.size(), 4u);
    // One update has moved the centre to x = 6, and the size of 0.8 is used as half the side,
    // which puts the edges at 5.2 and 6.8.
    EXPECT_NEAR(square[0].position.x, 6 - 0.8f, 1e-4f);
    EXPECT_NEAR(square[1].position.x, 6 + 0.8f, 1e-4f);
    EXPECT_NEAR(std::abs(square[1].position.y), 0.8f, 1e-4f) << "across the line of sight from above";
    EXPECT_EQ(square[0].tex0.x, 0.0f);
    EXPECT_EQ(square[0].tex0.y, 1.0f);
    EXPECT_FALSE(ball.TransformChanged());
    // 25 updates of 6 units reach exactly 150, which is not yet past the range, and the 26th ends
    // the flight at 156. The one added is the update made above.
    EXPECT_EQ(UpdatesToFinish(ball, 100) + 1, 26) << "156 units";
    ASSERT_EQ(impacts.size(), 1u);
    // With nothing hit there is no face to splash from, so the effect is sent straight up.
    EXPECT_EQ(impacts[0].direction, (SPVector3{0, 0, 1}));
}

TEST_F(PlazmaShotTest, DataThatWouldKeepPlasmaForEverIsNotTaken)
{
    // Zero, negative and NaN times count as charged at once, so the first update already fires. A
    // huge time is cut to 30 s, about 300 updates of 0.1 s, and the margin of one allows for
    // rounding in the sum.
    struct Case {
        const char* charge;
        int updates;
    } charges[] = {{"0", 1}, {"-2", 1}, {"nan", 1}, {"1e30", 302}};  // held at 30 seconds
    for (const Case& c : charges) {
        SCOPED_TRACE(c.charge);
        CPPlazmaShot& charge = Fire<CPPlazmaShot>(ChargeLine(std::string("charge") + c.charge, c.charge), {0, 0, 0},
                                                  {0, -1, 0}, -1.0f, muzzle);
        EXPECT_NEAR(UpdatesToFinish(charge, 100000), c.updates, 1);
        weapons->ClearShots();
    }
    const char* speeds[] = {"0", "-60", "nan", "0.5"};
    for (const char* speed : speeds) {
        SCOPED_TRACE(speed);
        // Cleared for each speed, so the message expected below belongs to this line and not to an
        // earlier one. The positive 0.5 is refused as well, because it would take 300 s to cover
        // the range.
        log.clear();
        CPSPlazmaShot& ball = Fire<CPSPlazmaShot>(BallLine(std::string("ball") + speed, "player", speed), {0, 0, 0.5f},
                                                  {1, 0, 0}, -1.0f, {});
        EXPECT_EQ(UpdatesToFinish(ball, 100000), 1);
        EXPECT_FALSE(log.empty());
        weapons->ClearShots();
    }
}

TEST_F(PlazmaShotTest, ParameterItemsFromAnyBytesGivePlasmaThatEnds)
{
    level.scenery = {bed.Crate({6, 0, 0.5f}, 0)};
    // The limit is the longest life the type allows, in updates of 0.1 s, plus three to spare: 30
    // s of charge gives about 303, and a projectile gets the range at the slowest speed accepted.
    struct Case {
        const char* type;
        const char* valid;
        int limit;
    } cases[] = {
        {"plazma", "0.5;3;4;2;fire.tga;particle.fx;0.8;4;2;0.1;ball;none",
         static_cast<int>(CPPlazmaShot::kLongestCharge / 0.1f) + 3},
        {"s_plazma", "player;60;25;0.8;fire.tga;particle.fx;22;0;0;0;0;0;splash;none",
         static_cast<int>(CPSPlazmaShot::kRange / CPSPlazmaShot::kSlowestSpeed / 0.1f) + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SPFuzzInput input;
        input.valid = c.valid;
        // Separators shift the items into the wrong fields, and the numbers sit at the edges of
        // float and int, where a parsed value can overflow, turn non-finite or reverse its sign.
        input.fragments = {";", "enemy;", "-1", "0", "1e38", "-1e38", "nan", "inf", "\"", "2147483647"};
        const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
            CPPtr<CPShot> prototype = weapons->CreatePrototype("fuzz", c.type, std::string(bytes.begin(), bytes.end()));
            // Unreadable items must still give a prototype that falls back on usable values. An
            // ASSERT in here leaves only the lambda, so it ends this one input and not the whole
            // run.
            ASSERT_TRUE(prototype);
            CPPtr<CPShot> shot = prototype->Clone();
            shot->Launch({0, 0, 0.5f}, {1, 0, 0}, -1.0f, muzzle, 0);
            ASSERT_NE(UpdatesToFinish(*shot, c.limit), -1);
        });
        // Guards against a reader that tried next to nothing, which would let the test pass
        // without checking anything.
        EXPECT_GT(runs, 20);
    }
}
