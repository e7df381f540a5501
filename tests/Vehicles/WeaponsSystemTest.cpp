// The weapons system and the shot base: weapons.dat lines and their items, pools used last in
// first out, clones made once, objects spawned during the walk, finished objects never drawn,
// the live list dropped, type words without a class yet, and the base's sound and launch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "Support/TempWorkingFolder.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
// A shot that lives for its value's number of updates; on its first update it may spawn the key
// it was told to.
class CountingShot : public CPShot {
public:
    using CPShot::CPShot;
    MANAGED_CLASS(CountingShot, "CountingShot")

    CPPtr<CPShot> Clone() const override
    {
        // The copy takes the key, the sound and the spawn key, but not the counters: a fresh clone
        // has both at zero until Launch sets them.
        CPPtr<CountingShot> clone = MakeManaged<CountingShot>(GetName());
        CopySoundTo(*clone);
        clone->spawns = spawns;
        ++clones;
        return clone;
    }
    // A shot taken back from a pool still carries the counters of its last flight, so both are set
    // again here. The value is cut to a whole number: 2.5 gives two updates.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override
    {
        CPShot::Launch(position, direction, value, owner, extra);
        left = static_cast<int>(value);
        updates = 0;
    }
    bool Update() override
    {
        // Counting from the launch makes the spawn happen once per flight. The new shot is created
        // while the system is still walking its live shots, and its value of 1 makes it finish on
        // its own first update.
        if (++updates == 1 && !spawns.empty())
            CPWeaponsSystem::Instance->CreateShot(spawns, {0, 0, 0}, {0, -1, 0}, 1, {}, 0);
        // The count drops before the test, so a value of 1 finishes on the first update, and a
        // value of 3 answers true, true, false. Zero or less also finishes at once.
        return --left > 0;
    }

    std::string spawns;
    int left = 0;
    int updates = 0;
    static int clones;
};
// One count is shared by all shots of this class, so SetUp must zero it before a test can compare
// it with an exact number.
int CountingShot::clones = 0;

class WeaponsSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountingShot::clones = 0;
        // The sink holds a pointer to this fixture and must be taken out again before the fixture
        // is gone.
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        weapons = MakeManaged<CPWeaponsSystem>();
    }
    void TearDown() override
    {
        // The system is let go before the collection, and the sink stays until after it, so a
        // message logged in between still reaches a living log.
        weapons = nullptr;
        CPManagedObject::CollectGarbage();
        CPLog::SetSink({});
    }
    // The key serves both as the shot's name and as its pool's key. The prototype is handed back
    // so that a test can compare it with what the pool holds.
    CPPtr<CountingShot> Prototype(const std::string& key, const std::string& spawns = {})
    {
        CPPtr<CountingShot> prototype = MakeManaged<CountingShot>(key);
        prototype->spawns = spawns;
        weapons->AddPrototype(key, prototype);
        return prototype;
    }
    // The number of lives travels as the shot's value. The fixed position (1, 2, 3) marks a
    // launched shot, which lets a test tell it from a prototype.
    void Fire(const std::string& key, float lives) { weapons->CreateShot(key, {1, 2, 3}, {0, -1, 0}, lives, {}, 0); }

    std::vector<std::string> log;
    CPPtr<CPWeaponsSystem> weapons;
};
}  // namespace

TEST(WeaponsLineTest, FieldsAfterTheTypeWordJoinIntoTheParameterText)
{
    // The first two words are the key and the type word. The rest, "c;d e", loses its blank and
    // becomes "c;de", which splits into "c" and "de".
    const SPWeaponsLine line = SplitWeaponsLine("a b c;d e");
    EXPECT_EQ(line.key, "a");
    EXPECT_EQ(line.typeWord, "b");
    EXPECT_EQ(ParameterItems(line.parameters), (std::vector<std::string>{"c", "de"}));
    EXPECT_EQ(SplitWeaponsLine("k trasser \"x y;z\" w").parameters, "x y;zw") << "quotes keep their blanks";
    // A semicolon inside quotes does not split, and two in a row leave an empty item between them,
    // so later items keep their positions.
    EXPECT_EQ(ParameterItems("1;\"a;b\";;last"), (std::vector<std::string>{"1", "a;b", "", "last"}));
    EXPECT_TRUE(SplitWeaponsLine("lonely").typeWord.empty());
}

TEST_F(WeaponsSystemTest, TheFirstShotIsAClonedAndFinishedShotsComeBackLastInFirstOut)
{
    const CPPtr<CountingShot> prototype = Prototype("bullet");
    // The pool holds only the prototype at this point, so each of the two shots needs a clone.
    Fire("bullet", 1);
    Fire("bullet", 1);
    EXPECT_EQ(CountingShot::clones, 2);
    const CPPtr<CPShot> a = weapons->Shots()[0];
    const CPPtr<CPShot> b = weapons->Shots()[1];
    weapons->Update();  // both finish, a then b
    ASSERT_EQ(weapons->Pool("bullet")->size(), 3u);
    EXPECT_EQ(weapons->Pool("bullet")->front(), prototype) << "the prototype stays first";

    // The pool now reads prototype, a, b and is emptied from the back, so b leaves before a. Five
    // lives keep both in flight for the checks.
    Fire("bullet", 5);
    Fire("bullet", 5);
    EXPECT_EQ(weapons->Shots()[0], b) << "the most recently finished first";
    EXPECT_EQ(weapons->Shots()[1], a);
    EXPECT_EQ(CountingShot::clones, 2) << "reused, not cloned";
    EXPECT_FALSE(prototype->ShotPosition() == SPVector3(1, 2, 3)) << "the prototype is never launched";
}

