// Particle and spot emitters on the recording device: how particles move, age, fade, follow
// their keys, play their sheets, spawn their follow-ups and call back, how spots lie, fade and
// go, what the quads look like, and what bad data gets instead of a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ParticleFixture.h"

namespace {

// Spawns particles from small written tables, advances them with chosen frame times and reads back
// either the particle list or the quads written by Fill. The first text holds the particle
// templates and the second the spots; the other two stay empty. The two numbers after the effect
// are the sides of the sprite sheet, and the optional tail lists keys as alpha, red, green, blue
// and size. Step changes the particles while Fill only draws them, except that it also records
// each particle's position as the previous one, so the order of the two matters.
const SPParticleTablesText kEmitterTables = {
    "plain white.tga plain.fx 1 1 0 0 0\n"
    "keyed white.tga plain.fx 1 1 0 0 0 1:1:1:1:2,0:1:0:0:4\n"
    "three white.tga plain.fx 1 1 0 0 0 0:0:0:0:0,1:1:1:1:1,0:0:0:0:2\n"
    "one white.tga plain.fx 1 1 0 0 0 1:0.5:0.5:0.5:5\n"
    "bright white.tga plain.fx 1 1 0 0 0 2:1.5:-0.5:1e30:1\n"
    "sheet white.tga plain.fx 2 2 0 0 0\n"
    "flat white.tga plain.fx 0 3 0 0 0\n"
    "huge white.tga plain.fx 100000 100000 0 0 0\n",
    "stain white.tga plain.fx 1 1 0 0 0\n"
    "stains white.tga plain.fx 2 2 0 0 0\n",
    "",
    "",
};

// Loads the tables afresh for each test, so no particle carries over from one test to the next.
class ParticleEmitterTest : public ParticleFixture {
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        Load(kEmitterTables);
    }

    // One particle of a template, aged by one update of `age` seconds (none for age 0).
    CPParticleEmitter& Aged(const SPParticleDesc& desc, float age)
    {
        // Rows of a table share one template, so the particle of the row before must go or Fill
        // would return its quad as well.
        m_particles->ClearAll();
        m_particles->Spawn(desc);
        if (age > 0)
            Step(age);
        return Template(desc.name);
    }
};

TEST_F(ParticleEmitterTest, AFadingParticleIsWhiteAndLosesAlphaOverItsWholeLife)
{
    // Alpha follows the share of life left: at age 1.5 of 2 a quarter remains, which gives 0x40, a
    // quarter of 256. The colour bytes stay white throughout.
    const struct {
        float life;
        float age;
        bool fade;
        std::uint32_t colour;
    } cases[] = {
        {2, 0, true, 0xFFFFFFFFu},   {2, 1.0f, true, 0x80FFFFFFu}, {2, 1.5f, true, 0x40FFFFFFu},
        {2, 2.5f, true, 0x00FFFFFFu},  // past its life, drawn once more before it goes
        {2, 1.5f, false, 0xFFFFFFFFu}, {0, 0.1f, true, 0x00FFFFFFu},  // no life: no division by it
    };
    for (const auto& c : cases) {
        SPParticleDesc desc = Desc("plain", c.life);
        desc.fade = c.fade;
        const Quads quads = Fill(Aged(desc, c.age));
        ASSERT_TRUE(quads.written);
        ASSERT_EQ(quads.vertices.size(), 4u);
        for (const SPVertex& vertex : quads.vertices)
            EXPECT_EQ(vertex.diffuse, c.colour) << "life " << c.life << " age " << c.age;
    }
}

