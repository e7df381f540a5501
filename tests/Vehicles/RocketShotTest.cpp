// Rockets: the ballistic arc and where it lands, hits that spawn the explosion with the rocket's
// value, the straight rocket's range and trail, the homing wedge (the nearer enemy taken and kept,
// a target gone from the level or the wedge dropped, the upward push of every enemy looked at),
// enemies' rockets that never home, data that would keep a rocket alive for ever and a fuzz run
// of the parameter items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Render/ParticleEmitter.h"
#include "ShotBed.h"
#include "Support/Fuzz.h"
#include "Support/ParticleTables.h"
#include "Support/RecordingRenderer.h"
#include "Support/RecordingShot.h"
#include "Vehicles/RocketShot.h"

namespace {

// mesh; side; speed; damage; explosion; trail; size; life; interval; ray extra; sound.
std::string RocketLine(const std::string& key, const std::string& type, const std::string& side,
                       const std::string& speed = "17", const std::string& trail = "0.05;0")
{
    return key + " " + type + " rocket.rdf;" + side + ";" + speed + ";30;boom;smoke;0.6;1;" + trail + ";none";
}

class RocketShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        CPGlobalTimer::DeltaTime = 0.01f;
        weapons = MakeManaged<CPWeaponsSystem>();
        weapons->AddPrototype("boom", MakeManaged<RecordingShot>("boom", &explosions));
    }
    void TearDown() override
    {
        for (const CPPtr<CPGameObject>& object : level.scenery)
            object->SetController(nullptr);
        level.scenery.clear();
        weapons = nullptr;
        bed.physics = nullptr;
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        CPLog::SetSink({});
    }

    template <class Rocket>
    Rocket& Fire(const std::string& line, const SPVector3& direction, float value = -1.0f,
                 const SPVector3& from = {0, 0, 0.5f})
    {
        weapons->ReadLine(line);
        weapons->CreateShot(SplitWeaponsLine(line).key, from, direction, value, {}, 0);
        return dynamic_cast<Rocket&>(*weapons->Shots().back());
    }
    // An enemy at the position: a crate with a controller, which the wedge finds.
    CPGameObject& Enemy(const SPVector3& at, BlowRecorder& controller, float mass = 0)
    {
        level.scenery.push_back(bed.Crate(at, mass));
        level.scenery.back()->SetController(&controller);
        return *level.scenery.back();
    }

    std::vector<std::string> log;
    std::vector<SPLaunch> explosions;
    ShotTestLevel level;
    ShotPhysics bed;
    CPPtr<CPWeaponsSystem> weapons;
};

}  // namespace

// Speed 17 at 45 degrees: an arc of 289 / 9.8 = 29.5 units over 2.45 units of flight time, which
// runs twice as fast as the frames, so it lands after about 1.23 seconds.
TEST_F(RocketShotTest, TheBallisticArcStartsOnTheGroundAndExplodesWhereItLands)
{
    CPRocketShot& rocket = Fire<CPRocketShot>(RocketLine("arc", "rocket", "player"), {0, 1, kPi / 4}, 12.0f, {3, 0, 7});
    EXPECT_EQ(rocket.Damage(), 12.0f);
    EXPECT_EQ(rocket.PointAt(0), (SPVector3{3, 0, 0})) << "the launch height is not used";
    const int updates = UpdatesToFinish(rocket, 1000);
    EXPECT_NEAR(updates, 123, 1);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_NEAR(explosions[0].position.x, 3, 1e-4f);
    EXPECT_NEAR(explosions[0].position.y, 29.49f, 0.2f);
    EXPECT_EQ(explosions[0].position.z, 0.0f);
    EXPECT_EQ(explosions[0].direction, (SPVector3{0, 1, 0})) << "the heading";
    EXPECT_EQ(explosions[0].value, 12.0f) << "the launch value goes on";

    explosions.clear();
    CPRocketShot& flat = Fire<CPRocketShot>(RocketLine("flat", "rocket", "player"), {1, 0, 0});
    EXPECT_FALSE(flat.Update()) << "elevation 0 lands at once";
    EXPECT_EQ(explosions.size(), 1u);
}

