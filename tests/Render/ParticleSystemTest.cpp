// Particle systems: emission at the interval, lifetime and the owner's fire, the cone, the
// owner's turn and position, chains of records, clones, and intervals that cannot work.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Random.h"
#include "ParticleFixture.h"
#include "Script/LuaScript.h"

namespace {

// Runs particle systems against a started manager and looks at what they ask it to spawn. The
// third text holds the records, each naming one of the two emitters of the first. A system's own
// update only counts time and emits; its particles move and age when the manager is updated
// through Step. The tests use the two separately, so emitted particles can be counted without any
// of them dying meanwhile. Direction, cone and spread are read from MakeDesc, which builds a
// request without emitting it.
const SPParticleTablesText kSystemTables = {
    "a white.tga plain.fx 1 1 0 0 0\n"
    "b white.tga plain.fx 1 1 0 0 0\n",
    "",
    "// name emitter life size growth fade speed cone direction acceleration spread\n"
    "up a 10 1 0 0 2 0 0 0 1 0 0 0 0 0 0\n"
    "side a 10 1 0 0 2 0 1 0 0 0 0 0 0 0 0\n"
    "down a 10 1 0 0 2 0 0 0 -1 0 0 0 0 0 0\n"
    "tilted a 10 1 0 0 1 0 0 3 4 0 0 0 0 0 0\n"
    "narrow a 10 1 0 0 1 1 0 0 1 0 0 0 0 0 0\n"
    "wide a 10 1 0 0 1 90 0 0 1 0 0 0 0 0 0\n"
    "spread a 3 0.5 0.25 1 0 0 0 0 1 0 0 -2 2 3 4\n"
    "quick a 2 1 0 0 2 0 0 0 1 0 0 0 0 0 0\n"
    "after b 2 1 0 0 0 0 0 0 1 0 0 0 0 0 0\n",
    "",
};

class ParticleSystemTest : public ParticleFixture {
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        Load(kSystemTables);
    }
    void TearDown() override
    {
        // The systems are released while the manager is still there, since the base fixture lets
        // the manager go.
        m_systems.clear();
        ParticleFixture::TearDown();
    }

    // A started system of those records with that interval and lifetime.
    CPParticleSystem& System(std::vector<std::string> names, float interval, float lifetime = -1,
                             CPGameObject* owner = nullptr)
    {
        // The vector holds pointers to managed systems, so a reference returned earlier stays good
        // when the vector grows.
        m_systems.push_back(MakeManaged<CPParticleSystem>(owner, std::move(names)));
        CPParticleSystem& system = *m_systems.back();
        system.SetDTime(interval);
        system.SetLifetime(lifetime);
        EXPECT_TRUE(system.Start());
        return system;
    }
    void Update(CPParticleSystem& system, float dt)
    {
        CPGlobalTimer::DeltaTime = dt;
        system.Update();
    }
    // Counts every particle in template a, whichever system emitted it, so tests with several
    // systems compare before and after or clear first.
    int Emitted() { return Template("a").ParticleCount(); }

    std::vector<CPPtr<CPParticleSystem>> m_systems;
};

