// Explosions: the blast table (who is pushed and damaged, and by how much, at distances around the
// blast radius, for both variants), the sprite sheet's life with the fading glow and light, the
// layers and glow built from the items, debris by key, chain reactions that end within the frame,
// data that would keep an explosion alive for ever, and a fuzz run of the parameter items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Render/ParticleEmitter.h"
#include "Render/RenderObjectManager.h"
#include "Render/Sprite.h"
#include "ShotBed.h"
#include "Support/Fuzz.h"
#include "Support/MeshBytes.h"
#include "Support/ParticleTables.h"
#include "Support/RecordingRenderer.h"
#include "Support/RecordingShot.h"
#include "Vehicles/ExplosionShot.h"

namespace {

// texture; debris; spare; debris speed; push; damage rate; columns; rows; fps; radius; layers;
// size step; height step; colour; burst; count; plume; count; ground; sound. Radius 4: blast 6.
std::string ExplosionLine(const std::string& key, const std::string& type = "s_explosion",
                          const std::string& debris = "", const std::string& sheet = "4;2;16",
                          const std::string& radius = "4;2;0.5;1")
{
    return key + " " + type + " fire.tga;" + debris + ";spare;5;10;20;" + sheet + ";" + radius +
           ";1,0.5,0.25;burst;3;plume;2;ground;none";
}

class ExplosionShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        CPGlobalTimer::DeltaTime = 1.0f / 16;
        weapons = MakeManaged<CPWeaponsSystem>();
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

    CPExplosionShot& Explode(const std::string& line, const SPVector3& at = {0, 0, 0.5f})
    {
        weapons->ReadLine(line);
        weapons->CreateShot(SplitWeaponsLine(line).key, at, {0, 0, 1}, -1.0f, {}, 0);
        return dynamic_cast<CPExplosionShot&>(*weapons->Shots().back());
    }

    std::vector<std::string> log;
    ShotTestLevel level;
    ShotPhysics bed;
    CPPtr<CPWeaponsSystem> weapons;
};

}  // namespace

// Radius 4 makes a blast radius of 6; push 10 and 20 damage per unit of depth; crates of mass 10
// along +x at the height of the centre.
TEST_F(ExplosionShotTest, TheBlastPushesAndDamagesRigidBodiesByTheirDepthInsideTheRadius)
{
    struct Case {
        float distance;
        float mass;      // 0: no rigid body
        float damage;    // -1: not touched
        float velocity;  // along +x: 3 x push x depth / mass
    } cases[] = {
        {1, 10, 100, 15},   // 5 deep
        {3, 10, 60, 9},
        {5.9f, 10, 2, 0.3f},
        {6, 10, 0, 0},      // on the radius: no damage, no push
        {6.4f, 10, 0, -1.2f}, // touching from outside: 0 damage, pulled back a little
        {2, 0, -1, 0},      // without a rigid body: left alone
        {9, 10, -1, 0},     // beyond the reach of the query
    };
    for (int variant : {CPExplosionShot::kBurning, CPExplosionShot::kSilent}) {
        SCOPED_TRACE(variant);
        std::vector<BlowRecorder> blows(std::size(cases));
        level.scenery.clear();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Each crate in a direction of its own, so that no crate shields another.
            const float angle = 0.8f * static_cast<float>(i);
            const SPVector3 at{cases[i].distance * std::cos(angle), cases[i].distance * std::sin(angle), 0.5f};
            level.scenery.push_back(bed.Crate(at, cases[i].mass));
            level.scenery.back()->SetController(&blows[i]);
        }
        const std::string type = variant == CPExplosionShot::kBurning ? "s_explosion" : "s_explosion1";
        Explode(ExplosionLine("boom" + std::to_string(variant), type));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.distance);
            const SPVector3 outward = Vec3Normalize(level.scenery[i]->GetPosition() - SPVector3{0, 0, 0.5f});
            EXPECT_NEAR(Vec3Dot(ShotPhysics::Velocity(*level.scenery[i]), outward), c.velocity, 1e-3f);
            if (c.damage < 0) {
                EXPECT_TRUE(blows[i].blows.empty());
                continue;
            }
            ASSERT_EQ(blows[i].blows.size(), 1u);
            EXPECT_NEAR(blows[i].blows[0].amount, c.damage, 1e-3f);
            EXPECT_NEAR(Vec3Dot(blows[i].blows[0].direction, outward), -1.0f, 1e-4f) << "toward the centre";
            EXPECT_EQ(blows[i].blows[0].silent, variant == CPExplosionShot::kSilent);
        }
        weapons->ClearShots();
    }
}

