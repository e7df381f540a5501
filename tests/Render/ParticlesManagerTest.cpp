// The particle manager: the four tables and what they build, the demo's tables, requests and the
// active list, the frame's queueing, and a fuzz run of the table readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "Core/Kernel.h"
#include "ParticleFixture.h"
#include "Render/PEffect.h"
#include "Render/PTexture.h"

namespace {

const SPParticleTablesText kTables = {
    "// name texture effect columns rows frame-rate flag order keys\n"
    "dup a.tga plain.fx 1 1 0 0 0\n"
    "smoke smoke.tga plain.fx 2 1 12 1 3\n"
    "keyed \"key tex.tga\" plain.fx 1 1 0 0 -2 \"1:0:0:0:1, 0.5\"\n"
    "dup b.tga other.fx 1 1 0 0 0\n",
    "dup c.tga plain.fx 1 1 0 0 4\n"
    "stain d.tga plain.fx\n",
    "trail smoke 2 0.5 0.1 1 3 40 0 0 2 0.1 0.2 -1 0.5 0.25 0\n"
    "twice smoke 1\n"
    "twice smoke 9\n",
    "trail,missing;0.25;4;1.5\n"
    "missing;;;\n",
};

std::string TextureOf(const CPParticleEmitter& emitter) { return emitter.GetMaterial()->Textures()->Texture(0)->Name(); }

class ParticlesManagerTest : public ParticleFixture {
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        for (const char* name : {"a.tga", "b.tga", "c.tga", "d.tga", "smoke.tga", "key tex.tga"})
            PutTexture(name, Tga(255, 255, 255));
    }
};

