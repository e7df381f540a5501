// The small effect shots on the demo data: sparks thrown into their cone, bursts laying chains of
// drops along their fan, simple meshes that stay, and gibs that fly with their bodies for their
// lifetime and leave no body behind; data that would stall a frame is cut, and the lines of
// these shots, bonuses and the EMP from any bytes launch and run cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/TextReader.h"
#include "Render/DescriptionFixture.h"
#include "Render/ParticleEmitter.h"
#include "Render/ParticlesManager.h"
#include "Support/CarScene.h"
#include "Support/Fuzz.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "Vehicles/GibShot.h"
#include "Vehicles/ParticleBurst.h"
#include "Vehicles/SimpleShot.h"
#include "Vehicles/SparksShot.h"

namespace {
float Degrees(const SPVector3& a, const SPVector3& b)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // the comparisons in the tests would fail, so it is clamped first. The result is unsigned,
    // between 0 and 180: {0, 1, 0} against {1, 0, 0} has a dot product of 0 and gives 90.
    return std::acos(std::clamp(Vec3Dot(Vec3Normalize(a), Vec3Normalize(b)), -1.0f, 1.0f)) * 180.0f / kPi;
}
}  // namespace

// The demo data with its particle tables, a physics world over a flat ground at z = 0, and a
// weapons system the tests give their lines.
class EffectShotsTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        // The demo data is copied before the particle manager starts, and the terrain is handed to
        // the physics before Init. Keep this order when adding to the set-up.
        DescriptionFixture::SetUp();
        CopyDemoData();
        // The frame counts in the tests rest on this step: 60 updates are one second, so a
        // lifetime of 0.5 is about 30 of them.
        CPGlobalTimer::DeltaTime = 1.0f / 60;
        particles = MakeManaged<CPParticlesManager>();
        ASSERT_TRUE(particles->Start());
        physics = MakeManaged<CPPhysics>();
        ground = MakeManaged<CPGameObject>("terrain");
        ground->UpdateTransform();
        physics->AddTerrainSource(GroundQuad(*ground, 100));
        physics->Init();
        weapons = MakeManaged<CPWeaponsSystem>();
    }
    void TearDown() override
    {
        // Shots go first, while the particles and the physics world they use still exist. The
        // collection comes after the members are cleared, so that they no longer hold the objects,
        // and the frame time is global, so it is put back for the tests that follow.
        weapons->ClearShots();
        weapons = nullptr;
        particles->ClearAll();
        particles = nullptr;
        ground = nullptr;
        physics = nullptr;
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        DescriptionFixture::TearDown();
    }
    // Gives the emitter's own list and not a copy, so read it before the particles are cleared. An
    // unknown template fails the test but still yields an empty list, which lets the caller go on
    // without a null pointer.
    const std::vector<SPParticle>& Particles(const char* templateName)
    {
        CPParticleEmitter* emitter = particles->FindTemplate(templateName);
        EXPECT_NE(emitter, nullptr) << templateName;
        static const std::vector<SPParticle> kNone;
        return emitter ? emitter->Particles() : kNone;
    }
    // The pieces of the world's rigid bodies, the level's own included.
    int Bodies() const { return physics->World() ? physics->World()->RigidBodyCount() : 0; }

    CPPtr<CPParticlesManager> particles;
    CPPtr<CPPhysics> physics;
    CPPtr<CPGameObject> ground;
    CPPtr<CPWeaponsSystem> weapons;
};