TEST_F(RocketShotTest, AHitSpawnsTheExplosionAtTheHitPoint)
{
    struct Case {
        const char* type;
        SPVector3 direction;
    } cases[] = {{"rocket", {1, 0, 0.3f}}, {"s_rocket", {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        explosions.clear();
        level.scenery = {bed.Crate({3, 0, 0.5f}, 0)};
        CPShot& rocket = Fire<CPShot>(RocketLine(std::string("hit") + c.type, c.type, "player", "40"), c.direction, 5.0f);
        EXPECT_LT(UpdatesToFinish(rocket, 100), 20);
        ASSERT_EQ(explosions.size(), 1u);
        EXPECT_NEAR(explosions[0].position.x, 2.5f, 0.05f) << "on the crate's face";
        EXPECT_EQ(explosions[0].value, 5.0f);
    }
}

TEST_F(RocketShotTest, TheStraightRocketEndsJustPast100UnitsWithItsTrailBehindIt)
{
    TempWorkingFolder folder;
    RecordingRenderer renderer({0, -30, 30}, {0, 0, 1});
    CPPtr<CPParticlesManager> particles = StartParticles({"smoke smoke.tga blend.fx 1 1 0 0 0\n", "", "", ""});
    CPGlobalTimer::DeltaTime = 0.1f;  // 3 units a frame at 30, two trail particles a frame
    for (const char* key : {"srocket1", "srocket3"}) {
        SCOPED_TRACE(key);
        explosions.clear();
        particles->ClearAll();
        CPSRocketShot& rocket = Fire<CPSRocketShot>(RocketLine(key, "s_rocket", "player", "30", "0.1;0"), {2, 0, 0});
        ASSERT_TRUE(rocket.Update());
        EXPECT_NEAR(rocket.ShotPosition().x, 3, 1e-4f) << "the direction is normalised";
        EXPECT_EQ(UpdatesToFinish(rocket, 100), 33) << "past 100 units after 34 updates";
        ASSERT_EQ(explosions.size(), 1u);
        EXPECT_NEAR(explosions[0].position.x, 102, 1e-3f);
        CPParticleEmitter* smoke = particles->FindTemplate("smoke");
        ASSERT_NE(smoke, nullptr);
        if (key == std::string("srocket3")) {
            EXPECT_EQ(smoke->ParticleCount(), 0) << "this key leaves no trail";
            continue;
        }
        ASSERT_GT(smoke->ParticleCount(), 60);
        // The first trail starts at the launch point, not where the object flew before.
        float nearest = 1000;
        for (const SPParticle& particle : smoke->Particles()) {
            nearest = std::min(nearest, particle.position.x);
            EXPECT_NEAR(particle.position.y, 0, 1e-4f);
        }
        EXPECT_NEAR(nearest, 0, 1e-4f);
        weapons->Update();  // back to the pool, to be relaunched from elsewhere
        CPSRocketShot& again = Fire<CPSRocketShot>(RocketLine(key, "s_rocket", "player", "30", "0.1;0"), {0, 1, 0});
        particles->ClearAll();
        again.Update();
        for (const SPParticle& particle : smoke->Particles())
            EXPECT_NEAR(particle.position.x, 0, 1e-4f);
    }
    weapons->ClearShots();
    particles = nullptr;
    CPManagedObject::CollectGarbage();
}

// The wedge is 45 degrees to either side of the flight; the nearest enemy in it is the target and
// stays so while it is in the wedge; every enemy looked at gets a push upward.
TEST_F(RocketShotTest, AHomingRocketTakesTheNearerEnemyInItsWedgeAndKeepsIt)
{
    BlowRecorder near, far, behind;
    CPGameObject& nearEnemy = Enemy({20, 8, 0.5f}, near, 10);
    CPGameObject& farEnemy = Enemy({30, -5, 0.5f}, far, 10);
    Enemy({-10, 0, 0.5f}, behind, 10);
    CPSRocketShot& rocket = Fire<CPSRocketShot>(RocketLine("homing", "s_rocket", "player", "20"), {1, 0, 0});
    ASSERT_TRUE(rocket.Update());
    EXPECT_EQ(rocket.Target().Get(), &nearEnemy);
    EXPECT_NEAR(ShotPhysics::Velocity(nearEnemy).z, 0.6f, 1e-4f) << "6 upward on a mass of 10";
    EXPECT_NEAR(ShotPhysics::Velocity(farEnemy).z, 0.6f, 1e-4f);
    EXPECT_EQ(ShotPhysics::Velocity(*level.scenery[2]).z, 0.0f) << "behind: not looked at";
    EXPECT_NEAR(std::atan2(rocket.ShotDirection().y, rocket.ShotDirection().x), 3.5f * 0.01f, 1e-4f)
        << "turned by at most 3.5 radians a second";

    farEnemy.SetPosition({rocket.ShotPosition().x + 2, 0, 0.5f});  // now nearer, but the target stays
    ASSERT_TRUE(rocket.Update());
    EXPECT_EQ(rocket.Target().Get(), &nearEnemy);

    level.scenery.erase(level.scenery.begin());  // the target leaves the level
    ASSERT_TRUE(rocket.Update());
    EXPECT_EQ(rocket.Target().Get(), &farEnemy);
}

// A target that dies and is removed, with nothing else in reach: the rocket flies on straight and
// ends at its range; it never points at an object that has gone.
TEST_F(RocketShotTest, AHomingRocketWhoseTargetIsGoneFliesOnAndEnds)
{
    BlowRecorder enemy;
    Enemy({15, 5, 0.5f}, enemy);
    CPSRocketShot& rocket = Fire<CPSRocketShot>(RocketLine("lost", "s_rocket", "player", "20"), {1, 0, 0});
    ASSERT_TRUE(rocket.Update());
    ASSERT_TRUE(rocket.Target());
    level.scenery.front()->SetController(nullptr);
    level.scenery.clear();
    CPManagedObject::CollectGarbage();
    ASSERT_TRUE(rocket.Update());
    EXPECT_FALSE(rocket.Target());
    const SPVector3 heading = rocket.ShotDirection();
    const int updates = UpdatesToFinish(rocket, 1000);
    EXPECT_GT(updates, 0);
    EXPECT_EQ(rocket.ShotDirection(), heading) << "straight on";
    EXPECT_EQ(explosions.size(), 1u);
}

TEST_F(RocketShotTest, AnEnemysRocketNeverHomes)
{
    BlowRecorder enemy;
    Enemy({15, 5, 0.5f}, enemy, 10);
    CPSRocketShot& rocket = Fire<CPSRocketShot>(RocketLine("srocket2", "s_rocket", "enemy", "20"), {1, 0, 0});
    ASSERT_TRUE(rocket.Update());
    EXPECT_FALSE(rocket.Target());
    EXPECT_EQ(rocket.ShotDirection(), (SPVector3{1, 0, 0}));
    EXPECT_EQ(ShotPhysics::Velocity(*level.scenery[0]).z, 0.0f);
}

TEST_F(RocketShotTest, DataThatWouldKeepARocketAliveForEverIsNotTaken)
{
    struct Case {
        const char* speed;
        const char* trail;  // interval; ray extra
        float speedKept;
        float intervalKept;
    } cases[] = {
        {"0", "0.05;0", CPRocketBase::kSlowestSpeed, 0.05f},
        {"-20", "0.05;0", CPRocketBase::kSlowestSpeed, 0.05f},
        {"nan", "0.05;0", CPRocketBase::kSlowestSpeed, 0.05f},
        {"1e30", "0.05;0", CPRocketBase::kFastestSpeed, 0.05f},
        {"20", "0;0", 20, CPRocketBase::kShortestTrail},
        {"20", "-1;-5", 20, CPRocketBase::kShortestTrail},
    };
    CPGlobalTimer::DeltaTime = 0.05f;
    for (const Case& c : cases) {
        for (const char* type : {"rocket", "s_rocket"}) {
            SCOPED_TRACE(std::string(type) + " " + c.speed + " " + c.trail);
            log.clear();
            CPRocketBase& rocket = Fire<CPRocketBase>(RocketLine(std::string(type) + c.speed + c.trail, type, "player",
                                                                 c.speed, c.trail),
                                                      {1, 0, 1.2f});
            EXPECT_EQ(rocket.Speed(), c.speedKept);
            EXPECT_EQ(rocket.TrailInterval(), c.intervalKept);
            EXPECT_FALSE(log.empty());
            EXPECT_NE(UpdatesToFinish(rocket, 100000), -1);
            weapons->ClearShots();
        }
    }
}

// Any parameter text, any launch direction: a rocket that ends in bounded time.
TEST_F(RocketShotTest, ParameterItemsFromAnyBytesGiveRocketsThatEnd)
{
    CPGlobalTimer::DeltaTime = 0.05f;
    BlowRecorder enemy;
    Enemy({12, 2, 0.5f}, enemy, 10);
    // The slowest straight rocket passes 100 units in 100 seconds; the highest arc comes down in
    // 2 x 1000 / 9.8 units of flight time.
    const int limit = static_cast<int>(CPSRocketShot::kRange / CPRocketBase::kSlowestSpeed / 0.05f) + 10;
    const SPVector3 directions[] = {{1, 0, 0.7f}, {0, 0, 1}, {0, 0, 0}, {1, 0, std::nanf("")}};
    for (const char* type : {"rocket", "s_rocket"}) {
        SPFuzzInput input;
        input.valid = "rocket.rdf;player;17;30;boom;smoke;0.6;1;0.05;1;none";
        input.fragments = {";", "enemy;", "-1", "0", "1e38", "-1e38", "nan", "inf", "\"", "boom"};
        int run = 0;
        const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
            CPPtr<CPShot> prototype = weapons->CreatePrototype("fuzz", type, std::string(bytes.begin(), bytes.end()));
            ASSERT_TRUE(prototype);
            CPPtr<CPShot> rocket = prototype->Clone();
            rocket->Launch({0, 0, 0.5f}, directions[run++ % std::size(directions)], -1.0f, {}, 0);
            ASSERT_NE(UpdatesToFinish(*rocket, limit), -1);
        });
        EXPECT_GT(runs, 20);
    }
}