TEST_F(ParticlesManagerTest, TemplatesShareOneNameSpaceAndTakeTheirSheetsKeysAndMaterials)
{
    CPParticlesManager& manager = Load(kTables);
    EXPECT_EQ(manager.TemplateCount(), 4);

    CPParticleEmitter& dup = Template("dup");
    EXPECT_NE(dynamic_cast<CPSpotEmitter*>(&dup), nullptr) << "the spots.dat line came last";
    EXPECT_EQ(TextureOf(dup), "c.tga");
    EXPECT_EQ(dup.GetMaterial()->Order(), 24) << "20 + order for spots";

    CPParticleEmitter& smoke = Template("smoke");
    EXPECT_EQ(dynamic_cast<CPSpotEmitter*>(&smoke), nullptr);
    EXPECT_EQ(smoke.GetMaterial()->Order(), 25) << "22 + order for particles";
    EXPECT_EQ(smoke.GetMaterial()->Effect()->Name(), "plain.fx");
    EXPECT_TRUE(smoke.HasSheet());
    EXPECT_EQ(smoke.FrameCount(), 2);
    EXPECT_EQ(smoke.FrameU(), (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(smoke.FrameV(), (std::vector<float>{0, 0}));
    EXPECT_FLOAT_EQ(smoke.FrameWidth(), 0.5f);
    EXPECT_FLOAT_EQ(smoke.FrameHeight(), 1);
    EXPECT_EQ(smoke.TableFrameRate(), 12);
    EXPECT_TRUE(smoke.TemplateFlag());
    EXPECT_FALSE(smoke.IsKeyed()) << "eight fields: no key list";

    CPParticleEmitter& keyed = Template("keyed");
    EXPECT_EQ(TextureOf(keyed), "key tex.tga") << "quotes group a field";
    EXPECT_EQ(keyed.GetMaterial()->Order(), 20);
    ASSERT_TRUE(keyed.IsKeyed());
    ASSERT_EQ(keyed.Keys().size(), 2u);
    EXPECT_EQ(keyed.Keys()[0].alpha, 1);
    EXPECT_EQ(keyed.Keys()[0].size, 1);
    EXPECT_EQ(keyed.Keys()[1].alpha, 0.5f);
    EXPECT_EQ(keyed.Keys()[1].size, 0) << "a missing number is 0";

    CPParticleEmitter& stain = Template("stain");
    EXPECT_FALSE(stain.HasSheet()) << "missing columns and rows read as 0";
    EXPECT_EQ(stain.GetMaterial()->Order(), 20);
    EXPECT_EQ(manager.FindTemplate("Smoke"), nullptr) << "names keep their case";
}

TEST_F(ParticlesManagerTest, RecordsAndFlameSystemsAreReadInTableOrder)
{
    CPParticlesManager& manager = Load(kTables);
    EXPECT_EQ(manager.RecordCount(), 2);
    const SPParticleSystemRecord* trail = manager.FindRecord("trail");
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->emitter, "smoke");
    EXPECT_EQ(trail->life, 2);
    EXPECT_EQ(trail->size, 0.5f);
    EXPECT_EQ(trail->growth, 0.1f);
    EXPECT_TRUE(trail->fade);
    EXPECT_EQ(trail->speed, 3);
    EXPECT_EQ(trail->cone, 40);
    EXPECT_EQ(trail->direction, SPVector3(0, 0, 1)) << "made unit length by the flame system built on it";
    EXPECT_EQ(trail->acceleration, SPVector3(0.1f, 0.2f, -1));
    EXPECT_EQ(trail->spread, SPVector3(0.5f, 0.25f, 0));
    EXPECT_EQ(manager.FindRecord("twice")->life, 9) << "a later line replaces the record";

    ASSERT_EQ(manager.FlameSystems().size(), 2u);
    const CPParticleSystem& flame = *manager.FlameSystems()[0];
    EXPECT_EQ(flame.Names(), (std::vector<std::string>{"trail", "missing"}));
    ASSERT_EQ(flame.Records().size(), 1u) << "a missing name is skipped";
    EXPECT_EQ(flame.Records()[0].emitter, "smoke");
    EXPECT_EQ(flame.DTime(), 0.25f);
    EXPECT_EQ(flame.Lifetime(), 4);
    EXPECT_EQ(flame.SpareValue(), 1.5f);
    EXPECT_EQ(flame.Owner(), nullptr);
    EXPECT_TRUE(manager.FlameSystems()[1]->Records().empty());
    EXPECT_TRUE(Logged("DTime - 0.250000\n"));
    EXPECT_TRUE(Logged("DTime - 0.000000\n"));
    EXPECT_FALSE(manager.Start()) << "started once";
}

TEST_F(ParticlesManagerTest, ATableThatCannotBeReadStopsStartAndTheManagerKeepsNoParticles)
{
    WriteParticleTables(kTables);
    std::filesystem::remove("Data/spots.dat");
    m_particles = MakeManaged<CPParticlesManager>();
    EXPECT_FALSE(m_particles->Start());
    EXPECT_NE(m_particles->FindTemplate("smoke"), nullptr) << "what was read before stays";
    EXPECT_EQ(m_particles->FindTemplate("stain"), nullptr);
    EXPECT_EQ(m_particles->RecordCount(), 0);
    m_particles->Spawn(Desc("smoke", 1));
    EXPECT_EQ(Template("smoke").ParticleCount(), 0) << "a manager that never runs keeps nothing";
    EXPECT_TRUE(m_particles->ActiveEmitters().empty());
}

TEST_F(ParticlesManagerTest, TemplatesInUseAreAdvancedAndQueuedAndTheFrameWritesTheirQuads)
{
    Load(kTables);
    m_particles->Spawn(Desc("nothing", 1));
    Step(0.1f);
    EXPECT_TRUE(m_particles->ActiveEmitters().empty()) << "no template of that name";
    EXPECT_EQ(Block().FrameGroupCount(), 0);

    SPParticleDesc desc = Desc("smoke", 1, {2, 0, 0});
    desc.next = std::make_unique<SPParticleDesc>(Desc("keyed", 1));
    m_particles->Spawn(desc);
    Step(0.3f);
    Frame();
    Step(0.3f);
    Frame();
    ASSERT_EQ(m_particles->ActiveEmitters().size(), 1u);
    Step(0.3f);
    // The follow-up's template became active during the walk: advanced and queued at once.
    ASSERT_EQ(m_particles->ActiveEmitters().size(), 2u);
    EXPECT_EQ(m_particles->ActiveEmitters()[1].Get(), &Template("keyed"));
    EXPECT_EQ(Template("keyed").Particles()[0].age, 0.3f);
    const auto& queued = Group(Template("keyed").GetMaterial()).Objects();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Get(), &Template("keyed"));
    Block().Rewrite();

    CPIVBlock& smoke = Group(Template("smoke").GetMaterial());
    ASSERT_TRUE(smoke.IsWritten());
    EXPECT_EQ(smoke.VertexCount(), 4);
    EXPECT_EQ(smoke.IndexCount(), 6);
    const std::vector<SPVertex> written = ReadVertices(smoke.DeviceVertexBuffer(), smoke.FirstVertex(), 4);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0].position, SPVector3(1, -1, 0));
    EXPECT_EQ(written[2].position, SPVector3(3, 1, 0));

    for (int i = 0; i < 10; ++i)
        Step(0.3f);
    EXPECT_TRUE(m_particles->ActiveEmitters().empty()) << "a template whose particles died leaves the list";
}