TEST_F(ExplosionShotTest, AnObjectAtTheCentreIsStillDamagedAndThrownUp)
{
    BlowRecorder blows;
    level.scenery = {bed.Crate({0, 0, 0.5f})};
    level.scenery[0]->SetController(&blows);
    Explode(ExplosionLine("centre"));
    ASSERT_EQ(blows.blows.size(), 1u);
    EXPECT_NEAR(blows.blows[0].amount, 120, 1e-3f);
    EXPECT_EQ(blows.blows[0].direction, SPVector3{});
    EXPECT_NEAR(ShotPhysics::Velocity(*level.scenery[0]).z, 3 * 10 * 6 / 10.0f, 1e-3f);
}

// A sheet of 4 x 2 at 16 frames per second plays in 0.5 seconds, row by row; the glow and the
// light fade from full to half at 0.2 seconds and are gone after 0.4.
TEST_F(ExplosionShotTest, TheSheetPlaysOnceWhileTheGlowAndLightFadeOut)
{
    CPExplosionShot& explosion = Explode(ExplosionLine("sheet"));
    ASSERT_EQ(explosion.FrameCount(), 8);
    ASSERT_EQ(explosion.LayerSprites().size(), 2u);
    CPGlobalTimer::DeltaTime = 0.2f;
    ASSERT_TRUE(explosion.Update());
    EXPECT_EQ(explosion.GlowSprite()->Colour() >> 24, 255u);
    EXPECT_FLOAT_EQ(explosion.Light().diffuse.r, 1.0f);
    EXPECT_EQ(explosion.Frame(), 3);  // 0.2 s
    ASSERT_TRUE(explosion.Update());
    EXPECT_EQ(explosion.GlowSprite()->Colour() >> 24, 128u);
    EXPECT_NEAR(explosion.Light().diffuse.g, 0.25f, 1e-5f);
    EXPECT_TRUE(explosion.GlowObject()->IsVisible());
    EXPECT_EQ(explosion.Frame(), 6);
    ASSERT_TRUE(explosion.Update());
    EXPECT_EQ(explosion.Frame(), 8);
    EXPECT_FALSE(explosion.Update());

    // Relaunched from its pool: it plays again from frame 0 with its glow back.
    weapons->Update();
    ASSERT_TRUE(weapons->Shots().empty());
    weapons->CreateShot("sheet", {0, 0, 0.5f}, {0, 0, 1}, -1.0f, {}, 0);
    CPExplosionShot& again = dynamic_cast<CPExplosionShot&>(*weapons->Shots().back());
    EXPECT_EQ(&again, &explosion);
    EXPECT_EQ(again.Frame(), 0);
    EXPECT_TRUE(again.GlowObject()->IsVisible());
    CPGlobalTimer::DeltaTime = 1.0f / 16;
    EXPECT_EQ(UpdatesToFinish(again, 100), 9) << "eight frames at 16 a second";
    EXPECT_FALSE(again.GlowObject()->IsVisible()) << "gone after 0.4 s";
}

TEST_F(ExplosionShotTest, LayersStackUpTheLocalAxisAndTheGlowSitsInFront)
{
    struct Case {
        const char* radius;  // radius; layers; size step; height step
        std::size_t layers;
    } cases[] = {{"4;3;0.5;1.5", 3}, {"4;0;0.5;1.5", 0}};
    for (const Case& c : cases) {
        CPExplosionShot& explosion = Explode(ExplosionLine(std::string("layers") + c.radius, "s_explosion", "",
                                                           "4;2;16", c.radius));
        ASSERT_EQ(explosion.Children().size(), c.layers + 1) << c.radius;
        for (std::size_t i = 0; i < c.layers; ++i) {
            EXPECT_NEAR(explosion.Children()[i]->GetPosition().z, 1.5f * static_cast<float>(i), 1e-5f);
            EXPECT_EQ(explosion.LayerSprites()[i].Get(), explosion.Children()[i]->Body().Get()) << "its own copy";
        }
        EXPECT_EQ(explosion.Children().back(), explosion.GlowObject());
        EXPECT_EQ(explosion.GlowObject()->GetPosition(), (SPVector3{0, 0, 10}));
        EXPECT_FALSE(explosion.CastsShadow());
    }
    EXPECT_NE(std::find(log.begin(), log.end(), "layers 3\n"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "num 2\n"), log.end());
}

