// Tracers: the streak behind the launch point and across the line of sight, the flight and its
// end at the range with the tail catching up, hits (the push on a rigid body, damage by whose
// tracer hit what, the impact spawned at the hit), data that would keep a tracer alive for ever,
// a fuzz run of the parameter items, and a warm frame of many tracers that allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Scene/ObjectController.h"
#include "ShotBed.h"
#include "Support/CountingAllocator.h"
#include "Support/Crate.h"
#include "Support/Fuzz.h"
#include "Support/RecordingRenderer.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/TrasserShot.h"
#include "Vehicles/WeaponsSystem.h"

namespace {

// Where the last impact was spawned; it lives one update.
class ImpactShot : public CPShot {
public:
    using CPShot::CPShot;
    CPPtr<CPShot> Clone() const override { return MakeManaged<ImpactShot>(GetName()); }
    bool Update() override { return false; }
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override
    {
        CPShot::Launch(position, direction, value, owner, extra);
        ++launches;
        lastPosition = position;
        lastDirection = direction;
    }
    static inline int launches = 0;
    static inline SPVector3 lastPosition;
    static inline SPVector3 lastDirection;
};

// speed; damage; half width; texture; effect; order; impact; impulse; range; sound.
std::string TracerLine(const std::string& key, const std::string& side, const std::string& numbers)
{
    return key + " trasser " + side + ";" + numbers + ";none";
}

class TrasserShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        CPGlobalTimer::DeltaTime = 0.1f;
        ImpactShot::launches = 0;
        weapons = MakeManaged<CPWeaponsSystem>();
        weapons->AddPrototype("impact", MakeManaged<ImpactShot>("impact"));
    }
    void TearDown() override
    {
        level.scenery.clear();
        level.car = nullptr;
        weapons = nullptr;
        physics = nullptr;
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        CPLog::SetSink({});
    }

    // Reads the line, fires its key along +x from (0, 0, 1) and gives back the live tracer.
    CPTrasserShot& Fire(const std::string& line, float value = -1.0f, const SPVector3& direction = {1, 0, 0})
    {
        weapons->ReadLine(line);
        weapons->CreateShot(SplitWeaponsLine(line).key, {0, 0, 1}, direction, value, {}, 0);
        return dynamic_cast<CPTrasserShot&>(*weapons->Shots().back());
    }
    // A crate at x on the flight line, pushed by the physics when asked.
    CPPtr<CPGameObject> CrateAt(float x, BlowRecorder* blows, bool rigid)
    {
        CPPtr<CPGameObject> crate = UnitCrate(x, 0);
        crate->SetController(blows);
        if (rigid) {
            if (!physics) {
                physics = MakeManaged<CPPhysics>();
                physics->Init();
            }
            GiveCubeDescription(*crate, 1, 10)->Enable();
        }
        return crate;
    }

    std::vector<std::string> log;
    ShotTestLevel level;
    CPPtr<CPWeaponsSystem> weapons;
    CPPtr<CPPhysics> physics;
};

}  // namespace