TEST_F(EffectShotsTest, SparksFlyIntoTheirConeAtTheirSpeedsAndLifetimes)
{
    // The second item is the count, the fourth the speed, the fifth the spread, the sixth turns
    // fading on when it is not 0 (both 1 and 2 do) and the seventh is the shortest life. The third
    // row's direction has length 3 yet expects the same speeds, so only its heading counts. The
    // last row asks for 5000 sparks and is held at the limit.
    const struct {
        const char* line;
        SPVector3 direction;
        std::size_t count;
        float spreadDegrees;
        bool fade;
    } cases[] = {
        {"k sparks spark;0;0.3;8;60;1;0.4;none", {0, 0, 1}, 0, 60, true},
        {"k sparks spark;12;0.3;8;0;2;0.4;none", {1, 0, 0}, 12, 0, true},
        {"k sparks spark;12;0.3;8;0;0;0.4;none", {0, 0, -3}, 12, 0, false},
        {"k sparks spark;40;0.3;8;30;1;0.4;none", {0, 1, 1}, 40, 30, true},
        {"k sparks spark;5000;0.3;8;30;1;0.4;none", {0, 0, 1}, CPSparksShot::kMostParticles, 30, true},
    };
    for (const auto& c : cases) {
        // Each row uses the key k again, so each gets a weapons system of its own that knows no
        // other line.
        CPPtr<CPWeaponsSystem> fresh = MakeManaged<CPWeaponsSystem>();
        fresh->ReadLine(c.line);
        // The emitter is shared by the rows; without this the count would include the sparks of
        // the row before.
        particles->ClearAll();
        fresh->CreateShot("k", {1, 2, 3}, c.direction, -1, {}, 0);
        const std::vector<SPParticle>& sparks = Particles("spark");
        ASSERT_EQ(sparks.size(), c.count) << c.line;
        for (const SPParticle& spark : sparks) {
            EXPECT_EQ(spark.position, SPVector3(1, 2, 3));
            // The 0.05 degrees matter for a spread of 0: near a dot product of 1, a rounding error
            // of 6e-8 already comes out of acos as about 0.02 degrees.
            EXPECT_LE(Degrees(spark.velocity, c.direction), c.spreadDegrees + 0.05f) << c.line;
            EXPECT_GE(spark.velocity.Length(), 8.0f - 1e-3f) << c.line;
            // Speed and life are each stretched by up to 1.4: 8 gives speeds up to 11.2, and 0.4
            // gives lives up to 0.56.
            EXPECT_LE(spark.velocity.Length(), 8.0f * 1.4f + 1e-3f) << c.line;
            EXPECT_GE(spark.life, 0.4f - 1e-5f);
            EXPECT_LE(spark.life, 0.4f * 1.4f + 1e-5f);
            EXPECT_EQ(spark.acceleration, SPVector3(0, 0, -9));
            EXPECT_EQ(spark.fade, c.fade) << c.line;
        }
        // Finished at the first update, the object goes back to its pool.
        fresh->Update();
        EXPECT_TRUE(fresh->Shots().empty()) << c.line;
        fresh->ClearShots();
    }
}

TEST_F(EffectShotsTest, ABurstLaysChainsOfGrowingDropsAlongItsFanTurnedOnlyAboutTheVertical)
{
    // A count of 0 or a step of 0 must lay nothing at all. The last row has a huge count and a
    // tiny step, which must still lay drops but stay within the two limits multiplied below. A
    // full fan of 360 is written as 180, the farthest a drop can be from the middle on either
    // side.
    const struct {
        const char* line;
        bool drops;
        float spreadDegrees;  // below 0: steps too short to see a fan
    } cases[] = {
        {"b blood blood;spare;6;0.5;1.5;0", true, 0},
        {"b blood blood;spare;30;0.5;1.5;360", true, 180},
        {"b blood blood;spare;0;0.5;1.5;60", false, 0},
        {"b blood blood;spare;6;0.5;0;60", false, 0},
        {"b blood blood;spare;99999;0.5;1e-9;60", true, -1},
    };
    // The direction rises 0.5 for each unit along x. The slope and the middle of the fan, {1, 0,
    // 0}, are written out again in the checks below, so change them together.
    const SPVector3 from{0, 0, 1}, direction{1, 0, 0.5f};
    for (const auto& c : cases) {
        CPPtr<CPWeaponsSystem> fresh = MakeManaged<CPWeaponsSystem>();
        fresh->ReadLine(c.line);
        particles->ClearAll();
        fresh->CreateShot("b", from, direction, -1, {}, 0);
        const std::vector<SPParticle>& drops = Particles("blood");
        if (!c.drops) {
            EXPECT_TRUE(drops.empty()) << c.line;
            continue;
        }
        ASSERT_FALSE(drops.empty()) << c.line;
        EXPECT_LE(drops.size(), static_cast<std::size_t>(CPParticleBurst::kMostChains * CPParticleBurst::kMostDrops));
        float widest = 0;
        for (const SPParticle& drop : drops) {
            const SPVector3 offset = drop.position - from;
            // The tilt of the direction stays: every drop lies on the cone of its slope.
            const float horizontal = std::hypot(offset.x, offset.y);
            // A drop 2 units out must be 1 unit above the start, whichever way its chain was
            // turned.
            EXPECT_NEAR(offset.z, horizontal * 0.5f, 1e-3f) << c.line;
            // An offset this short has no dependable heading, so it takes no part in the widest
            // angle. With steps of 1e-9 that may leave nothing to measure, which is why that row
            // is marked -1 and skips both angle checks.
            if (horizontal > 1e-3f)
                widest = std::max(widest, Degrees({offset.x, offset.y, 0}, {1, 0, 0}));
            EXPECT_GE(drop.life, 20.0f);
            EXPECT_LE(drop.life, 25.0f);
            EXPECT_LE(drop.size, 0.5f * 1.5f * 2.0f);
            EXPECT_TRUE(drop.fade);
        }
        if (c.spreadDegrees == 0) {
            EXPECT_LT(widest, 0.05f) << c.line;
        } else if (c.spreadDegrees > 0) {
            // The angle cannot exceed 180, so one drop beyond 150 shows that chains also run
            // nearly backwards.
            EXPECT_GT(widest, 150.0f) << c.line << ": chains in every direction";
        }
        fresh->ClearShots();
    }
}