TEST_F(ExplosionShotTest, DebrisIsSpawnedByKeyAboveTheCentre)
{
    std::vector<SPLaunch> launches;
    weapons->AddPrototype("chip", MakeManaged<RecordingShot>("chip", &launches));
    Explode(ExplosionLine("none_thrown"), {3, 4, 0});
    EXPECT_TRUE(launches.empty());
    Explode(ExplosionLine("thrown", "s_explosion", "chip,no_such_key,chip"), {3, 4, 0});
    ASSERT_EQ(launches.size(), 2u);
    for (const SPLaunch& launch : launches) {
        EXPECT_EQ(launch.position, (SPVector3{3, 4, 0.5f}));
        EXPECT_GE(Vec3Length(launch.direction), 5 * 0.8f - 1e-4f);
        EXPECT_LE(Vec3Length(launch.direction), 5 * 1.2f + 1e-4f);
        EXPECT_EQ(launch.value, -1.0f);
    }
}

namespace {
// An enemy that blows up whenever it is hit, with the explosion of its key at its place.
class ExplodingEnemy : public BlowRecorder {
public:
    ExplodingEnemy(CPGameObject* model, std::string key) : m_model(model), m_key(std::move(key)) {}
    void Damage(const SPVector3& position, const SPVector3& direction, float amount, float b, bool silent,
                float d) override
    {
        BlowRecorder::Damage(position, direction, amount, b, silent, d);
        CPWeaponsSystem::Instance->CreateShot(m_key, m_model->GetPosition(), {0, 0, 1}, -1.0f, {}, 0);
    }

private:
    CPGameObject* m_model;
    std::string m_key;
};
}  // namespace

// Explosions that set each other off (debris naming their own key, enemies exploding in each
// other's blast) end within the frame instead of recursing until the stack is gone.
TEST_F(ExplosionShotTest, ChainReactionsEndWithinTheFrame)
{
    Explode(ExplosionLine("chain", "s_explosion", "chain,chain"));
    // Two debris explosions each, down to the deepest link of the chain.
    int expected = 0;
    for (int depth = 0, width = 1; depth <= CPExplosionShot::kDeepestChain; ++depth, width *= 2)
        expected += width;
    EXPECT_EQ(weapons->Shots().size(), static_cast<std::size_t>(expected));
    weapons->ClearShots();

    level.scenery = {bed.Crate({1, 0, 0.5f}), bed.Crate({-1, 0, 0.5f})};
    ExplodingEnemy first(level.scenery[0].Get(), "blowup");
    ExplodingEnemy second(level.scenery[1].Get(), "blowup");
    level.scenery[0]->SetController(&first);
    level.scenery[1]->SetController(&second);
    Explode(ExplosionLine("blowup"));
    EXPECT_LE(first.blows.size(), 1u << CPExplosionShot::kDeepestChain);
    EXPECT_GT(second.blows.size(), 1u);
    weapons->Update();
}

TEST_F(ExplosionShotTest, DataThatWouldKeepAnExplosionAliveForEverIsNotTaken)
{
    struct Case {
        const char* sheet;  // columns; rows; frames per second
        const char* radius; // radius; layers; size step; height step
        int updates;        // to the end at 1/16 s a frame
        float blast;
    } cases[] = {
        {"4;2;0", "4;2;0.5;1", 1, 6},
        {"4;2;-16", "4;2;0.5;1", 1, 6},
        {"4;2;nan", "4;2;0.5;1", 1, 6},
        {"0;2;16", "4;2;0.5;1", 1, 6},
        {"4;-2;16", "4;2;0.5;1", 1, 6},
        {"4;2;1e-9", "4;2;0.5;1", 1, 6},           // would take for ever to play
        {"100000;100000;1e9", "4;2;0.5;1", 2, 6},  // 64 x 64 frames at most
        {"4;2;16", "-3;2;0.5;1", 9, 0},
        {"4;2;16", "1e30;100000000;0.5;1", 9, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.radius);
        log.clear();
        CPExplosionShot& explosion = Explode(ExplosionLine(std::string("bad") + c.sheet + c.radius, "s_explosion", "",
                                                           c.sheet, c.radius));
        EXPECT_EQ(UpdatesToFinish(explosion, 100000), c.updates);
        EXPECT_EQ(explosion.BlastRadius(), c.blast);
        EXPECT_LE(explosion.LayerSprites().size(), static_cast<std::size_t>(CPExplosionShot::kMostLayers));
        EXPECT_FALSE(log.empty()) << "refused with a log line";
        weapons->ClearShots();
    }
}

