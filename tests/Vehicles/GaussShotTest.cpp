// Gauss slugs: the flight to 150 units and the fade of the tail, the beam across the line of sight,
// a row of objects each damaged once as the slug flies through them, whose slug hits the player's
// car, the launch value as damage, speeds that would keep a slug for ever, and a fuzz run of the
// parameter items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShotBed.h"
#include "Support/Fuzz.h"
#include "Support/RecordingShot.h"
#include "Vehicles/GaussShot.h"

namespace {

// side; speed; damage; half width; texture; effect; order; hit effect; sound.
std::string GaussLine(const std::string& key, const std::string& side, const std::string& speed = "300")
{
    // The damage of 40 and the half width of 0.4 are the figures that the tests expect, and hit is
    // the key under which SetUp registers the recording shot.
    return key + " gauss " + side + ";" + speed + ";40;0.4;spark.tga;particle.fx;22;hit;none";
}

class GaussShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink holds this fixture, so TearDown must replace it before the fixture is gone.
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        // At the usual speed of 300 a slug covers 10 units a frame.
        CPGlobalTimer::DeltaTime = 1.0f / 30;
        weapons = MakeManaged<CPWeaponsSystem>();
        weapons->AddPrototype("hit", MakeManaged<RecordingShot>("hit", &hits));
    }
    void TearDown() override
    {
        // The recorders are locals of the test bodies and are already gone here, so the objects
        // must let go of them before anything else is done.
        for (const CPPtr<CPGameObject>& object : level.scenery)
            object->SetController(nullptr);
        // A test that finishes has cleared the car itself; it is still set only when an assertion
        // left the test early.
        if (level.car)
            level.car->SetController(nullptr);
        level.scenery.clear();
        level.car = nullptr;
        weapons = nullptr;
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        CPLog::SetSink({});
    }

    // A value of -1 leaves the damage to the line, while 0 or more replaces it. The new shot is
    // the last in the list, and the cast throws if the line made another type.
    CPGaussShot& Fire(const std::string& line, float value = -1.0f)
    {
        weapons->ReadLine(line);
        weapons->CreateShot(SplitWeaponsLine(line).key, {0, 0, 0.5f}, {1, 0, 0}, value, {}, 0);
        return dynamic_cast<CPGaussShot&>(*weapons->Shots().back());
    }

    std::vector<std::string> log;
    std::vector<SPLaunch> hits;
    ShotTestLevel level;
    ShotPhysics bed;
    CPPtr<CPWeaponsSystem> weapons;
};

}  // namespace

// Speed 320 at 32 frames a second: 10 units a frame, past 150 after 16 updates with the tail at 8;
// the tail then needs (160 - 8) / 16 = 9.5 seconds to catch up.
TEST_F(GaussShotTest, TheSlugStopsPast150UnitsAndItsTailCatchesUpWhileTheBeamFades)
{
    CPGlobalTimer::DeltaTime = 1.0f / 32;
    CPGaussShot& slug = Fire(GaussLine("gun", "player", "320"));
    int flying = 0;
    // 15 updates reach 150, which is not yet past the range; the 16th takes the slug to 160. The
    // count of 100 only stops a slug that never lands.
    while (slug.GetState() == CPGaussShot::kFlying && flying < 100) {
        ASSERT_TRUE(slug.Update());
        ++flying;
    }
    EXPECT_EQ(flying, 16);
    EXPECT_NEAR(slug.Travelled(), 160, 1e-3f);
    EXPECT_NEAR(slug.TailDistance(), 8, 1e-3f);
    ASSERT_EQ(hits.size(), 1u) << "the end of the flight";
    EXPECT_NEAR(hits[0].position.x, 160, 1e-3f);
    EXPECT_EQ(hits[0].direction, (SPVector3{0, 0, 1}));
    // A reference to the beam's own vertices, so the fading loop below sees each update's values
    // without asking again. Vertex 0 is at the tail; 1 and 2 are the two sides of the head.
    const std::vector<SPVertex>& beam = slug.Beam()->WorldVertices();
    ASSERT_EQ(beam.size(), 4u);
    EXPECT_NEAR(beam[0].position.x, 8, 1e-3f);
    EXPECT_NEAR(beam[1].position.x, 160, 1e-3f);
    EXPECT_NEAR(std::abs(beam[1].position.y), 0.4f, 1e-5f) << "across the line of sight from above";
    EXPECT_NEAR(beam[1].position.y, -beam[2].position.y, 1e-6f);
    EXPECT_FALSE(slug.TransformChanged());

    float lastU = 1.0f;
    int fading = 0;
    // The update that ends the shot returns false and skips the body, so 303 rounds are counted
    // and one is added: 9.5 seconds at 32 frames are 304.
    while (slug.Update() && fading < 1000) {
        EXPECT_LT(beam[1].tex0.x, lastU);
        lastU = beam[1].tex0.x;
        ++fading;
    }
    EXPECT_EQ(fading + 1, 304) << "9.5 seconds";
    // Only the slug itself was updated, not the weapons system, so it is still in the list and can
    // be read after its end.
    EXPECT_NEAR(slug.TailPosition().x, 160, 1e-3f);
}