TEST_F(ParticleEmitterTest, KeysGiveColourAndSizeAtTheFractionOfLife)
{
    // Keys are spread evenly over the life, so three keys sit at 0, 0.5 and 1. Channels are scaled
    // by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F. In the bright row 2 gives 510, or
    // 0x1FE, of which 0xFE stays; 1.5 gives 382, or 0x17E, and so 0x7E; -0.5 gives -127, whose low
    // byte is 0x81. A fraction past the end holds the last key, and NaN takes the first.
    const struct {
        const char* name;
        float t;
        std::uint32_t colour;
        float size;
    } cases[] = {
        {"keyed", 0, 0xFFFFFFFFu, 2},
        {"keyed", 0.5f, 0x7FFF7F7Fu, 3},
        {"keyed", 1, 0x00FF0000u, 4},
        {"keyed", 7, 0x00FF0000u, 4},
        {"keyed", std::numeric_limits<float>::quiet_NaN(), 0xFFFFFFFFu, 2},
        {"three", 0.75f, 0x7F7F7F7Fu, 1.5f},  // halfway between the second and the third key
        {"one", 0.3f, 0xFF7F7F7Fu, 5},        // a single key holds throughout
        {"bright", 0.5f, 0xFE7E8100u, 1},     // low 8 bits of each byte; beyond any integer, 0
    };
    for (const auto& c : cases) {
        std::uint32_t colour = 0;
        float size = 0;
        Template(c.name).LookupKey(c.t, colour, size);
        EXPECT_EQ(colour, c.colour) << c.name << " at " << c.t;
        EXPECT_FLOAT_EQ(size, c.size) << c.name << " at " << c.t;
    }

    // Drawn: the key at age / life replaces both colour and size (the half edge, 3).
    const Quads quads = Fill(Aged(Desc("keyed", 2), 1.0f));
    EXPECT_EQ(quads.vertices[0].diffuse, 0x7FFF7F7Fu);
    ExpectNearPoint(quads.vertices[0].position, {-3, -3, 0}, "corner 0");
    ExpectNearPoint(quads.vertices[2].position, {3, 3, 0}, "corner 2");
    // Without life a keyed particle is at its end: the last key.
    EXPECT_EQ(Fill(Aged(Desc("keyed", 0), 0)).vertices[0].diffuse, 0x00FF0000u);
}

TEST_F(ParticleEmitterTest, TheSheetPlaysOnceOverTheLifeAndWraps)
{
    // The frame is age / life x 4, counted row by row: age 1.5 of 2 gives frame 3, at the lower
    // right. At the full life the result is 4, one past the last frame, and wraps to 0.
    const struct {
        float age;
        SPVector2 corner0;
    } cases[] = {
        {0, {0, 0}}, {0.5f, {0.5f, 0}}, {1.0f, {0, 0.5f}}, {1.5f, {0.5f, 0.5f}}, {2.0f, {0, 0}},
    };
    for (const auto& c : cases) {
        const Quads quads = Fill(Aged(Desc("sheet", 2), c.age));
        // Corner 2 lies opposite corner 0, so it must be one frame further in both directions,
        // half the texture on a 2 x 2 sheet.
        EXPECT_FLOAT_EQ(quads.vertices[0].tex0.x, c.corner0.x) << c.age;
        EXPECT_FLOAT_EQ(quads.vertices[0].tex0.y, c.corner0.y) << c.age;
        EXPECT_FLOAT_EQ(quads.vertices[2].tex0.x, c.corner0.x + 0.5f) << c.age;
        EXPECT_FLOAT_EQ(quads.vertices[2].tex0.y, c.corner0.y + 0.5f) << c.age;
    }
    // Without life the first frame shows.
    EXPECT_FLOAT_EQ(Fill(Aged(Desc("sheet", 0), 0.3f)).vertices[1].tex0.x, 0.5f);
}

TEST_F(ParticleEmitterTest, SheetsOfUnusableSidesShowTheWholeTexture)
{
    // The sides are 1 x 1, which needs no sheet, 0 x 3, which has no frames, and 100000 x 100000,
    // whose ten thousand million frames do not fit a 32-bit integer.
    for (const char* name : {"plain", "flat", "huge"}) {
        const CPParticleEmitter& emitter = Template(name);
        EXPECT_FALSE(emitter.HasSheet()) << name;
        EXPECT_EQ(emitter.FrameCount(), 1) << name;
        EXPECT_TRUE(emitter.FrameU().empty()) << name;
        const Quads quads = Fill(Aged(Desc(name, 1), 0.4f));
        const SPVector2 whole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(quads.vertices[c].tex0.x, whole[c].x) << name;
            EXPECT_EQ(quads.vertices[c].tex0.y, whole[c].y) << name;
        }
    }
}