TEST_F(ParticleSystemTest, EmissionsFollowTheIntervalWhileTheAgeAdvancesByTheFrameTime)
{
    CPParticleSystem& system = System({"up"}, 0.5f);
    // Two intervals of 0.5 fit into 1.2 and 0.2 is carried over. Adding 0.25 gives 0.45, too
    // little, and a further 0.1 gives 0.55, which brings the third emission.
    Update(system, 1.2f);
    EXPECT_EQ(Emitted(), 2);
    EXPECT_NEAR(system.Elapsed(), 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(system.Age(), 1.2f);
    Update(system, 0.25f);
    EXPECT_EQ(Emitted(), 2);
    Update(system, 0.1f);
    EXPECT_EQ(Emitted(), 3);

    // The return value does not mean that nothing happened: a refused start still sets both
    // counters back.
    EXPECT_FALSE(system.Start()) << "already started";
    EXPECT_EQ(system.Age(), 0) << "but elapsed time and age start again";
    EXPECT_EQ(system.Elapsed(), 0);
}

TEST_F(ParticleSystemTest, ALifetimeStopsTheSystemAndItsHalfSetsTheScriptOwnerOnFire)
{
    // car (with a script) -> body (a mesh with a fire-overlay material), flame (the system's owner)
    const CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>("car", "objects");
    const CPPtr<CPGameObject> car = MakeManaged<CPGameObject>("car");
    car->SetScript(script.Get());
    const CPPtr<CPGameObject> body = Mesh(Material(20), 3);
    body->SetFireMaterial(Material(21));
    const CPPtr<CPGameObject> flame = MakeManaged<CPGameObject>("flame");
    flame->SetKind(CPGameObject::kParticleSystem);
    car->AddChild(body);
    car->AddChild(flame);
    EXPECT_EQ(flame->GetScriptOwner(), car.Get());
    EXPECT_EQ(body->GetScriptOwner(), car.Get());
    auto bodyMaterial = [&] { return DynamicCast<CPRenderObject>(body->Body())->GetMaterial(); };

    // An interval must be exceeded, not just reached: after four updates the elapsed time is
    // exactly 1 and nothing comes, so the first emission falls in the fifth. During an emission
    // the age is the one before the update plus the interval: 1 + 1 = 2, then 3, then 4. Only 4 is
    // above the lifetime of 3, so the second emission does not yet stop the system.
    CPParticleSystem& burning = System({"up"}, 1, 3, flame.Get());
    CPParticleSystem& endless = System({"side"}, 1, -1, flame.Get());
    std::vector<int> emittedAt;
    int fireAt = 0, stoppedAt = 0;
    for (int update = 1; update <= 16; ++update) {
        const int before = Emitted();
        Update(burning, 0.25f);
        if (Emitted() > before)
            emittedAt.push_back(update);
        if (fireAt == 0 && bodyMaterial() == Material(21))
            fireAt = update;
        if (stoppedAt == 0 && burning.IsKilled())
            stoppedAt = update;
    }
    EXPECT_EQ(emittedAt, (std::vector<int>{5, 9, 13})) << "at 1.25, 2.25 and 3.25 seconds";
    EXPECT_EQ(fireAt, 5) << "the age inside the emission, 2, passed 1.5";
    EXPECT_EQ(stoppedAt, 13) << "the third emission took the age to 4";

    // Arms a different overlay. Had the endless system lit the car again, the body would now show
    // material 22 instead of 21.
    body->SetFireMaterial(nullptr);
    body->SetFireMaterial(Material(22));
    for (int update = 0; update < 40; ++update)
        Update(endless, 0.25f);
    EXPECT_FALSE(endless.IsKilled()) << "an endless system never stops itself";
    EXPECT_EQ(bodyMaterial(), Material(21)) << "nor sets anything on fire";

    // What the stopped system emitted lives on.
    const SPVector3 was = Template("a").Particles()[0].position;
    Step(0.5f);
    EXPECT_GT(Template("a").Particles()[0].position.z, was.z);
}

TEST_F(ParticleSystemTest, VelocitiesLeaveAlongTheDirectionTurnedByTheOwner)
{
    // The quarter turn about z takes +x to +y, so the side record leaves along +y. The position of
    // 5 must not show up in the velocity, which is a direction and not a point.
    const CPPtr<CPGameObject> turned = MakeManaged<CPGameObject>("turned");
    turned->SetRotation(QuaternionRotationAxis({0, 0, 1}, kPi / 2));
    turned->SetPosition({5, 0, 0});
    turned->UpdateTransform();
    const struct {
        const char* record;
        CPGameObject* owner;
        SPVector3 velocity;
    } cases[] = {
        {"up", nullptr, {0, 0, 2}},
        {"side", nullptr, {2, 0, 0}},
        {"down", nullptr, {0, 0, -2}},     // straight down reverses the cone
        {"tilted", nullptr, {0, 0.6f, 0.8f}},
        {"narrow", nullptr, {0, 0, 1}},    // a cone of 1 degree has no whole degree to open
        {"side", turned.Get(), {0, 2, 0}}, // turned, not moved
    };
    for (const auto& c : cases) {
        const CPParticleSystem& system = System({c.record}, 1, -1, c.owner);
        ASSERT_EQ(system.Records().size(), 1u);
        // The result is the unit direction times the speed: tilted has the direction (0, 3, 4) of
        // length 5, which becomes (0, 0.6, 0.8) at speed 1.
        ExpectNearPoint(system.MakeDesc(system.Records()[0], true).velocity, c.velocity, c.record);
    }
    EXPECT_EQ(m_particles->FindRecord("tilted")->direction, SPVector3(0, 0.6f, 0.8f))
        << "normalised in the manager's own record";
}

TEST_F(ParticleSystemTest, AConeOfNinetyDegreesOpensUpToFortyFourDegreesAllRound)
{
    const CPParticleSystem& system = System({"wide"}, 1);
    float widest = 0;
    bool quadrants[4] = {};
    for (int i = 0; i < 2000; ++i) {
        const SPVector3 v = system.MakeDesc(system.Records()[0], true).velocity;
        // Speed is 1 and the axis is +z, so z is the cosine of the angle to the axis. Rounding can
        // lift it just above 1, where acos would give NaN, hence the limit.
        const float polar = std::acos(std::min(1.0f, v.z)) / kPi * 180;
        EXPECT_LT(polar, 44.01f);
        widest = std::max(widest, polar);
        if (v.x != 0 || v.y != 0)
            quadrants[(v.x < 0 ? 1 : 0) + (v.y < 0 ? 2 : 0)] = true;
    }
    // The upper bound alone would also pass for a cone that never opens; this and the quadrants
    // show that it is really used.
    EXPECT_GT(widest, 43.9f);
    for (const bool seen : quadrants)
        EXPECT_TRUE(seen);
}

TEST_F(ParticleSystemTest, TheFirstRecordStartsAtTheOwnerAndEveryOneWithinItsSpread)
{
    const CPPtr<CPGameObject> owner = MakeManaged<CPGameObject>("owner");
    owner->SetPosition({10, 20, 30});
    owner->UpdateTransform();
    const CPParticleSystem& system = System({"spread"}, 1, -1, owner.Get());
    const SPParticleSystemRecord& record = system.Records()[0];
    SPVector3 largest;
    for (int i = 0; i < 500; ++i) {
        const SPParticleDesc first = system.MakeDesc(record, true);
        // With the owner's place taken away only the random offset is left, which may have either
        // sign, so its absolute value is compared with the spread.
        const SPVector3 offset = first.position - SPVector3(10, 20, 30);
        EXPECT_LE(std::abs(offset.x), 2.0f);
        EXPECT_LE(std::abs(offset.y), 3.0f);
        EXPECT_LE(std::abs(offset.z), 4.0f);
        largest = {std::max(largest.x, std::abs(offset.x)), std::max(largest.y, std::abs(offset.y)),
                   std::max(largest.z, std::abs(offset.z))};
        const SPParticleDesc later = system.MakeDesc(record, false);
        // The longest possible offset is the square root of 29, about 5.4, while the owner is
        // about 37 from the origin. Adding the owner's position here by mistake could not pass.
        EXPECT_LE(Vec3Length(later.position), Vec3Length({2, 3, 4})) << "a follow-up's offset only";
    }
    // Over 500 draws the offsets must come close to their limits of 2 and 4, so a spread that is
    // ignored or too narrow fails.
    EXPECT_GT(largest.x, 1.9f);
    EXPECT_GT(largest.z, 3.8f);

    const SPParticleDesc desc = system.MakeDesc(record, true);
    EXPECT_EQ(desc.name, "a");
    EXPECT_EQ(desc.life, 3);
    EXPECT_EQ(desc.size, 0.5f);
    EXPECT_EQ(desc.growth, 0.25f);
    EXPECT_TRUE(desc.fade);
    EXPECT_EQ(desc.acceleration, SPVector3(0, 0, -2));
    EXPECT_EQ(desc.next, nullptr);
    EXPECT_EQ(desc.callback, nullptr);
}

TEST_F(ParticleSystemTest, RecordsMakeOneChainAndALaterOneStartsWhereTheOneBeforeIsAtHalfLife)
{
    // The order of the names is the order of the chain: the first record makes the particle and
    // the second travels with it as its follow-up.
    CPParticleSystem& system = System({"quick", "after"}, 0.5f);
    Update(system, 0.6f);
    ASSERT_EQ(Emitted(), 1) << "one request per emission";
    EXPECT_FALSE(Template("b").IsActive());
    ASSERT_NE(Template("a").Particles()[0].chain, nullptr);
    EXPECT_EQ(Template("a").Particles()[0].chain->name, "b");
    for (int i = 0; i < 3; ++i)
        Step(0.6f);
    ASSERT_EQ(Template("b").ParticleCount(), 1);
    // Three steps of 0.6 at speed 2 make 3.6. The follow-up is advanced in the step that creates
    // it, but its speed is 0, so it is still at that point.
    ExpectNearPoint(Template("b").Particles()[0].position, {0, 0, 3.6f}, "where the first was after three steps");
}

TEST_F(ParticleSystemTest, ClonesKeepTheRecordsFoundAndAnUnknownNameIsSkipped)
{
    const CPPtr<CPGameObject> owner = MakeManaged<CPGameObject>("owner");
    CPParticleSystem& system = System({"unknown", "side"}, 0.2f, 7, owner.Get());
    system.SetSpareValue(3);
    ASSERT_EQ(system.Records().size(), 1u);
    const CPPtr<CPParticleSystem> clone = system.CloneSystem();
    // The unknown name is kept among the names although it has no record, so the two lists can
    // differ in length.
    EXPECT_EQ(clone->Names(), (std::vector<std::string>{"unknown", "side"}));
    ASSERT_EQ(clone->Records().size(), 1u);
    EXPECT_EQ(clone->Records()[0].direction, SPVector3(1, 0, 0));
    EXPECT_EQ(clone->DTime(), 0.2f);
    EXPECT_EQ(clone->Lifetime(), 7);
    EXPECT_EQ(clone->SpareValue(), 3);
    EXPECT_EQ(clone->Owner(), owner.Get());
    EXPECT_FALSE(clone->IsStarted());
    EXPECT_EQ(clone->Priority(), 5000);
    EXPECT_EQ(DynamicCast<CPParticleSystem>(system.Clone())->Records().size(), 1u);

    const CPPtr<CPParticleSystem> single = MakeManaged<CPParticleSystem>(nullptr, std::string("up"));
    // A system built from a single string stores no name, so a clone that looked its records up
    // again by name would have none.
    EXPECT_TRUE(single->Names().empty());
    EXPECT_EQ(single->Records().size(), 1u);
    EXPECT_EQ(single->CloneSystem()->Records().size(), 1u) << "the clone keeps the record of a single name";
}

TEST_F(ParticleSystemTest, IntervalsThatCannotWorkEmitNothingOrABoundedNumber)
{
    for (const float interval : {0.0f, -1.0f}) {
        CPParticleSystem& system = System({"up"}, interval);
        Update(system, 1);
        EXPECT_EQ(Emitted(), 0) << interval;
    }
    // Floats just below 1 are about 6e-8 apart, so taking 1e-9 away changes nothing and a loop
    // that only subtracts would never end. The limit on emissions ends it.
    CPParticleSystem& tiny = System({"up"}, 1e-9f);
    Update(tiny, 1);
    EXPECT_EQ(Emitted(), CPParticleSystem::kMaxEmissionsPerUpdate) << "1.0 - 1e-9 is 1.0 in floats";
    // What is left must be below one interval, or the next update would begin with the same
    // backlog.
    EXPECT_LT(tiny.Elapsed(), tiny.DTime());

    // The tiny system has already filled the template up to the very number expected next, so the
    // count must start from zero.
    m_particles->ClearAll();
    CPParticleSystem& hitch = System({"up"}, 0.5f);
    // 5000 seconds at 0.5 are 10000 emissions due, more than one update may make. The age still
    // takes in the whole frame.
    Update(hitch, 5000);
    EXPECT_EQ(Emitted(), CPParticleSystem::kMaxEmissionsPerUpdate) << "the rest of a long backlog is let go";
    EXPECT_LT(hitch.Elapsed(), 0.5f);
    EXPECT_FLOAT_EQ(hitch.Age(), 5000);
}

TEST_F(ParticleSystemTest, ASystemWithoutRecordsEmitsNothing)
{
    // Emissions do fall due in this second, but with no record found they have nothing to request.
    CPParticleSystem& none = System({"unknown"}, 0.1f);
    Update(none, 1);
    Step(0.1f);
    EXPECT_TRUE(m_particles->ActiveEmitters().empty());
}

}  // namespace