TEST_F(ParticlesManagerTest, ClearAllEmptiesEveryTemplateAndTheActiveList)
{
    Load(kTables);
    SPParticleDesc desc = Desc("smoke", 1);
    desc.next = std::make_unique<SPParticleDesc>(Desc("keyed", 1));
    m_particles->Spawn(desc);
    m_particles->Spawn(Desc("stain", 5));
    m_particles->ClearAll();
    EXPECT_TRUE(m_particles->ActiveEmitters().empty());
    for (const char* name : {"smoke", "stain"})
        EXPECT_FALSE(Template(name).IsActive()) << name;
    EXPECT_TRUE(Fill(Template("stain")).vertices.empty());
    for (int i = 0; i < 5; ++i)
        Step(0.3f);
    EXPECT_FALSE(Template("keyed").IsActive()) << "the chain was dropped with its particle";
}

// ---------------------------------------------------------------------------------------------
// The demo's tables
// ---------------------------------------------------------------------------------------------
std::string DemoPath(const std::string& path) { return KESTRAVA_SOURCE_DIR "/demo/Data/" + path; }

TEST_F(ParticlesManagerTest, TheDemoTablesLoadAndEverythingTheyNameExists)
{
    for (const char* folder : {"Textures", "Effects"})
        std::filesystem::copy(DemoPath(folder), std::string("Data/") + folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const SPParticleTablesText demo = {
        TempWorkingFolder::FileText(DemoPath("particles.dat")), TempWorkingFolder::FileText(DemoPath("spots.dat")),
        TempWorkingFolder::FileText(DemoPath("particlesystems.dat")), TempWorkingFolder::FileText(DemoPath("flames.dat"))};
    CPParticlesManager& manager = Load(demo);
    ASSERT_GT(manager.TemplateCount(), 0);
    ASSERT_FALSE(manager.FlameSystems().empty());

    int sheets = 0, keyed = 0, spots = 0;
    for (const char* name : {"smoke", "fire", "spark", "explosion", "blood", "skid"}) {
        const CPParticleEmitter* emitter = manager.FindTemplate(name);
        ASSERT_NE(emitter, nullptr) << name;
        EXPECT_NE(TextureOf(*emitter), "error.tga") << name << ": the fallback of a missing texture";
        EXPECT_TRUE(std::filesystem::exists(DemoPath("Effects/" + emitter->GetMaterial()->Effect()->Name()))) << name;
        sheets += emitter->HasSheet();
        keyed += emitter->IsKeyed();
        spots += dynamic_cast<const CPSpotEmitter*>(emitter) != nullptr;
    }
    EXPECT_GE(sheets, 2);
    EXPECT_GE(keyed, 2);
    EXPECT_EQ(spots, 2);
    for (const CPPtr<CPParticleSystem>& flame : manager.FlameSystems()) {
        EXPECT_EQ(flame->Records().size(), flame->Names().size()) << "every name is a record";
        EXPECT_GT(flame->DTime(), 0);
        for (const SPParticleSystemRecord& record : flame->Records())
            EXPECT_NE(manager.FindTemplate(record.emitter), nullptr) << record.emitter;
    }
}

// ---------------------------------------------------------------------------------------------
// Fuzz
// ---------------------------------------------------------------------------------------------
const char* const kSeedTemplates =
    "spark spark.tga plain.fx 2 2 8 1 1 \"1:1:1:1:0.2,0:1:0.5:0:0.1\"\n"
    "smoke smoke.tga plain.fx 1 1 0 0 0\n";
const char* const kSeedRecords =
    "trail spark 1 0.2 0.1 1 3 40 0 0 -1 0 0 -9.8 0.5 0.5 0\n"
    "puff smoke 2 0.5 0.5 1 1 1 1 0 0 0 0 1 0 0 0\n";
const char* const kSeedFlames = "trail,puff;0.05;2;1\npuff;0.1;0;0\n";

// A table's text after one of three treatments: noise, edits of the seed, or the seed cut short.
std::string Mutated(std::mt19937& random, const std::string& seed)
{
    const char* const fragments[] = {" ", ";", ",", ":", "\"", "\n", "//", "/*", "*/", "0", "-1", "1e38", "99999999999",
                                     "nan", "inf", "0.0000001", "-0", "spark", "smoke", "trail", "\xFF"};
    std::string text;
    switch (random() % 3) {
    case 0:
        text.resize(random() % 200);
        for (char& c : text)
            c = random() % 2 ? static_cast<char>(random()) : " ;,:\"\n0123456789-.e"[random() % 19];
        break;
    case 1:
        text = seed;
        for (int e = 1 + static_cast<int>(random() % 8); e > 0 && !text.empty(); --e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text[at] = static_cast<char>(random()); break;
            case 1: text.erase(at, 1 + random() % 8); break;
            default: text.insert(at, fragments[random() % std::size(fragments)]); break;
            }
        }
        break;
    default:
        text = seed.substr(0, random() % seed.size());
        break;
    }
    return text;
}