TEST_F(ParticleEmitterTest, ParticlesAccelerateMoveAndGrowAndTheQuadGrowsTwiceAsFast)
{
    // Velocity is changed before it is used: half a second of acceleration 2 makes it (1, 1, 0),
    // and that moves the particle by (0.5, 0.5, 0). The other order would leave y at 0.
    SPParticleDesc desc = Desc("plain", 5);
    desc.velocity = {1, 0, 0};
    desc.acceleration = {0, 2, 0};
    m_particles->Spawn(desc);
    Step(0.5f);
    ExpectNearPoint(Template("plain").Particles()[0].position, {0.5f, 0.5f, 0}, "the new velocity moves it");

    m_particles->ClearAll();
    SPParticleDesc growing = Desc("plain", 5);
    // After one second in ten steps the size has grown from 1 to 2, and the fill adds growth x
    // age, another 1, which makes the half edge 3.
    growing.growth = 1;
    m_particles->Spawn(growing);
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    const Quads quads = Fill(Template("plain"));
    ExpectNearPoint(quads.vertices[2].position, {3, 3, 0}, "growth x age + size, size having grown by 1");
}

TEST_F(ParticleEmitterTest, QuadsFaceTheCameraInListOrderAndRecordThePreviousPosition)
{
    m_particles->Spawn(Desc("plain", 5, {1, 2, 3}, 0.5f));
    SPParticleDesc moving = Desc("plain", 5, {-4, 0, 0}, 1);
    moving.velocity = {0, 0, 2};
    m_particles->Spawn(moving);
    Step(0.5f);
    CPParticleEmitter& emitter = Template("plain");
    EXPECT_EQ(emitter.Particles()[1].previousPosition, SPVector3(-4, 0, 0)) << "set when it was added";

    const Quads quads = Fill(emitter, 100);
    ASSERT_TRUE(quads.written);
    // The base is added to the index values only; the vertices still start at element 0 of the
    // buffer. Each quad takes four vertices, so the second one starts at 104.
    EXPECT_EQ(quads.indices, (std::vector<std::uint16_t>{100, 102, 101, 100, 103, 102, 104, 106, 105, 104, 107, 106}));
    ExpectNearPoint(quads.vertices[0].position, {0.5f, 1.5f, 3}, "first particle, corner 0");
    ExpectNearPoint(quads.vertices[1].position, {1.5f, 1.5f, 3}, "corner 1");
    ExpectNearPoint(quads.vertices[3].position, {0.5f, 2.5f, 3}, "corner 3");
    ExpectNearPoint(quads.vertices[6].position, {-3, 1, 1}, "second particle, corner 2");
    EXPECT_EQ(quads.vertices[0].normal, SPVector3()) << "fields not drawn are zero";
    EXPECT_EQ(quads.vertices[0].specular, 0u);
    EXPECT_EQ(emitter.Particles()[1].previousPosition, SPVector3(-4, 0, 1)) << "the fill records where it is";

    // The fixture still holds the camera; only the global pointer that the fill looks at is
    // cleared.
    g_CurrentCamera = nullptr;
    EXPECT_FALSE(Fill(emitter).written) << "nothing to face";
}