TEST_F(TrasserShotTest, TheStreakStartsBehindTheLaunchPointAndFacesTheEye)
{
    struct Case {
        const char* side;
        float streak;  // size 0.1: 32 half widths for the player, 8 for an enemy
    } cases[] = {{"player", 3.2f}, {"", 3.2f}, {"enemy", 0.8f}};
    for (const Case& c : cases) {
        CPTrasserShot& tracer = Fire(TracerLine(std::string("gun_") + c.side, c.side, "60;4;0.1;t.tga;e.fx;22;impact;2;150"));
        EXPECT_EQ(tracer.IsPlayerShot(), std::string(c.side) != "enemy");
        EXPECT_NEAR(tracer.Tail().x, -c.streak, 1e-5f) << c.side;

        ASSERT_TRUE(tracer.Update());  // 6 units at 60 per second; the tail 5.94
        EXPECT_NEAR(tracer.ShotPosition().x, 6.0f, 1e-4f);
        EXPECT_NEAR(tracer.Tail().x, 5.94f - c.streak, 1e-4f);
        const std::vector<SPVertex>& quad = tracer.Quad()->WorldVertices();
        ASSERT_EQ(quad.size(), 4u);
        // Seen from above, the quad lies flat across the flight, 0.1 to either side.
        const float expectedX[] = {5.94f - c.streak, 6, 6, 5.94f - c.streak};
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(std::abs(quad[v].position.y), 0.1f, 1e-5f) << v;
            EXPECT_NEAR(quad[v].position.x, expectedX[v], 1e-4f) << v;
            EXPECT_NEAR(quad[v].position.z, 1.0f, 1e-5f) << v;
        }
        EXPECT_NEAR(quad[0].position.y, -quad[3].position.y, 1e-6f);
        EXPECT_EQ(quad[1].tex0.x, 1.0f);
        EXPECT_EQ(quad[0].diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(tracer.Quad()->Indices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_FALSE(tracer.TransformChanged()) << "the quad is drawn as written";
    }
}

TEST_F(TrasserShotTest, PastItsRangeTheFlightEndsAndTheTailCatchesUpWhileTheHeadFades)
{
    // A thin streak (0.32) over a long flight: the tail falls 1 unit behind in 100, so it has
    // about 0.68 to catch up at 0.099 a frame.
    CPGlobalTimer::DeltaTime = 0.001f;
    CPTrasserShot& tracer = Fire(TracerLine("far", "player", "100;4;0.01;t.tga;e.fx;22;impact;2;100"));
    int flying = 0;
    while (tracer.GetState() == CPTrasserShot::kFlying && flying < 2000) {
        ASSERT_TRUE(tracer.Update());
        ++flying;
    }
    EXPECT_NEAR(flying, 1001, 2) << "just past 100 units";
    const float head = tracer.ShotPosition().x;
    float lastU = 1.0f;
    int ending = 0;
    while (tracer.Update()) {
        const float u = tracer.Quad()->WorldVertices()[1].tex0.x;
        EXPECT_LT(u, lastU);
        EXPECT_GT(u, 0.0f);
        lastU = u;
        ++ending;
        ASSERT_LT(ending, 100);
    }
    EXPECT_NEAR(ending, 6, 1);
    EXPECT_EQ(tracer.ShotPosition().x, head) << "the head stays where the flight ended";
    EXPECT_TRUE(weapons->Shots().back().Get() == &tracer);
    weapons->Update();
    EXPECT_TRUE(weapons->Shots().empty()) << "finished, back in its pool";

    CPTrasserShot& defaultRange = Fire(TracerLine("default", "player", "100;4;0.01;t.tga;e.fx;22;impact;2;-1"));
    EXPECT_EQ(defaultRange.Range(), 150.0f);
}

TEST_F(TrasserShotTest, AHitPushesDamagesByWhoseTracerItIsAndSpawnsTheImpactAtTheHit)
{
    struct Case {
        const char* what;
        const char* side;
        bool atCar;     // the crate is the level's player car
        float value;    // the launch value
        bool hits;
        float damage;   // -1: no blow
    } cases[] = {
        {"player tracer, crate", "player", false, -1.0f, true, 4.0f},
        {"launch value replaces the damage", "player", false, 7.0f, true, 7.0f},
        {"launch value 0", "player", false, 0.0f, true, 0.0f},
        {"enemy tracer, crate: pushed, not damaged", "enemy", false, -1.0f, true, -1.0f},
        {"enemy tracer, player's car", "enemy", true, -1.0f, true, 4.0f},
        {"player tracer passes the player's car", "player", true, -1.0f, false, -1.0f},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlowRecorder blows;
        CPPtr<CPGameObject> crate = CrateAt(3.0f, &blows, true);  // its near face at x = 2.5
        if (c.atCar)
            level.car = crate;
        else
            level.scenery = {crate};
        ImpactShot::launches = 0;
        CPTrasserShot& tracer = Fire(TracerLine("k" + std::to_string(index++), c.side, "60;4;0.1;t.tga;e.fx;22;impact;2;150"), c.value);
        Platform::RigidBody* body = PhysicDataOf(*crate)->RigidBody();
        ASSERT_NE(body, nullptr);

        EXPECT_TRUE(tracer.Update());
        if (c.hits) {
            EXPECT_NEAR(tracer.ShotPosition().x, 2.5f, 1e-4f) << "the head stops on the face";
            EXPECT_EQ(tracer.GetState(), CPTrasserShot::kEnding);
            EXPECT_NEAR(body->GetVelocity().x, 3 * 2.0f / 10, 1e-4f) << "3 x impulse along the flight";
            ASSERT_EQ(ImpactShot::launches, 1);
            EXPECT_NEAR(ImpactShot::lastPosition.x, 2.5f, 1e-4f);
            EXPECT_NEAR(ImpactShot::lastDirection.x, -1.0f, 1e-5f) << "facing out of the face";
            EXPECT_FALSE(tracer.Update()) << "a long streak ends on the next update";
        } else {
            EXPECT_NEAR(tracer.ShotPosition().x, 6.0f, 1e-4f);
            EXPECT_EQ(ImpactShot::launches, 0);
        }
        EXPECT_EQ(blows.blows.size(), c.damage < 0 ? 0u : 1u);
        if (c.damage >= 0) {
            EXPECT_EQ(blows.blows.back().amount, c.damage);
            EXPECT_NEAR(blows.blows.back().direction.x, -1.0f, 1e-5f) << "the normal, flattened";
        }
        weapons->ClearShots();
        crate->SetController(nullptr);
        level.scenery.clear();
        level.car = nullptr;
    }
}

TEST_F(TrasserShotTest, AHitOnSomethingWithoutABodyStillDamagesAndSpawnsAndAMissingImpactKeySpawnsNothing)
{
    BlowRecorder blows;
    level.scenery = {CrateAt(3.0f, &blows, false)};
    Fire(TracerLine("plain", "player", "60;4;0.1;t.tga;e.fx;22;impact;2;150")).Update();
    EXPECT_EQ(blows.blows.size(), 1u);
    EXPECT_EQ(ImpactShot::launches, 1);

    CPTrasserShot& unnamed = Fire(TracerLine("unnamed", "player", "60;4;0.1;t.tga;e.fx;22;no_such_key;2;150"));
    EXPECT_TRUE(unnamed.Update());
    EXPECT_EQ(blows.blows.size(), 2u);
    EXPECT_EQ(ImpactShot::launches, 1);
    level.scenery.front()->SetController(nullptr);
}

TEST_F(TrasserShotTest, DataThatWouldKeepATracerAliveForEverIsNotTaken)
{
    struct Case {
        const char* numbers;  // speed; damage; size; texture; effect; order; impact; impulse; range
        float range;          // as kept
        int updates;          // to the end at 0.1 s a frame; 1: never drawn
    } cases[] = {
        {"0;4;0.1;t;e;22;impact;2;150", 150, 1},
        {"-30;4;0.1;t;e;22;impact;2;150", 150, 1},
        {"0.5;4;0.1;t;e;22;impact;2;150", 150, 1},
        {"x;4;0.1;t;e;22;impact;2;150", 150, 1},
        {"100;4;0.1;t;e;22;impact;2;0", 0, 2},       // past 0 after one frame, caught up at the next
        {"100;4;0.1;t;e;22;impact;2;-5", 150, 17},   // 16 frames to 160, then one
        {"1000;4;0.1;t;e;22;impact;2;1e30", 1000, 12},
        {"1000;4;0.1;t;e;22;impact;2;inf", 0, 2},    // not a number: 0
        {"100", 0, 2},                                // the rest missing: size 0, range 0
        // A negative half width is 0: the tail's counter would start that streak below the head's
        // and, this far below, never reach it.
        {"100;4;-1e38;t;e;22;impact;2;0", 0, 2},
        {"1;4;-1e5;t;e;22;impact;2;0", 0, 2},
        {"100;4;-1e38;t;e;22;impact;2;150", 150, 17},
    };
    for (const Case& c : cases) {
        CPTrasserShot& tracer = Fire(TracerLine(c.numbers, "player", c.numbers));
        EXPECT_EQ(tracer.Range(), c.range) << c.numbers;
        EXPECT_EQ(UpdatesToFinish(tracer, 100000), c.updates) << c.numbers;
        weapons->ClearShots();
    }
}

// Any parameter text: the tracer ends within the flight its bounds allow, never hangs or crashes.
TEST_F(TrasserShotTest, ParameterItemsFromAnyBytesGiveTracersThatEnd)
{
    CPGlobalTimer::DeltaTime = 0.05f;
    BlowRecorder blows;
    level.scenery = {CrateAt(8.0f, &blows, false)};
    SPFuzzInput input;
    input.valid = "player;120;4;0.3;spark.tga;particle.fx;22;impact;2;150;none";
    input.fragments = {";", "enemy;", "-1", "0", "1e38", "-1e38", "nan", "inf", "\"", ",2d", "impact"};
    // The longest flight at the slowest speed, and the tail after it.
    const int limit = static_cast<int>(2 * (CPTrasserShot::kLongestRange + 1) /
                                       (CPTrasserShot::kSlowestSpeed * CPGlobalTimer::DeltaTime)) + 10;
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        CPPtr<CPShot> prototype = weapons->CreatePrototype("fuzz", "trasser", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(prototype);
        CPPtr<CPShot> tracer = prototype->Clone();
        tracer->Launch({0, 0, 0.5f}, {1, 0, 0}, -1.0f, {}, 0);
        ASSERT_NE(UpdatesToFinish(dynamic_cast<CPTrasserShot&>(*tracer), limit), -1);
    });
    EXPECT_GT(runs, 20);
    level.scenery.front()->SetController(nullptr);
}