// Any text at all: the readers return, and what they built updates, emits and draws without a
// fault, a hang or a read outside the text (the sanitizers watch).
TEST_F(ParticlesManagerTest, TheTableReadersSurviveRandomAndMutatedTables)
{
    Load({kSeedTemplates, "", kSeedRecords, kSeedFlames});
    std::mt19937 random(20250117u);
    constexpr int kRuns = 100;  // a count, not a time, so every build reads the same tables
    int runs = 0;
    for (; runs < kRuns; ++runs) {
        m_particles = nullptr;
        CPManagedObject::CollectGarbage();
        m_particles = MakeManaged<CPParticlesManager>();
        ASSERT_TRUE(m_particles->CPTask::Start()) << "the start rule alone: the tables come from the run";
        for (const bool spots : {false, true}) {
            const std::string text = Mutated(random, kSeedTemplates);
            const std::vector<char> bytes(text.begin(), text.end());  // exact size: a read past it is caught
            m_particles->ReadTemplates(bytes.data(), static_cast<int>(bytes.size()), spots);
        }
        const std::string records = Mutated(random, kSeedRecords), flames = Mutated(random, kSeedFlames);
        const std::vector<char> recordBytes(records.begin(), records.end()), flameBytes(flames.begin(), flames.end());
        m_particles->ReadRecords(recordBytes.data(), static_cast<int>(recordBytes.size()));
        m_particles->ReadFlames(flameBytes.data(), static_cast<int>(flameBytes.size()));

        std::vector<CPPtr<CPParticleSystem>> systems;
        for (const CPPtr<CPParticleSystem>& flame : m_particles->FlameSystems()) {
            systems.push_back(flame->CloneSystem());
            systems.back()->Start();
        }
        for (int frame = 0; frame < 4; ++frame) {
            CPGlobalTimer::DeltaTime = 0.4f;
            for (const CPPtr<CPParticleSystem>& system : systems)
                system->Update();
            for (const char* name : {"spark", "smoke"}) {
                SPParticleDesc desc = Desc(name, 0.5f);
                desc.next = std::make_unique<SPParticleDesc>(Desc(name, 0.5f));
                m_particles->Spawn(desc);
            }
            m_particles->Update();
            Frame();
        }
    }
    EXPECT_GT(runs, 20);
}

}  // namespace

// A burning object takes a clone of the flame system of its flame type and runs it on a child.
TEST_F(ParticlesManagerTest, AnObjectSetOnFireBurnsWithACloneOfItsFlameSystem)
{
    CPParticlesManager& manager = Load(kTables);
    CPKernel kernel;
    const CPPtr<CPGameObject> crate = MakeManaged<CPGameObject>("crate");
    crate->SetFlameType(1);
    crate->SetPosition({3, 4, 0});
    crate->SetOnFire();

    const CPPtr<CPGameObject> flame = crate->FindChild("flame");
    ASSERT_TRUE(flame);
    auto* system = dynamic_cast<CPParticleSystem*>(flame->Body().Get());
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system, manager.FlameSystems()[1].Get()) << "a clone burns, never the table's system";
    EXPECT_EQ(system->Owner(), flame.Get());
    EXPECT_TRUE(system->IsStarted());
    EXPECT_EQ(system->Priority(), 200);
    EXPECT_EQ(manager.CloneSystem(2), nullptr) << "a flame type the table does not list";
    kernel.KillAllTasks();
}