TEST_F(ParticleEmitterTest, TheChainIsSpawnedOncePastHalfLifeWhereTheParticleIsAndAdvancedAtOnce)
{
    // Half of life 2 is 1, and each update compares the age reached before it: 0, 0.6, then 1.2.
    // So the third update spawns the follow-up, after the first particle has moved to x 1.8.
    SPParticleDesc desc = Desc("plain", 2);
    desc.velocity = {1, 0, 0};
    desc.next = std::make_unique<SPParticleDesc>(Desc("sheet", 5, {0, 0, 1}));
    desc.next->next = std::make_unique<SPParticleDesc>(Desc("plain", 1));
    m_particles->Spawn(desc);
    Step(0.6f);
    Step(0.6f);
    EXPECT_FALSE(Template("sheet").IsActive()) << "age 0.6 was not above half of 2";
    Step(0.6f);
    ASSERT_EQ(Template("sheet").ParticleCount(), 1);
    const SPParticle& spawned = Template("sheet").Particles()[0];
    ExpectNearPoint(spawned.position, {1.8f, 0, 1}, "the particle's position plus the desc's");
    EXPECT_FLOAT_EQ(spawned.age, 0.6f) << "advanced in the walk that made it";
    ASSERT_NE(spawned.chain, nullptr) << "the rest of the chain travels with it";
    EXPECT_EQ(spawned.chain->name, "plain");
    EXPECT_EQ(Template("plain").Particles()[0].chain, nullptr);
    // The first particle is dropped in the second of these steps, at age 2.4. The sheet particle
    // has life 5 and is checked at no more than 1.8 here, short of its half of 2.5, so its own
    // follow-up does not yet refill the plain template.
    for (int i = 0; i < 3; ++i)
        Step(0.6f);
    EXPECT_EQ(Template("plain").ParticleCount(), 0) << "the first particle died; its chain was spawned only once";
}

TEST_F(ParticleEmitterTest, AChainOfItsOwnTemplateEndsWithItsLastElement)
{
    SPParticleDesc desc = Desc("plain", 1);
    // Appends at the end of the list. The raw pointer stays valid because each element is owned by
    // the one before it and none is moved.
    SPParticleDesc* tail = &desc;
    for (int i = 0; i < 3; ++i) {
        tail->next = std::make_unique<SPParticleDesc>(Desc("plain", 1));
        tail = tail->next.get();
    }
    m_particles->Spawn(desc);
    int most = 0;
    int steps = 0;
    // The limit of 100 steps keeps the test finite should the chain feed itself; four particles of
    // life 1 need far fewer.
    for (; steps < 100 && Template("plain").IsActive(); ++steps) {
        Step(0.3f);
        most = std::max(most, Template("plain").ParticleCount());
    }
    EXPECT_LT(steps, 30);
    EXPECT_LE(most, 2);
    EXPECT_TRUE(m_particles->ActiveEmitters().empty());
}

// What the last callback saw. It has to be global because the callback is a plain function and can
// carry no state of its own.
struct SPCallbackLog {
    int calls = 0;
    CPManagedObject* context = nullptr;
    SPVector3 from, to;
};
SPCallbackLog g_callbacks;

// Records the step of the particle; on its second call ends the particle.
void EndOnSecondCall(CPManagedObject* context, SPParticle* particle)
{
    ++g_callbacks.calls;
    g_callbacks.context = context;
    g_callbacks.from = particle->previousPosition;
    g_callbacks.to = particle->position;
    if (g_callbacks.calls == 2)
        particle->age = 1000;
}

TEST_F(ParticleEmitterTest, TheCallbackSeesEveryUpdateAndCanEndTheParticle)
{
    // The log outlives a test run, and the second-call rule depends on its count, so it starts
    // from zero here.
    g_callbacks = {};
    const CPPtr<CPGameObject> car = MakeManaged<CPGameObject>("car");
    SPParticleDesc desc = Desc("plain", 50);
    desc.velocity = {2, 0, 0};
    desc.callback = &EndOnSecondCall;
    desc.context = car;
    m_particles->Spawn(desc);
    // Drops the reference held by the desc, leaving two: the car variable here and the particle in
    // the template.
    desc.context = nullptr;
    EXPECT_EQ(car->RefCount(), 2) << "the particle holds the context";
    Step(0.5f);
    // Without this fill the previous position would still be the origin, where the particle was
    // added, and the second callback would report a step of 2 instead of 1.
    Fill(Template("plain"));
    Step(0.5f);
    EXPECT_EQ(g_callbacks.calls, 2);
    EXPECT_EQ(g_callbacks.context, car.Get());
    EXPECT_EQ(g_callbacks.from, SPVector3(1, 0, 0)) << "where the last fill saw it";
    EXPECT_EQ(g_callbacks.to, SPVector3(2, 0, 0));
    // The callback raised the age after this update had tested it against the life, so the
    // particle is still listed until the next one.
    EXPECT_EQ(Template("plain").ParticleCount(), 1);
    // The particle is dropped before its callback would run, which is why the count of calls stays
    // at 2.
    Step(0.5f);
    EXPECT_EQ(Template("plain").ParticleCount(), 0) << "age 1000 is past its life";
    EXPECT_EQ(g_callbacks.calls, 2);
    EXPECT_EQ(car->RefCount(), 1) << "the context goes with the particle";
}

