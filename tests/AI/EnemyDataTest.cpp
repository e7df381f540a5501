// The readers of the enemies' data: the enemy-type records of enemies.dat, the kind lines of
// ai.dat with their scales and the raise of a negative maximum speed, and the enemy description
// files, whose attack lines set only the fields they give; each reader takes a short fuzz run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/EnemyDatabase.h"
#include "AI/EnemyKind.h"
#include "AI/Task.h"
#include "Core/Log.h"
#include "Support/Fuzz.h"
#include "Support/TempWorkingFolder.h"

namespace {
// Collects the log's messages while it lives. The sink holds a pointer to this object, so the
// destructor puts an empty one in its place; without that a later log line would write into a dead
// vector.
struct SPLogCapture {
    SPLogCapture() { CPLog::SetSink([this](int, const std::string& message) { lines.push_back(message); }); }
    ~SPLogCapture() { CPLog::SetSink({}); }
    std::vector<std::string> lines;
};

void ReadDescription(const std::string& text, SPAttackInfo& melee1, SPAttackInfo& melee2, SPAttackInfo& fire,
                     SPSoundMap& sounds)
{
    ReadEnemyDescription(text.data(), static_cast<int>(text.size()), melee1, melee2, fire, sounds);
}

const char* const kEnemiesDat =
    "// types\n"
    "walker \"20;Walker;100;slow, strikes;walker.tga\"\n"
    "Walker 1;other\n"
    "walker 30;Second;5\n"
    "lonely\n"
    "[boxed]\n"
    "word 2x;a;notanumber;b;c;extra\n";
}  // namespace

TEST(EnemyDataTest, TheEnemyTypeRecordsTakeTheirLastLineAndMissingFieldsAreEmpty)
{
    CPEnemyDatabase database;
    database.Read(kEnemiesDat, static_cast<int>(std::string(kEnemiesDat).size()));
    const struct {
        const char* type;
        float number1;
        const char* text1;
        float number2;
        const char* text2;
        const char* text3;
    } cases[] = {
        {"walker", 30, "Second", 5, "", ""},
        {"Walker", 1, "other", 0, "", ""},
        {"lonely", 0, "", 0, "", ""},
        {"boxed", 0, "", 0, "", ""},
        {"word", 2, "a", 0, "b", "c"},
        {"absent", 0, "", 0, "", ""},
    };
    for (const auto& c : cases) {
        // Asking for absent yields an empty record and adds it, so the count below is the five
        // types of the text plus one.
        const SPEnemyData& data = database.Get(c.type);
        EXPECT_EQ(data.number1, c.number1) << c.type;
        EXPECT_EQ(data.text1, c.text1) << c.type;
        EXPECT_EQ(data.number2, c.number2) << c.type;
        EXPECT_EQ(data.text2, c.text2) << c.type;
        EXPECT_EQ(data.text3, c.text3) << c.type;
    }
    // The type asked for without a record is held from then on.
    EXPECT_EQ(database.Count(), 6u);
    EXPECT_EQ(CPEnemyDatabase::Instance, &database);
}

TEST(EnemyDataTest, AMissingEnemiesFileIsReportedAndLeavesTheRecordsAsTheyWere)
{
    TempWorkingFolder folder;
    CPEnemyDatabase database;
    // Get returns the record itself, not a copy, so this write seeds a value that a failed load
    // must leave alone.
    database.Get("kept").number1 = 4;
    EXPECT_FALSE(database.Load("data\\enemies.dat"));
    EXPECT_EQ(database.Get("kept").number1, 4.0f);
    // The file is put under Data with a forward slash and asked for as data with a backslash, so
    // the successful load also shows that the path lookup bridges both differences.
    TempWorkingFolder::PutFile("Data/enemies.dat", "kept 7;x\n");
    EXPECT_TRUE(database.Load("data\\enemies.dat"));
    EXPECT_EQ(database.Get("kept").number1, 7.0f);
}