TEST_F(GaussShotTest, ASlugFliesThroughARowOfObjectsAndDamagesEachOnce)
{
    // Sized before the loop because the crates keep pointers to the elements; growing the vector
    // later would leave them dangling.
    std::vector<BlowRecorder> blows(3);
    for (int i = 0; i < 3; ++i) {
        level.scenery.push_back(bed.Crate({5.0f + 3.0f * static_cast<float>(i), 0, 0.5f}, 0));
        level.scenery.back()->SetController(&blows[static_cast<std::size_t>(i)]);
    }
    CPGaussShot& slug = Fire(GaussLine("row", "player"));
    // A full step would be 10 units, past the faces of the first two crates, but the update ends
    // 0.01 beyond the first face at 4.5. One update therefore handles one object, and the next
    // sets off from behind the face it has already hit.
    ASSERT_TRUE(slug.Update());
    EXPECT_NEAR(slug.ShotPosition().x, 4.51f, 1e-4f) << "just beyond the first face";
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].position.x, 4.51f, 1e-4f);
    EXPECT_NEAR(hits[0].direction.x, -1.0f, 1e-5f) << "the surface normal";
    EXPECT_NE(UpdatesToFinish(slug, 1000), -1);
    for (const BlowRecorder& blow : blows) {
        ASSERT_EQ(blow.blows.size(), 1u);
        EXPECT_EQ(blow.blows[0].amount, 40.0f);
        EXPECT_NEAR(blow.blows[0].direction.x, -1.0f, 1e-5f);
    }
    EXPECT_EQ(hits.size(), 4u) << "three hits and the end of the flight";
}

TEST_F(GaussShotTest, OnlyAnEnemysSlugHitsThePlayersCarAndTheLaunchValueIsTheDamage)
{
    // A launch value of 0 is a real value and not a missing one: the blow still arrives, with an
    // amount of 0. A player's slug must leave the car without any blow.
    struct Case {
        const char* side;
        float value;
        std::size_t blows;
        float amount;
    } cases[] = {{"player", -1, 0, 0}, {"enemy", -1, 1, 40}, {"enemy", 7, 1, 7}, {"enemy", 0, 1, 0}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.value));
        BlowRecorder blows;
        level.car = bed.Crate({5, 0, 0.5f}, 0);
        level.car->SetController(&blows);
        // The weapons system lives through all rows, so the index gives each line a key of its
        // own.
        CPGaussShot& slug = Fire(GaussLine("car" + std::to_string(index++), c.side), c.value);
        EXPECT_NE(UpdatesToFinish(slug, 1000), -1);
        ASSERT_EQ(blows.blows.size(), c.blows);
        if (c.blows) {
            EXPECT_EQ(blows.blows[0].amount, c.amount);
        }
        // The recorder ends with this round of the loop, so the car has to let go of it first.
        level.car->SetController(nullptr);
        level.car = nullptr;
    }
}

TEST_F(GaussShotTest, SpeedsThatWouldKeepASlugForEverAreNotTaken)
{
    // The first four speeds end at the first update. At 10000 the first update flies 333.3 units
    // and moves the tail 16.7, a twentieth of that; the remaining 316.7 take 19 more, 20 in all.
    struct Case {
        const char* speed;
        int updates;  // at 30 a second
    } cases[] = {{"0", 1}, {"-300", 1}, {"nan", 1}, {"0.5", 1}, {"1e30", 20}};  // held at 10000: past 150 at once, then 19 updates of fading
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Emptied so that the message checked below can only come from this row.
        log.clear();
        CPGaussShot& slug = Fire(GaussLine(std::string("bad") + c.speed, "player", c.speed));
        EXPECT_EQ(UpdatesToFinish(slug, 100000), c.updates);
        EXPECT_FALSE(log.empty());
        weapons->ClearShots();
    }
}

TEST_F(GaussShotTest, ParameterItemsFromAnyBytesGiveSlugsThatEnd)
{
    // The crate stands in the line of fire, so slugs from damaged items can also run through the
    // code for a hit.
    level.scenery = {bed.Crate({6, 0, 0.5f}, 0)};
    SPFuzzInput input;
    input.valid = "player;300;40;0.4;spark.tga;particle.fx;22;hit;none";
    input.fragments = {";", "enemy;", "-1", "0", "1e38", "-1e38", "nan", "inf", "\"", "hit"};
    // The slowest slug's flight and fade.
    const int limit = static_cast<int>((CPGaussShot::kRange + 1) * (1 + 1 / CPGaussShot::kTailPace) /
                                       (CPGaussShot::kSlowestSpeed * CPGlobalTimer::DeltaTime)) + 10;
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        // The bytes go straight in as the items, without ReadLine and its splitting of the key,
        // and whatever they hold must still give a prototype.
        CPPtr<CPShot> prototype = weapons->CreatePrototype("fuzz", "gauss", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(prototype);
        CPPtr<CPShot> slug = prototype->Clone();
        slug->Launch({0, 0, 0.5f}, {1, 0, 0}, -1.0f, {}, 0);
        // The limit allows for the flight at the slowest speed, the same distance again at the
        // tail's pace, and ten updates to spare; -1 means that the slug was still alive after
        // that.
        ASSERT_NE(UpdatesToFinish(*slug, limit), -1);
    });
    EXPECT_GT(runs, 20);
}