TEST_F(ParticleEmitterTest, LivesOfZeroAndBelowEndAtOnceAndATemplateHoldsBoundedParticles)
{
    // A particle goes when its age before the update is greater than its life. At age 0 that is
    // false for life 0 and true for -3, so one of the two is left.
    m_particles->Spawn(Desc("plain", 0));
    m_particles->Spawn(Desc("plain", -3));
    Step(0.1f);
    EXPECT_EQ(Template("plain").ParticleCount(), 1) << "life 0 survives its first update";
    Step(0.1f);
    EXPECT_FALSE(Template("plain").IsActive());

    // Ten requests beyond the limit are dropped without harm to those already held. The limit
    // matters because indices have 16 bits and each particle takes four vertices.
    for (int i = 0; i < CPParticleEmitter::kMaxParticles + 10; ++i)
        m_particles->Spawn(Desc("plain", 1));
    EXPECT_EQ(Template("plain").ParticleCount(), CPParticleEmitter::kMaxParticles);
    EXPECT_LT(Template("plain").GetVertexCount(), 65536) << "one fill addresses them all";
}

TEST_F(ParticleEmitterTest, ClearingDropsParticlesWithTheirChainsNeverToBeSpawned)
{
    SPParticleDesc desc = Desc("plain", 2);
    desc.next = std::make_unique<SPParticleDesc>(Desc("sheet", 2));
    m_particles->Spawn(desc);
    m_particles->ClearAll();
    EXPECT_FALSE(Template("plain").IsActive());
    EXPECT_EQ(Template("plain").ParticleCount(), 0);
    // These 2.5 seconds run past the half life of 1, where the follow-up would have been due, and
    // past the life itself.
    for (int i = 0; i < 5; ++i)
        Step(0.5f);
    EXPECT_FALSE(Template("sheet").IsActive());
}

// ---------------------------------------------------------------------------------------------
// Spots
// ---------------------------------------------------------------------------------------------
TEST_F(ParticleEmitterTest, ASpotLiesFlatAtHalfAUnitTurnedFirstThenMoved)
{
    // For a spot the z of the velocity is an angle, not a speed. Growth and acceleration are set
    // only to show that they have no effect.
    SPParticleDesc desc = Desc("stain", 10, {3, 4, 7});
    desc.velocity = {0, 0, kPi / 2};
    desc.growth = 5;
    desc.acceleration = {1, 1, 1};
    m_particles->Spawn(desc);
    Step(1);
    ASSERT_NE(dynamic_cast<CPSpotEmitter*>(&Template("stain")), nullptr);
    const Quads quads = Fill(Template("stain"));
    // Corner 0 starts at (-1, -1), a quarter turn takes it to (1, -1), and adding the position
    // gives (4, 3). Moving before turning would swing it round the origin to (-3, 2). The height
    // of 7 is replaced by 0.5.
    const SPVector3 corners[4] = {{4, 3, 0.5f}, {4, 5, 0.5f}, {2, 5, 0.5f}, {2, 3, 0.5f}};
    const SPVector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
        ExpectNearPoint(quads.vertices[c].position, corners[c], "corner, neither grown nor moved");
        EXPECT_EQ(quads.vertices[c].normal, SPVector3(0, 0, 1));
        EXPECT_EQ(quads.vertices[c].tex0.x, uv[c].x);
        EXPECT_EQ(quads.vertices[c].tex0.y, uv[c].y);
    }
}

