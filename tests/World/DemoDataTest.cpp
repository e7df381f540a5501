// The demo data set must load and be consistent: every key a preset or the player file names
// is an item of its table, every item's name and description and every text the menu names are
// in the string table, and the demo's own texts are all in one language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "World/GameData.h"

namespace {
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

template <class Table>
void ExpectKnown(const Table& table, const std::string& key, const char* slot)
{
    if (!key.empty()) {
        EXPECT_NE(table.Find(key), nullptr) << slot << " " << key;
    }
}

void ExpectConfigKnown(const CPGameData& data, const SPCarConfig& config)
{
    for (const std::string* weapon : {&config.weapon1, &config.weapon2, &config.weapon3})
        ExpectKnown(data.Weapons(), *weapon, "weapon");
    for (const std::string* equipment : {&config.equipment1, &config.equipment2})
        ExpectKnown(data.Equipment(), *equipment, "equipment");
    ExpectKnown(data.Bumpers(), config.bumper, "bumper");
    ExpectKnown(data.Engines(), config.engine, "engine");
    ExpectKnown(data.Armor(), config.armor, "armor");
    ExpectKnown(data.SuperWeapons(), config.superWeapon, "super weapon");
    ExpectKnown(data.Mines(), config.mine, "mine");
}

template <class Table>
void ExpectNamed(CPGameData& data, const Table& table)
{
    ASSERT_FALSE(table.Ordered().empty());
    for (const auto& [key, info] : table.Ordered()) {
        EXPECT_NE(data.GetString(info.nameKey), "") << key;
        EXPECT_NE(data.GetString(info.descriptionKey), "") << key;
    }
}
}  // namespace

TEST(DemoDataTest, TablesLoadAndEveryKeyIsKnown)
{
    const char* bin = std::getenv("KESTRAVA_BIN");
    ASSERT_NE(bin, nullptr);
    InFolder inBin(bin);
    CPGameData data;
    data.Load();

    ExpectNamed(data, data.Weapons());
    ExpectNamed(data, data.Mines());
    ExpectNamed(data, data.SuperWeapons());
    ExpectNamed(data, data.Bumpers());
    ExpectNamed(data, data.Equipment());
    ExpectNamed(data, data.Armor());
    ExpectNamed(data, data.Engines());
    for (const char* key : {"autosave", "noname", "undefined", "space", "enter", "high_scores", "car_destroyed",
                            "time_out", "new_game"})
        EXPECT_NE(data.GetString(key), "") << key;

    EXPECT_FALSE(data.ActiveConfig().weapon1.empty());
    ExpectConfigKnown(data, data.ActiveConfig());
    ASSERT_GE(data.ShopPresets().size(), 3u);
    EXPECT_EQ(data.ShopPresets().size() % 3, 0u);
    for (const SPCarConfig& preset : data.ShopPresets())
        ExpectConfigKnown(data, preset);
    EXPECT_FLOAT_EQ(data.EnemyLifeCoefficient(), 1.0f);
    EXPECT_TRUE(std::filesystem::is_directory("Data/Saves"));
}

// The demo speaks English: its screens, its string table and its scripts hold nothing beyond ASCII
// (the Cyrillic titles of the save slots are the engine's own).
TEST(DemoDataTest, TheDemosOwnTextsAreInOneLanguage)
{
    const char* bin = std::getenv("KESTRAVA_BIN");
    ASSERT_NE(bin, nullptr);
    const std::filesystem::path data = std::filesystem::path(bin) / "Data";
    std::vector<std::filesystem::path> files = {data / "strings.txt"};
    for (const char* folder : {"Interface", "Scripts"})
        for (const auto& entry : std::filesystem::directory_iterator(data / folder))
            files.push_back(entry.path());
    ASSERT_GT(files.size(), 10u);
    for (const std::filesystem::path& file : files) {
        std::ifstream lines(file, std::ios::binary);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            for (const char c : line)
                if (static_cast<unsigned char>(c) >= 0x80) {
                    ADD_FAILURE() << file.filename().string() << " line " << number << ": " << line;
                    break;
                }
        }
    }
}