TEST_F(WeaponsSystemTest, ShotsSpawnedDuringTheWalkAreUpdatedInTheSameFrame)
{
    Prototype("spark");
    Prototype("rocket", "spark");
    // With three lives the rocket has two left after one update, so it is the one live shot, while
    // its spark has already come and gone.
    Fire("rocket", 3);
    weapons->Update();
    ASSERT_EQ(weapons->Shots().size(), 1u) << "the spark it spawned lived one update and finished";
    // The clone lies behind the prototype once it has finished. Had the spark not been returned,
    // the back would be the prototype, whose update count is 0.
    const auto* spark = dynamic_cast<const CountingShot*>(weapons->Pool("spark")->back().Get());
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->updates, 1);
}

TEST_F(WeaponsSystemTest, ClearingDropsTheLiveShotsAndKeepsThePools)
{
    Prototype("bullet");
    Fire("bullet", 10);
    Fire("bullet", 10);
    // Both clones are out of the pool when the list is cleared and do not go back, which leaves
    // the prototype alone in it.
    weapons->ClearShots();
    EXPECT_TRUE(weapons->Shots().empty());
    EXPECT_EQ(weapons->Pool("bullet")->size(), 1u) << "cleared shots are not reused";
    Fire("nothing by this key", 1);
    EXPECT_TRUE(weapons->Shots().empty());
}

TEST_F(WeaponsSystemTest, AnUnknownTypeWordMakesNoPrototypeAndNoWeaponsDatNoTask)
{
    TempWorkingFolder folder;
    // The first line is a comment and the second has a type word that names no class. Start still
    // succeeds, and the key simply gets no pool.
    TempWorkingFolder::PutFile("Data/weapons.dat", "// key type parameters\n"
                                                   "odd notatype 1;none\n");
    ASSERT_TRUE(weapons->Start());
    EXPECT_EQ(weapons->Pool("odd"), nullptr);
    Fire("odd", 1);
    EXPECT_TRUE(weapons->Shots().empty());

    CPPtr<CPWeaponsSystem> without = MakeManaged<CPWeaponsSystem>();
    // This second folder becomes the working one, so the weapons.dat written above is out of reach
    // for the second system.
    TempWorkingFolder empty;
    EXPECT_FALSE(without->Start()) << "no weapons.dat: the task does not run";
}

TEST(ShotTest, LaunchTurnsTheModelOntoTheDirectionAndASoundItemOfNoneLoadsNothing)
{
    // The first case needs no turn and the fourth is a half turn, where the two directions alone
    // give no axis to turn about. Lengths of 5 and 2 show that only the direction counts;
    // 0.7071068 is one over the square root of two.
    struct Case {
        SPVector3 direction;
        SPVector3 minusY;  // where the model's -y axis ends up
    } cases[] = {
        {{0, -1, 0}, {0, -1, 0}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 0, 5}, {0, 0, 1}}, {{0, 2, 0}, {0, 1, 0}},
        {{1, 1, 0}, {0.7071068f, 0.7071068f, 0}},
    };
    for (const Case& c : cases) {
        const SPMatrix turn = MatrixRotationQuaternion(RotationOntoDirection(c.direction));
        const SPVector3 minusY = Vec3TransformNormal({0, -1, 0}, turn);
        EXPECT_NEAR(minusY.x, c.minusY.x, 1e-5f);
        EXPECT_NEAR(minusY.y, c.minusY.y, 1e-5f);
        EXPECT_NEAR(minusY.z, c.minusY.z, 1e-5f);
    }
    CPPtr<CountingShot> shot = MakeManaged<CountingShot>("quiet");
    EXPECT_TRUE(shot->Setup({"1", "2", "none,2d"}));
    EXPECT_FALSE(shot->ShotSound());
    shot->Launch({4, 5, 6}, {1, 0, 0}, 2.5f, {}, 0);
    EXPECT_EQ(shot->Value(), 2.5f);
    EXPECT_EQ(shot->ShotPosition(), SPVector3(4, 5, 6));
    EXPECT_EQ(shot->GetKind(), CPGameObject::kStaticMesh);
    EXPECT_EQ(shot->Body(), shot->ShotRenderObject());
    EXPECT_EQ(shot->Name(), "CPShot");
    // This test has no fixture to tidy up after it, so it drops its shot and collects by itself.
    shot = nullptr;
    CPManagedObject::CollectGarbage();
}