TEST(EnemyDataTest, AKindLineFillsItsValuesWithTheirScales)
{
    const SPKindLine line =
        ReadKindLine("walker 20 1.5 4 10 8 5 0 1 melee 2 50 0 -1 0 walker.txt blood1 walker_loop 100");
    const SPEnemyKind& kind = line.kind;
    EXPECT_EQ(line.name, "walker");
    EXPECT_EQ(kind.life, 20.0f);
    EXPECT_EQ(kind.height, 1.5f);
    EXPECT_EQ(kind.maxSpeed, 4.0f);
    // The three distances are stored scaled: 10 x 3 = 30, 8 x 1.5 = 12 and 5 x 1.2 = 6, while
    // life, height and speed stay as written.
    EXPECT_EQ(kind.loseDistance, 30.0f);
    EXPECT_EQ(kind.fireDistance, 12.0f);
    EXPECT_EQ(kind.evadeDistance, 6.0f);
    EXPECT_FALSE(kind.canShoot);
    EXPECT_TRUE(kind.isMelee);
    EXPECT_EQ(kind.attackWord, "melee");
    EXPECT_EQ(kind.mountCount, 2);
    EXPECT_EQ(kind.uprightGain, 50.0f);
    EXPECT_EQ(kind.forwardAxis, SPVector3(0, -1, 0));
    EXPECT_EQ(line.descriptionFile, "walker.txt");
    EXPECT_EQ(kind.bleedKey, "blood1");
    EXPECT_EQ(line.loopSound, "walker_loop");
    EXPECT_EQ(kind.reward, 100);
}

TEST(EnemyDataTest, ANegativeMaximumSpeedIsRaisedWithALogLineAndZeroStays)
{
    // A number below zero is raised and logged. The word fast reads as 0 and a missing field is 0,
    // and like a written 0 both stay without a log line.
    const struct {
        const char* line;
        float maxSpeed;
        bool logged;
    } cases[] = {{"slug 5 1 -2", kSlowestEnemySpeed, true},
                 {"slug 5 1 0", 0.0f, false},
                 {"slug 5 1 fast", 0.0f, false},
                 {"slug", 0.0f, false}};
    for (const auto& c : cases) {
        SPLogCapture log;
        EXPECT_EQ(ReadKindLine(c.line).kind.maxSpeed, c.maxSpeed) << c.line;
        ASSERT_EQ(log.lines.size(), c.logged ? 1u : 0u) << c.line;
        if (c.logged) {
            EXPECT_EQ(log.lines[0].rfind("ai.dat: kind slug has maximum speed ", 0), 0u) << log.lines[0];
        }
    }
}

TEST(EnemyDataTest, ADescriptionFileFillsTheAttackRecordsAndMapsTheOtherWords)
{
    SPAttackInfo melee1, melee2, fire;
    SPSoundMap sounds;
    // The word fire serves two purposes: followed by numbers it fills the fire record, followed by
    // a name it enters the sound map. Nine numbers are the frame, offset, direction, impulse and
    // damage; four more give the second frame and its offset.
    ReadDescription("melee 5 1 2 3 4 5 6 7 8\n"
                    "melee 6 0 0 0 0 0 0 0 0 9 1 1 1\n"
                    "melee 7 0.5 0 0 0 -1 0 300 10\n"
                    "fire 2 0 0 0 0 0 0 0 0 4 2 2 2\n"
                    "fire second_fire\n"
                    "run step.wav\n",
                    melee1, melee2, fire, sounds);
    EXPECT_EQ(melee1.reportFrame, 5);
    EXPECT_EQ(melee1.attackOffset, SPVector3(1, 2, 3));
    EXPECT_EQ(melee1.attackDirection, SPVector3(4, 5, 6));
    EXPECT_EQ(melee1.attackImpulse, 7.0f);
    EXPECT_EQ(melee1.attackDamage, 8.0f);
    // Ten tokens: no second part.
    EXPECT_EQ(melee1.secondFrame, -1);
    EXPECT_EQ(melee1.secondOffset, SPVector3(0, 0, 0));
    // The third melee line overwrote the second.
    EXPECT_EQ(melee2.reportFrame, 7);
    EXPECT_EQ(melee2.attackDamage, 10.0f);
    // The second melee line had set 9 here; the third, which has no second part, puts back -1.
    EXPECT_EQ(melee2.secondFrame, -1);
    EXPECT_EQ(fire.reportFrame, 2);
    EXPECT_EQ(fire.secondFrame, 4);
    EXPECT_EQ(fire.secondOffset, SPVector3(2, 2, 2));
    EXPECT_EQ(sounds, (SPSoundMap{{"fire", "second_fire"}, {"run", "step.wav"}}));
}

