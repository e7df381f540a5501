// Mission files: check-point lines up to "sources", then source lines against the level's source
// positions; percentage lists with their bounds, the enemy-kind check and the 100 % check in the
// log; unreadable or refused files; and a short fuzz run of the reader.
#include <algorithm>

#include "GameDataFixture.h"
#include "Support/Fuzz.h"
#include "World/MissionInfo.h"

namespace {

// The mission text also names a source called missing, which is not in this list, so that line has
// no position to take and is dropped with a log entry.
const CPMissionInfo::LevelSources kLevelSources = {{"src_a", {1, 2, 0}}, {"src_b", {-5, 7, 0}}};

bool KnownKind(const std::string& kind) { return kind == "walker" || kind == "scout"; }

// A check-point line holds four numbers, the enemy list, the bonus chance and the bonus list. A
// source line holds the name of a level source, the key it is looked up by, a flag, a number and
// an enemy list. The quoted empty texts hold a field's place. As a flag, 0 reads as false, while
// yes and the empty text read as true.
const char* const kMission =
    "12.5 1 2 3 walker,50;scout,30;walker,20 40 money_bonus,70;armor_bonus,30\n"
    "2 4 5 6 walker,60;scout,30 0 armor_bonus,100\n"
    "3 0 0 0 \"\" 10 \"\"\n"
    "Sources 0 0 0 ghost,100 0 x,100\n"
    "sources\n"
    "src_a 1 0 2.5 walker,100\n"
    "src_b 1 yes 1 scout,100\n"
    "src_b 2 \"\" 1 dragon,100\n"
    "missing 2 1 1 walker,100\n";

class MissionInfoTest : public GameDataTest {
protected:
    void Load(const std::string& fileName = "demo.mis") { mission.Load(fileName, kLevelSources, KnownKind); }
    int Logged(const std::string& text) const
    {
        // Counts lines, not occurrences: a line that holds the text twice still adds one.
        return static_cast<int>(std::ranges::count_if(log, [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    CPMissionInfo mission;
};

TEST_F(MissionInfoTest, ReadsCheckPointsAndSourcesWithTheirShares)
{
    PutData("Levels/demo.mis", kMission);
    Load();
    ASSERT_EQ(mission.Checkpoints().size(), 4u);  // "Sources" with a capital is a check point
    const SPMissionCheckpoint& first = *mission.Checkpoint(0);
    EXPECT_EQ(first.firstValue, 12.5f);
    EXPECT_EQ(first.value2, 1);
    EXPECT_EQ(first.value3, 2);
    EXPECT_EQ(first.value4, 3);
    EXPECT_EQ(first.bonusChance, 40);
    ASSERT_EQ(first.enemies.size(), 3u);
    // The bounds are running sums of the shares: walker 50 covers 0 to 50, scout 30 covers 50 to
    // 80, and the second walker 20 covers 80 to 100.
    EXPECT_EQ(first.enemies[1].low, 50);
    EXPECT_EQ(first.enemies[1].high, 80);
    EXPECT_EQ(first.enemies[2].high, 100);
    EXPECT_EQ(first.bonuses[1].name, "armor_bonus");
    EXPECT_EQ(mission.Checkpoint(4), nullptr);
    EXPECT_EQ(mission.Checkpoint(-1), nullptr);

    const std::vector<SPEnemySource>& one = mission.Sources("1");
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].position, (SPVector3{1, 2, 0}));
    EXPECT_FALSE(one[0].flag);
    EXPECT_EQ(one[0].number, 2.5f);
    EXPECT_TRUE(one[1].flag);
    ASSERT_EQ(mission.Sources("2").size(), 1u);  // the source the level lacks is skipped
    EXPECT_TRUE(mission.Sources("2")[0].flag);
    EXPECT_TRUE(mission.Sources("3").empty());
    EXPECT_EQ(Logged("NO SOURCE IN LEVEL"), 1);
}

// Wrong kinds are named only for enemy lists; every list not adding up to 100 is named.
TEST_F(MissionInfoTest, TheLogNamesWrongKindsAndSharesThatMissAHundred)
{
    PutData("Levels/demo.mis", kMission);
    Load();
    EXPECT_EQ(Logged("WRONG ENEMY IN Sources 0 0 0 ghost,100"), 1);
    EXPECT_EQ(Logged("WRONG ENEMY IN src_b 2"), 1);
    // KnownKind also rejects x, money_bonus and armor_bonus, but they stand in bonus lists, so the
    // total stays at the ghost and the dragon.
    EXPECT_EQ(Logged("WRONG ENEMY"), 2);
    // The enemy shares 60 and 30 make 90, while the bonus list of the same line makes 100, hence a
    // single entry.
    EXPECT_EQ(Logged("MUST BE 100% in 2 4 5 6"), 1);
    EXPECT_EQ(Logged("MUST BE 100% in 3 0 0 0"), 2);  // empty enemy and bonus lists
    EXPECT_EQ(mission.Checkpoint(2)->enemies.size(), 0u);
}

TEST_F(MissionInfoTest, APickTakesTheEntryWhoseBoundsHoldTheDraw)
{
    PutData("Levels/demo.mis", kMission);
    Load();
    const SPPercentList& three = mission.Checkpoint(0)->enemies;
    const SPPercentList& short90 = mission.Checkpoint(1)->enemies;
    // The draws sit on both sides of the bounds: low belongs to an entry, high does not. The
    // second list ends at 90, so 90 and 99 fall in no entry and give the empty name.
    const struct {
        const SPPercentList* list;
        int draw;
        const char* expected;
    } cases[] = {{&three, 0, "walker"}, {&three, 49, "walker"}, {&three, 50, "scout"}, {&three, 79, "scout"},
                 {&three, 80, "walker"}, {&three, 99, "walker"}, {&short90, 89, "scout"}, {&short90, 90, ""},
                 {&short90, 99, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(PercentEntryAt(*c.list, c.draw), c.expected) << c.draw;
}

TEST_F(MissionInfoTest, AnUnreadableOrRefusedFileLeavesNoCheckPointsAndTheOldSources)
{
    PutData("Levels/demo.mis", kMission);
    PutData("Levels/points.mis", "1 1 1 1 walker,100 0 x,100\n");
    Load();
    Load("points.mis");  // no "sources" line: the sources are emptied all the same
    EXPECT_EQ(mission.Checkpoints().size(), 1u);
    EXPECT_TRUE(mission.AllSources().empty());

    // Brings back the sources that points.mis emptied, so the loop can see them survive each
    // failed load.
    Load();
    // The path ../Levels/demo.mis would lead back to a file that exists, so its failure shows that
    // the name itself is refused.
    for (const char* name : {"none.mis", "../Levels/demo.mis", "..\\demo.mis", "sub/demo.mis", "C:demo.mis", ""}) {
        SCOPED_TRACE(name);
        Load(name);
        EXPECT_TRUE(mission.Checkpoints().empty());
        EXPECT_EQ(mission.Sources("1").size(), 2u);
    }
}

TEST_F(MissionInfoTest, ReadsAnyBytesWithoutHarm)
{
    // The number texts are the two ends of a 32-bit integer, a value above the largest float
    // (about 3.4e38) and a non-number.
    const SPFuzzInput input{kMission, {"sources\n", " ", ";", ",", "\"", "//", "2147483647", "-2147483648", "1e39", "nan"}};
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        PutData("Levels/fuzz.mis", std::string(bytes.begin(), bytes.end()));
        Load("fuzz.mis");
        for (const SPMissionCheckpoint& checkpoint : mission.Checkpoints())
            PickPercent(checkpoint.enemies);
    }, 200);
    // Without this the test could pass with the reader hardly ever called.
    EXPECT_GT(runs, 10);
}

}  // namespace