// Any parameter text: an explosion that ends in bounded time, never a hang or a crash.
TEST_F(ExplosionShotTest, ParameterItemsFromAnyBytesGiveExplosionsThatEnd)
{
    BlowRecorder blows;
    level.scenery = {bed.Crate({2, 0, 0.5f})};
    level.scenery[0]->SetController(&blows);
    std::vector<SPLaunch> launches;
    weapons->AddPrototype("chip", MakeManaged<RecordingShot>("chip", &launches));
    const int limit = static_cast<int>(CPExplosionShot::kLongestLife / CPGlobalTimer::DeltaTime) + 2;
    for (const char* type : {"s_explosion", "g_explosion"}) {
        SPFuzzInput input;
        input.valid = std::string(type == std::string("g_explosion") ? "gib_a,gib_b;" : "") +
                      "fire.tga;chip,chip;spare;5;10;20;4;2;16;4;2;0.5;1;1,0.5,0.25;burst;3;plume;2;ground;none";
        input.fragments = {";", ",", "-1", "0", "1e38", "-1e38", "nan", "inf", "\"", "chip", "2147483647"};
        const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
            CPPtr<CPShot> prototype = weapons->CreatePrototype("fuzz", type, std::string(bytes.begin(), bytes.end()));
            ASSERT_TRUE(prototype);
            CPPtr<CPShot> explosion = prototype->Clone();
            explosion->Launch({0, 0, 0.5f}, {0, 0, 1}, -1.0f, {}, 0);
            ASSERT_NE(UpdatesToFinish(*explosion, limit), -1);
        });
        EXPECT_GT(runs, 20);
    }
}

// Two gib meshes: two pieces before the layers, flying apart from the centre at constant speed,
// each leaving a trail particle every 0.04 seconds.
TEST_F(ExplosionShotTest, AGibExplosionThrowsItsPiecesWithTrails)
{
    TempWorkingFolder folder;
    RecordingRenderer renderer({0, -30, 30}, {0, 0, 1});
    CPRenderObjectManager meshes;
    MeshFile({PlainPart("piece", Triangle())}).Save("Data/Meshes/piece.msh");
    TempWorkingFolder::PutFile("Data/Meshes/piece.rdf", "mesh = piece.msh\n");
    CPPtr<CPParticlesManager> particles = StartParticles({"gib1 smoke.tga blend.fx 1 1 0 0 0\n", "", "", ""});
    CPGibExplosionShot& explosion = dynamic_cast<CPGibExplosionShot&>(
        Explode(ExplosionLine("gibs", "g_explosion piece,piece;fire.tga")));
    ASSERT_EQ(explosion.GibCount(), 2u);
    ASSERT_EQ(explosion.Children().size(), 2u + 2 + 1) << "the gibs, two layers and the glow";
    EXPECT_EQ(explosion.Children()[2]->Body().Get(), explosion.LayerSprites()[0].Get());
    CPGlobalTimer::DeltaTime = 0.05f;
    ASSERT_TRUE(explosion.Update());
    for (std::size_t gib = 0; gib < 2; ++gib) {
        const float flown = Vec3Length(explosion.GibOffsets()[gib]);
        EXPECT_GE(flown, 2.5f * 0.05f - 1e-4f);
        EXPECT_LE(flown, 5.5f * 0.05f + 1e-4f);
        EXPECT_EQ(explosion.Children()[gib]->GetPosition(), explosion.GibOffsets()[gib]);
    }
    CPParticleEmitter* trail = particles->FindTemplate("gib1");
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->ParticleCount(), 2);
    weapons->ClearShots();
    weapons = nullptr;
    particles = nullptr;
    CPManagedObject::CollectGarbage();
}