TEST_F(EffectShotsTest, EverySimpleShotIsANewMeshThatStaysUntilTheShotsAreCleared)
{
    weapons->ReadLine("debris simple crate.rdf;0;0;0;0;none");
    for (int i = 0; i < 3; ++i)
        weapons->CreateShot("debris", {5, 0, 0}, {1, 0, 0}, -1, {}, 0);
    // Ten updates are far more than a shot that ends by itself at once would survive; all three
    // must still be listed.
    for (int frame = 0; frame < 10; ++frame)
        weapons->Update();
    ASSERT_EQ(weapons->Shots().size(), 3u);
    EXPECT_NE(weapons->Shots()[0], weapons->Shots()[1]);
    EXPECT_NEAR(weapons->Shots()[0]->BoundingBox().halfExtents.z, 1.5f, 0.01f) << "the crate's mesh, copied in";
    weapons->ClearShots();
    EXPECT_TRUE(weapons->Shots().empty());
}

TEST_F(EffectShotsTest, GibsFlyWithTheirBodiesForTheirLifetimeAndLeaveNoBodyBehind)
{
    // The last item of each line is the lifetime. The keys s and z differ only there, 0.5 against
    // 0, so the end of this test isolates what a lifetime of 0 does.
    weapons->ReadLine("g gib gib.rdf;0.1;smoke_trail;0.5");
    weapons->ReadLine("s gib1 gib.rdf;0;blood;0.8;4;0.1;2;0.5");
    weapons->ReadLine("z gib1 gib.rdf;0;blood;0.8;4;0.1;2;0");
    // The world already holds the level's own bodies, so the later checks compare against this
    // count and not against 0.
    const int before = Bodies();
    weapons->CreateShot("g", {0, 0, 2}, {0, 0, 4}, -1, {}, 0);
    weapons->CreateShot("s", {0, 0, -1}, {1, 0, 1}, -1, {}, 0);
    ASSERT_EQ(weapons->Shots().size(), 2u);
    // These references are used only before the loop below, since a finished shot leaves the list
    // there.
    CPShot& thrown = *weapons->Shots()[0];
    CPShot& stained = *weapons->Shots()[1];
    ASSERT_NE(PhysicDataOf(thrown), nullptr);
    EXPECT_TRUE(PhysicDataOf(thrown)->IsRigidParticle());
    ASSERT_NE(PhysicDataOf(thrown)->RigidBody(), nullptr);
    EXPECT_GT(PhysicDataOf(thrown)->RigidBody()->GetVelocity().z, 0.0f) << "thrown upward";
    // The demo's gib is a cube of 0.3: launched below the ground it starts at half its height.
    EXPECT_NEAR(stained.GetPosition().z, 0.15f + 0.01f, 1e-4f) << "started above the ground";
    EXPECT_EQ(Bodies(), before + 2);
    ASSERT_NE(thrown.OwnChild("psystem"), nullptr) << "the trail";

    // Whatever the launch left is removed, so blood found after the loop must have been dropped
    // during the flight.
    particles->ClearAll();
    // The limit is one second, twice the lifetime. A gib that never ended would leave the loop
    // here and fail the next check instead of hanging the test.
    for (int frame = 0; frame < 60 && !weapons->Shots().empty(); ++frame) {
        physics->Update();
        weapons->Update();
    }
    EXPECT_TRUE(weapons->Shots().empty()) << "both gone after half a second";
    EXPECT_FALSE(Particles("blood").empty()) << "the stains";
    // Bodies are counted only after further physics updates, so their removal may come later than
    // the end of the shots.
    for (int frame = 0; frame < 10; ++frame)
        physics->Update();
    EXPECT_EQ(Bodies(), before) << "their bodies went with them";

    // A lifetime of 0 is drawn once and gone at its second update.
    weapons->CreateShot("z", {0, 0, 2}, {0, 0, 1}, -1, {}, 0);
    weapons->Update();
    EXPECT_EQ(weapons->Shots().size(), 1u);
    weapons->Update();
    EXPECT_TRUE(weapons->Shots().empty());
}