TEST_F(ParticleEmitterTest, ASpotShowsTheSheetFrameOfItsVelocityWrappedRoundTheSheet)
{
    // The frame is the x of the velocity with its fraction cut, so 2.7 shows frame 2. Outside the
    // four frames it wraps both ways: 5 becomes 1 and -1 becomes 3.
    const struct {
        float frame;
        SPVector2 corner0;
    } cases[] = {{2, {0, 0.5f}}, {2.7f, {0, 0.5f}}, {5, {0.5f, 0}}, {-1, {0.5f, 0.5f}}};
    for (const auto& c : cases) {
        m_particles->ClearAll();
        SPParticleDesc desc = Desc("stains", 10);
        desc.velocity = {c.frame, 0, 0};
        m_particles->Spawn(desc);
        const Quads quads = Fill(Template("stains"));
        EXPECT_FLOAT_EQ(quads.vertices[0].tex0.x, c.corner0.x) << c.frame;
        EXPECT_FLOAT_EQ(quads.vertices[0].tex0.y, c.corner0.y) << c.frame;
        EXPECT_FLOAT_EQ(quads.vertices[2].tex0.x, c.corner0.x + 0.5f) << c.frame;
    }
}

TEST_F(ParticleEmitterTest, ASpotFadesToBlackOverTheLastFortyPercentOfItsLife)
{
    // With life 10 the fade runs from age 6 to 10. At 8 half of that stretch is left, so alpha is
    // 0x80, while the colour bytes are already fully black.
    const struct {
        float age;
        bool fade;
        std::uint32_t colour;
    } cases[] = {
        {5, true, 0xFFFFFFFFu}, {6, true, 0xFFFFFFFFu}, {8, true, 0x80000000u},
        {10, true, 0x00000000u}, {8, false, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SPParticleDesc desc = Desc("stain", 10);
        desc.fade = c.fade;
        const Quads quads = Fill(Aged(desc, c.age));
        for (const SPVertex& vertex : quads.vertices)
            EXPECT_EQ(vertex.diffuse, c.colour) << "age " << c.age;
    }
    Aged(Desc("stain", 10), 10.5f);
    EXPECT_EQ(Template("stain").ParticleCount(), 1);
    Step(0.1f);
    EXPECT_EQ(Template("stain").ParticleCount(), 0) << "past its life at the next update";
}

TEST_F(ParticleEmitterTest, SpotsMoreThanEightyUnitsFromTheEyeGoAndTheQuadsFollowTheSpots)
{
    m_camera->SetEye({5, -3, -10});
    m_camera->Update();
    // The places lie 81, 80, 81, 80 and 80 units from the eye across x and y, and exactly 80
    // stays. The eye's z of -10 does not count: with it, the spot at x 85 would be about 80.6 away
    // and go.
    const SPVector3 places[] = {{86, -3, 0}, {85, -3, 0}, {5, -84, 0}, {5, -83, 0}, {-75, -3, 0}};
    for (const SPVector3& place : places)
        m_particles->Spawn(Desc("stain", 100, place));
    Step(0.1f);
    CPParticleEmitter& spots = Template("stain");
    ASSERT_EQ(spots.ParticleCount(), 3);
    EXPECT_EQ(spots.Particles()[0].position, places[1]);
    EXPECT_EQ(spots.Particles()[1].position, places[3]);
    EXPECT_EQ(spots.Particles()[2].position, places[4]);
    const Quads quads = Fill(spots, 8);
    ExpectNearPoint(quads.vertices[4].position, {4, -84, 0.5f}, "the second quad is the second spot's");
    ExpectNearPoint(quads.vertices[8].position, {-76, -4, 0.5f}, "the third quad is the third spot's");
    // Spots wind their triangles 0, 1, 2 and 0, 2, 3, the reverse of the order used for particles
    // that face the camera.
    EXPECT_EQ(std::vector<std::uint16_t>(quads.indices.begin(), quads.indices.begin() + 12),
              (std::vector<std::uint16_t>{8, 9, 10, 8, 10, 11, 12, 13, 14, 12, 14, 15}));

    g_CurrentCamera = nullptr;
    m_particles->Spawn(Desc("stain", 100, {500, 500, 0}));
    Step(0.1f);
    EXPECT_EQ(spots.ParticleCount(), 4) << "without a camera no spot is too far";
    EXPECT_TRUE(Fill(spots).written) << "spots need no camera to be drawn";
}

}  // namespace
