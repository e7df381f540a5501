// The demo's weapons.dat names every type word, and every line splits into a key, a known type
// word and its items.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Core/TextReader.h"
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