// The demo's death throw of the player's car, spawned as the car's death spawns it, 1.5 above the
// car: its wreck falls onto the ground where the car stood, burning, and stays there.
TEST_F(EffectShotsTest, TheDemosDeathThrowLeavesItsBurningWreckWhereTheCarStood)
{
    // Opened in binary so that the reader gets the bytes and line ends as they are stored. If the
    // file could not be read, no line would be known and the first wreck count would fail.
    std::ifstream in(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Data/weapons.dat", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPTextReader lines(text.data(), static_cast<int>(text.size()));
    for (std::string line; lines.NextLine(line);)
        weapons->ReadLine(line);
    // The car stands away from the origin on purpose: a wreck left at {0, 0} would be about 22
    // units off and fail the distance check.
    const SPVector3 car{10, 20, 0.8f};
    weapons->CreateShot("player_death", car + SPVector3{0, 0, 1.5f}, {0, 0, 10}, -1, {}, 0);
    // The list also holds the other shots of the death throw, so the wreck is picked out by its
    // name. The lambda looks at the list anew at each call, both at the launch and after two
    // seconds.
    const auto wrecks = [&] {
        return std::count_if(weapons->Shots().begin(), weapons->Shots().end(),
                             [](const CPPtr<CPShot>& shot) { return shot->GetName() == "wreck"; });
    };
    ASSERT_EQ(wrecks(), 1) << "one wreck";
    for (int frame = 0; frame < 120; ++frame) {
        physics->Update();
        weapons->Update();
    }
    ASSERT_EQ(wrecks(), 1) << "the wreck stays after the explosion has gone";
    // The count above has just proved that there is one, so the search cannot reach the end and
    // the iterator may be dereferenced.
    const auto wreck = std::find_if(weapons->Shots().begin(), weapons->Shots().end(),
                                    [](const CPPtr<CPShot>& shot) { return shot->GetName() == "wreck"; });
    const SPVector3 at = (*wreck)->GetPosition();
    EXPECT_LT(std::hypot(at.x - car.x, at.y - car.y), 1.5f) << at.x << "," << at.y << ": where the car stood";
    // The launch was at a height of 2.3, so a resting height between 0.2 and 0.5 also shows that
    // the wreck has fallen.
    EXPECT_NEAR(at.z, 0.35f, 0.15f) << "lying on the ground";
    EXPECT_NE((*wreck)->OwnChild("psystem"), nullptr) << "burning";
}

TEST_F(EffectShotsTest, EffectLinesFromAnyBytesLaunchCleanly)
{
    SPFuzzInput input;
    // The gibs live for 0.05 seconds and the four frames below last about 0.067, so undamaged
    // lines are carried through launch, flight and end.
    const std::string valid = "s sparks spark;6;0.3;8;60;1;0.4;none\nb blood blood;spare;4;0.5;1.5;60\n"
                              "g gib gib.rdf;0.1;smoke_trail;0.05\nh gib1 gib.rdf;0;blood;0.8;4;0.01;2;0.05\n"
                              "d simple crate.rdf;0;0;0;0;none\no bonus gib;s;b;d;0.05;time;none\n"
                              "e emp gib;3;0.3,0.5,1;10;0.05;none\n";
    input.valid = valid;
    input.fragments = {"sparks ", "blood ", "gib1 ", "bonus ", "emp ", "time;", "money;", ";", "-1e38", "1e38", "99999999999", "nan", "\n", "0"};
    // Damaged lines may log a great deal, so the messages are dropped. The sink is global and has
    // to be reset after the runs.
    CPLog::SetSink([](int, const std::string&) {});
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        CPPtr<CPWeaponsSystem> fresh = MakeManaged<CPWeaponsSystem>();
        CPTextReader lines(bytes.data(), static_cast<int>(bytes.size()));
        for (std::string line; lines.NextLine(line);)
            fresh->ReadLine(line);
        // Every key is launched even if its line was destroyed, so unknown keys are tried as well.
        for (const char* key : {"s", "b", "g", "h", "d", "o", "e"})
            fresh->CreateShot(key, {0, 0, 1}, {0, 1, 1}, -1, {}, 0);
        for (int frame = 0; frame < 4; ++frame) {
            physics->Update();
            fresh->Update();
        }
        // The physics world and the particles are shared by all runs; clearing both keeps one
        // input's leftovers out of the next.
        fresh->ClearShots();
        particles->ClearAll();
    });
    CPLog::SetSink({});
    // The runs check nothing but that they return, so this makes sure that the inputs were really
    // tried.
    EXPECT_GT(runs, 20);
}