// Two hundred tracers flying, ending, hitting and relaunched from their pools: once warm, a frame
// of the weapons system with its drawing queue allocates nothing.
TEST_F(TrasserShotTest, AWarmFrameOfManyTracersAllocatesNothing)
{
    TempWorkingFolder folder;
    RecordingRenderer bed({0, -30, 30}, {0, 0, 1});
    ASSERT_TRUE(bed.Started());
    CPGlobalTimer::DeltaTime = 1.0f / 60;
    level.scenery = {CrateAt(20.0f, nullptr, false)};
    weapons->ReadLine(TracerLine("mgun", "player", "120;4;0.3;spark.tga;particle.fx;22;impact;2;30"));
    constexpr int kLive = 200;
    auto frame = [&] {
        weapons->Update();
        for (int i = static_cast<int>(weapons->Shots().size()); i < kLive; ++i) {
            const float angle = 0.05f * static_cast<float>(i % 40) - 1.0f;  // some reach the crate
            weapons->CreateShot("mgun", {0, 0, 0.5f}, {std::cos(angle), std::sin(angle), 0}, -1.0f, {}, 0);
        }
    };
    for (int i = 0; i < 120; ++i) {
        frame();
        bed.Renderer().Update();
        bed.ForgetRecords();
    }
    ASSERT_GE(weapons->Shots().size(), static_cast<std::size_t>(kLive) - 40);
    ASSERT_GT(CountedAllocations(), 0) << "the counting allocator is in place";
    const long before = CountedAllocations();
    frame();
    EXPECT_EQ(CountedAllocations() - before, 0);
    EXPECT_GT(ImpactShot::launches, 0) << "some hit the crate";
    weapons = nullptr;  // its materials go before the renderer's bed
    CPManagedObject::CollectGarbage();
}
