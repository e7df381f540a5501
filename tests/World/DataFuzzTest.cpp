// Short fuzz runs of the game-data readers: the item tables and text tables of the demo data,
// save games and the score table (both scrambled: the fuzz works on their plain bytes).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Core/Scramble.h"
#include "GameDataFixture.h"
#include "Support/Fuzz.h"

namespace {
// A file that cannot be opened gives an empty string, not an error; the caller checks for that.
std::string DemoFile(const std::string& name)
{
    std::ifstream in(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Unscrambled(const std::string& hostPath)
{
    std::string bytes = TempWorkingFolder::FileText(hostPath);
    UnscrambleBuffer(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

// The bytes come by value because the scrambling works in place and must not touch the fuzz input.
void PutScrambled(const std::string& hostPath, std::vector<char> bytes)
{
    ScrambleBuffer(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    TempWorkingFolder::PutFile(hostPath, std::string(bytes.begin(), bytes.end()));
}

// The lengths are given because a string made from a bare literal ends at its first zero byte; the
// last fragment would be empty without its 4.
const std::vector<std::string> kBinaryFragments = {std::string(4, '\xFF'), std::string(4, '\0'),
                                                    std::string("\xFF\xFF\xFF\x7F", 4), std::string("\x00\x00\x00\x80", 4)};
}  // namespace

class DataFuzzTest : public GameDataTest {};

TEST_F(DataFuzzTest, EveryTableOfTheDemoLoadsFromAnyBytes)
{
    // Folder and store are shared by the whole loop, so each table is fuzzed beside the last
    // damaged form of those before it.
    for (const char* name : {"w_info.dat", "m_info.dat", "sw_info.dat", "b_info.dat", "e_info.dat", "a_info.dat",
                             "d_info.dat", "shop.dat", "player.dat", "coeff.dat", "strings.txt"}) {
        SCOPED_TRACE(name);
        // The fragments are the marks the readers split and quote by, and numbers that do not fit:
        // 1e39 is beyond the largest float.
        const SPFuzzInput input{DemoFile(name), {";", "~", "\"", "//", "/*", "[", "]", "-99999999999", "1e39", "nan"}};
        ASSERT_FALSE(input.valid.empty());
        const int runs = FuzzReader(input, [this, name](const std::vector<char>& bytes) {
            PutData(name, std::string(bytes.begin(), bytes.end()));
            data.Load();
            // The price is not checked; asking for it makes the lookups run over whatever was
            // loaded.
            data.GetCarPrice(data.ShopConfig());
        }, 100);
        EXPECT_GT(runs, 5);
    }
}

TEST_F(DataFuzzTest, SaveGamesLoadWholeOrChangeNothing)
{
    // The working folder starts out empty, so the save folder has to exist before the first save.
    std::filesystem::create_directories("Data/Saves");
    data.SetMoney(1234.0f);
    ASSERT_TRUE(Succeeded(data.SaveGame("save2.sav")));
    const SPFuzzInput input{Unscrambled("Data/Saves/save2.sav"), kBinaryFragments};
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        // Damaged bytes that still load may bring in another sum. Setting it again for each run
        // keeps the comparison after a refusal valid.
        data.SetMoney(1234.0f);
        PutScrambled("Data/Saves/save2.sav", bytes);
        if (Failed(data.LoadGame("save2.sav"))) {
            EXPECT_EQ(data.Money(), 1234.0f) << "a refused save changes nothing";
        }
        data.GetSaves();
    });
    EXPECT_GT(runs, 50);
}

TEST_F(DataFuzzTest, ScoreTablesLoadWholeOrKeepThePresets)
{
    std::filesystem::create_directories("Data");
    // There is no score file yet, so what gets saved below is the table as a plain load leaves it.
    data.Load();
    ASSERT_TRUE(Succeeded(data.SaveScores()));
    const SPFuzzInput input{Unscrambled("Data/scores.dat"), kBinaryFragments};
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        PutScrambled("Data/scores.dat", bytes);
        data.Load();
        SPScoreEntry entry;
        // Whatever the bytes were, all twelve lines must still answer.
        for (int line = 0; line < 12; ++line)
            EXPECT_TRUE(data.GetScoreLine(line, entry));
        data.IsInTable(1000);
    });
    EXPECT_GT(runs, 50);
}
