// The demo's weapons.dat names every type word, and every line splits into a key, a known type
// word and its items; the car's tracers name data that exists; a short fuzz run of the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TextReader.h"
#include "Support/Fuzz.h"
#include "Support/TempWorkingFolder.h"
#include "Vehicles/ShotClasses.h"
#include "Vehicles/WeaponsSystem.h"

TEST(DemoWeaponsTest, EveryTypeWordHasALineAndEveryLineAKnownTypeWord)
{
    std::ifstream in(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Data/weapons.dat", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    std::set<std::string> words, keys;
    std::string line;
    while (reader.NextLine(line)) {
        const SPWeaponsLine fields = SplitWeaponsLine(line);
        EXPECT_NE(FindShotClass(fields.typeWord), nullptr) << line;
        EXPECT_FALSE(ParameterItems(fields.parameters).empty()) << line;
        words.insert(fields.typeWord);
        keys.insert(fields.key);
    }
    for (const char* word : {"simple", "s_explosion", "s_explosion1", "g_explosion", "rocket", "s_rocket", "trasser",
                             "gauss", "gib", "gib1", "plazma", "s_plazma", "sparks", "blood", "oil", "alien", "mine",
                             "emp", "bonus", "super"})
        EXPECT_EQ(words.count(word), 1u) << word;
    for (const char* key : {"time_bonus", "check_sparks", "super", "player_death"})
        EXPECT_EQ(keys.count(key), 1u) << "the engine spawns " << key;
}

// The car's guns fire these keys: each is a tracer whose texture, effect, impact key and sound
// are there to be found in the built data.
TEST(DemoWeaponsTest, TheCarsTracersNameTexturesEffectsImpactsAndSoundsThatExist)
{
    const std::string bin = KESTRAVA_BIN_DIR;
    std::ifstream in(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Data/weapons.dat", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    std::map<std::string, SPWeaponsLine> lines;
    std::string line;
    while (reader.NextLine(line)) {
        const SPWeaponsLine fields = SplitWeaponsLine(line);
        lines.emplace(fields.key, fields);
    }
    const auto exists = [&](const std::string& path) { return std::filesystem::exists(bin + "/Data/" + path); };
    for (const char* key : {"trasser11", "trasser12", "trasser13"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(lines.count(key), 1u);
        EXPECT_EQ(lines[key].typeWord, "trasser");
        const std::vector<std::string> items = ParameterItems(lines[key].parameters);
        ASSERT_EQ(items.size(), 11u) << "ten items and the sound";
        EXPECT_NE(items[0], "enemy");
        EXPECT_GT(TextToFloat(items[1]), 1.0f) << "speed";
        EXPECT_TRUE(exists("Textures/" + items[4])) << items[4];
        EXPECT_TRUE(exists("Effects/" + items[5])) << items[5];
        EXPECT_EQ(lines.count(items[7]), 1u) << "impact " << items[7];
        EXPECT_TRUE(items[10] == "none" || exists("Sounds/" + items[10])) << items[10];
    }
}

// weapons.dat from any bytes: keys defined twice, missing fields, unknown type words, huge or
// negative numbers and cut lines give a weapons system that starts and spawns nothing it lacks.
TEST(DemoWeaponsTest, WeaponsDatFromAnyBytesReadsCleanly)
{
    std::ifstream in(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Data/weapons.dat", std::ios::binary);
    SPFuzzInput input;
    input.valid.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    input.fragments = {"simple ", "rocket ", "super ", ";", "\"", "-1e38", "99999999999", "\r\n", "gib1 "};
    TempWorkingFolder folder;
    CPLog::SetSink([](int, const std::string&) {});
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Data/weapons.dat", std::string(bytes.begin(), bytes.end()));
        CPPtr<CPWeaponsSystem> weapons = MakeManaged<CPWeaponsSystem>();
        weapons->Start();
        weapons->CreateShot("rocket", {0, 0, 0}, {1, 0, 0}, 1, {}, 0);
        weapons->Update();
        weapons->ClearShots();
        weapons = nullptr;
        CPManagedObject::CollectGarbage();
    });
    CPLog::SetSink({});
    EXPECT_GT(runs, 50);
}
