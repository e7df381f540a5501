/*
 * Checks the twelve-line score table, first in memory and then as a scrambled file. Adding a score
 * only finds its position and moves the lower lines down; the caller must then set the line at
 * that position to store the name and score. The file tests follow that order, save, and compare
 * what a raw reader and a fresh game data object find. Reading is whole or nothing, with the
 * preset table as the fallback.
 */
#include <filesystem>

#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "World/GameDataFixture.h"

namespace {
std::vector<std::int32_t> Scores(const CPScoreTable& table)
{
    std::vector<std::int32_t> scores;
    for (const SPScoreEntry& entry : table.Lines())
        scores.push_back(entry.score);
    return scores;
}

const std::vector<std::int32_t> kPresetScores{4000, 3500, 3000, 2500, 2000, 1800, 1600, 1400, 1200, 1000, 500, 200};
}  // namespace

TEST(ScoreTableTest, AddScoreMakesRoomBelowEqualScores)
{
    struct Case {
        std::int32_t score;
        int position;
    } cases[] = {{200, -1}, {199, -1}, {201, 11}, {4000, 1}, {4001, 0}, {1800, 6}, {1799, 6}};
    for (const Case& c : cases) {
        CPScoreTable table;
        EXPECT_EQ(table.IsInTable(c.score), c.position >= 0) << c.score;
        EXPECT_EQ(table.AddScore(c.score), c.position) << c.score;
    }

    CPScoreTable table;
    ASSERT_EQ(table.AddScore(4001), 0);
    EXPECT_EQ(Scores(table),
              (std::vector<std::int32_t>{4000, 4000, 3500, 3000, 2500, 2000, 1800, 1600, 1400, 1200, 1000, 500}));

    CPScoreTable middle;
    ASSERT_EQ(middle.AddScore(1900), 5);
    EXPECT_EQ(middle.Lines()[5], middle.Lines()[6]);
    EXPECT_EQ(middle.Lines()[6].score, 1800);
    EXPECT_EQ(middle.Lines()[11].score, 500);
}

TEST(ScoreTableTest, LineIndicesOutsideTheTableAreRefused)
{
    CPScoreTable table;
    SPScoreEntry out{"untouched", 7};
    // The last index is the smallest 32-bit integer, written as a difference because 2147483648
    // does not fit an int literal.
    for (int index : {-1, 12, 1000, -2147483647 - 1}) {
        EXPECT_FALSE(table.GetLine(index, out)) << index;
        EXPECT_FALSE(table.SetLine(index, {"x", 1})) << index;
    }
    EXPECT_EQ(out, (SPScoreEntry{"untouched", 7}));
    EXPECT_EQ(Scores(table), kPresetScores);

    ASSERT_TRUE(table.SetLine(11, {"last", 5}));
    ASSERT_TRUE(table.GetLine(11, out));
    EXPECT_EQ(out, (SPScoreEntry{"last", 5}));
    ASSERT_TRUE(table.GetLine(0, out));
    EXPECT_EQ(out, (SPScoreEntry{"PLAYER", 4000}));
}

TEST_F(GameDataTest, ScoreFileRoundTripsAndAMissingOneGivesThePreset)
{
    std::filesystem::create_directories("Data");
    data.Load();
    SPScoreEntry line;
    for (int i = 0; i < CPScoreTable::kLines; ++i) {
        ASSERT_TRUE(data.GetScoreLine(i, line));
        EXPECT_EQ(line, (SPScoreEntry{"PLAYER", kPresetScores[i]})) << i;
    }

    const int position = data.AddScore(2200);
    ASSERT_EQ(position, 4);
    ASSERT_TRUE(data.SetScoreLine(position, {"\xC8\xE3\xF0\xEE\xEA", 2200}));  // a code-page-1251 name
    ASSERT_TRUE(Succeeded(data.SaveScores()));

    // Twelve records, scrambled, nothing else.
    CPFileReader reader("Data\\scores.dat", true);
    ASSERT_TRUE(Succeeded(reader.Load()));
    for (int i = 0; i < CPScoreTable::kLines; ++i) {
        const std::string name = reader.ReadString();
        const std::int32_t score = reader.ReadInt();
        if (i == 4) {
            EXPECT_EQ(name, "\xC8\xE3\xF0\xEE\xEA");
        }
        EXPECT_EQ(score, i < 4 ? kPresetScores[i] : i == 4 ? 2200 : kPresetScores[i - 1]) << i;
    }
    EXPECT_EQ(reader.Remaining(), 0);

    // A second object has none of the first one's state, so its lines must come from the file.
    CPGameData reloaded;
    reloaded.Load();
    ASSERT_TRUE(reloaded.GetScoreLine(4, line));
    EXPECT_EQ(line, (SPScoreEntry{"\xC8\xE3\xF0\xEE\xEA", 2200}));
    ASSERT_TRUE(reloaded.GetScoreLine(11, line));
    EXPECT_EQ(line.score, 500);
}

TEST_F(GameDataTest, ATruncatedScoreFileFallsBackToThePresetWhole)
{
    std::filesystem::create_directories("Data");
    CPScoreTable written;
    // Names and scores differ from the preset on every line, so even one line kept from a cut file
    // would be noticed below.
    for (int i = 0; i < CPScoreTable::kLines; ++i)
        written.SetLine(i, {"name" + std::to_string(i), 100 - i});
    ASSERT_TRUE(Succeeded(written.Write("Data\\scores.dat")));
    const std::string bytes = TempWorkingFolder::FileText("Data/scores.dat");

    CPScoreTable table;
    ASSERT_TRUE(table.Read("Data\\scores.dat"));
    EXPECT_EQ(table.Lines(), written.Lines());

    for (std::size_t length = 0; length < bytes.size(); ++length) {
        TempWorkingFolder::PutFile("Data/scores.dat", bytes.substr(0, length));
        CPScoreTable truncated;
        EXPECT_FALSE(truncated.Read("Data\\scores.dat")) << length;
        EXPECT_EQ(Scores(truncated), kPresetScores) << length;
        EXPECT_EQ(truncated.Lines()[0].name, "PLAYER") << length;
    }
}