TEST(EnemyDataTest, AShortAttackLineSetsOnlyTheFieldsItGives)
{
    SPAttackInfo melee1, melee2, fire;
    SPSoundMap sounds;
    // The first melee line goes to melee1 and both later ones to melee2, so the last line meets a
    // record that is already filled.
    ReadDescription("fire\n"
                    "melee 3 0.5\n"
                    "melee 6 1 1 1 0 -1 0 300 9 2 3 3 3\n"
                    "melee 7\n",
                    melee1, melee2, fire, sounds);
    // A bare line leaves the record as it starts: it never reports.
    EXPECT_EQ(fire.reportFrame, -1);
    EXPECT_EQ(fire.secondFrame, -1);
    EXPECT_EQ(melee1.reportFrame, 3);
    EXPECT_EQ(melee1.attackOffset, SPVector3(0.5f, 0, 0));
    EXPECT_EQ(melee1.attackDamage, 0.0f);
    // The later short line keeps what the line before gave, but for the second frame it lacks.
    EXPECT_EQ(melee2.reportFrame, 7);
    EXPECT_EQ(melee2.attackOffset, SPVector3(1, 1, 1));
    EXPECT_EQ(melee2.attackImpulse, 300.0f);
    EXPECT_EQ(melee2.attackDamage, 9.0f);
    EXPECT_EQ(melee2.secondFrame, -1);
    EXPECT_TRUE(sounds.empty());
}

TEST(EnemyDataTest, TheEnemyReadersSurviveAFuzzRun)
{
    SPLogCapture quiet;
    // The fragments are separators and comment marks, a number beyond float's range (about 3.4e38)
    // and a sign without digits.
    SPFuzzInput types;
    types.valid = kEnemiesDat;
    types.fragments = {"\"", ";", " ", "[", "]", "/*", "*/", "//", "1e39;", "-;"};
    FuzzReader(types, [](const std::vector<char>& bytes) {
        CPEnemyDatabase database;
        database.Read(bytes.data(), static_cast<int>(bytes.size()));
    });

    SPFuzzInput kinds;
    // One seed for two readers: a kind line followed by description lines, as the same bytes go to
    // both below.
    kinds.valid = "walker 20 0.2 4 20 8 5 0 1 melee 1 50 0 -1 0 walker.txt blood1 none 100\n"
                  "melee 5 0.4 -0.9 1.2 0 -1 0 300 10 3 1 1 1\nfire 1\nrun step\n";
    // -1e40 is too large for a float and 99999999999 for a 32-bit int, whose maximum is
    // 2147483647.
    kinds.fragments = {"\"", " ", "melee ", "fire ", "-1e40 ", "99999999999 ", "nan ", "\n"};
    TempWorkingFolder folder;
    CPPtr<AI_Task> task = MakeManaged<AI_Task>();
    FuzzReader(kinds, [&task](const std::vector<char>& bytes) {
        // The one task takes every input, so kinds are also read over those left by earlier
        // inputs.
        task->ReadKinds(bytes.data(), static_cast<int>(bytes.size()));
        SPAttackInfo melee1, melee2, fire;
        SPSoundMap sounds;
        ReadEnemyDescription(bytes.data(), static_cast<int>(bytes.size()), melee1, melee2, fire, sounds);
    });
    // The pointer is let go before the collection, as otherwise it would still hold the task in
    // use.
    task = nullptr;
    CPManagedObject::CollectGarbage();
}
