// The demo data uses everything the engine can play: every shot type word is the type of a weapons.dat line
// that play reaches (from a key the engine fires, an enemy's weapon word or bleed, a mine, a mission's bonus
// or a script, then through the keys those lines name), every enemy weapon word is some kind's attack, every
// weapon kind of the car is on sale and mounted, and every effect file, particle entry, flame system, vertex
// effect and screen is named by something. A thing the demo stops using, or a name that points at nothing,
// fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/DataFields.h"
#include "Core/FileReader.h"
#include "Core/TextReader.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/ShotClasses.h"
#include "Vehicles/ShotHelpers.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {
using Names = std::set<std::string>;

// What the engine's code names by itself.
const char* const kTypeWords[] = {
    "simple", "s_explosion", "s_explosion1", "g_explosion", "rocket", "s_rocket", "trasser", "gauss", "gib",   "gib1",
    "plazma", "s_plazma",    "sparks",       "blood",       "oil",    "alien",    "mine",    "emp",   "bonus", "super"};
// The car's guns, its death, the smart bomb, an exploding enemy's blast and a bursting enemy's gibs.
const char* const kEngineKeys[] = {"trasser11", "trasser12",    "trasser13", "srocket1",    "rocket1", "plazma",
                                   "gauss1",    "player_death", "super",     "rocket_exp2", "gib1",    "gib2"};
// The enemies' weapon words with the key each fires; "explosion" blows the enemy up.
const std::map<std::string, std::string> kEnemyWeapons = {
    {"hmgun", "trasser22"},  {"hmgun2", "trasser222"},   {"rocket", "srocket2"},
    {"rocket2", "srocket3"}, {"plasma", "plazma_shot2"}, {"mgun", "trasser21"},
    {"lgun", "trasser21"},   {"shotgun", "trasser23"},   {"explosion", "rocket_exp2"}};
// Each key stands for the weapon kind that WeaponKindOf gives it. The sale test compares kinds and
// not keys, so a weapon on sale under another key satisfies an entry here when both fire alike.
const char* const kCarWeaponKeys[] = {"lgun", "ssrlauncher", "plasma", "lgun2x",    "hmgun",       "shotgun",
                                      "mgun", "mgun2x",      "gauss",  "rlauncher", "autoshotgun", "firethrower"};
// Keys that the equipment table must hold. The sale test looks each one up by itself, besides
// checking that whatever the table holds is fitted by some configuration.
const char* const kEquipmentKeys[] = {"repair", "bullets", "firerate", "damage", "regeneration", "analyzer", "laser"};
// Effect files that count as named without any data naming them. The list is checked in both
// directions: a file listed here must also exist in Data/Effects.
const char* const kEngineEffects[] = {"_default.fx",  "error.fx",      "bloom.fx",  "bloom2.fx", "holey_shadow.fx",
                                      "interface.fx", "interface2.fx", "land.fx",   "light.fx",  "particle_light.fx",
                                      "shad.fx",      "super.fx",      "trasser.fx"};
// Templates taken as spawned without a data line naming them. They only excuse entries of
// particles.dat and spots.dat; a name here that neither table holds is not reported.
const char* const kEngineParticles[] = {"trace", "pil", "gilze", "firethrower"};
// Unlike the particle names above, a name here must have a record in particlesystems.dat, because
// the systems are compared both ways.
const char* const kEngineSystems[] = {"smoke"};
// The first words of the parts of a "vertexeffect" value; each must occur in at least one
// description.
const char* const kVertexEffects[] = {"anim", "flick", "movingtex", "fade"};

// Where a type word's items name other things, by item number (from 1): weapons.dat keys (a field may list
// several, split at ","), meshes (".rdf" added where the item leaves it off), particle or spot templates,
// particle-system records and effect files.
struct SPItemRoles {
    // The lists may hold several item numbers, and an empty list means that the type word has no
    // item of that role.
    std::vector<int> keys;
    // Items count from 1, so 0 is free to mean that the type word names no mesh; the effect below
    // uses 0 in the same way.
    int mesh = 0;
    bool meshWithoutSuffix = false;
    std::vector<int> templates;
    std::vector<int> systems;
    int effect = 0;
};

// Looked up by a line's type word, not by its key. For "rocket", item 5 names the keys that
// follow, item 1 the mesh with its suffix written out, and item 6 a template. A type word without
// an entry, such as "super", names nothing, so the walk over the keys stops at its lines.
const std::map<std::string, SPItemRoles> kRoles = {
    // type word: {keys, mesh, mesh named without ".rdf", templates, systems, effect}
    {"trasser", {{8}, 0, false, {}, {}, 6}},
    {"gauss", {{8}, 0, false, {}, {}, 6}},
    {"plazma", {{11}, 0, false, {}, {}, 6}},
    {"s_plazma", {{13}, 0, false, {}, {}, 6}},
    {"rocket", {{5}, 1, false, {6}, {}, 0}},
    {"s_rocket", {{5}, 1, false, {6}, {}, 0}},
    {"mine", {{1}, 0, false, {}, {}, 0}},
    {"s_explosion", {{2}, 0, false, {15, 17, 19}, {}, 0}},
    {"s_explosion1", {{2}, 0, false, {15, 17, 19}, {}, 0}},
    {"g_explosion", {{3}, 1, true, {16, 18, 20}, {}, 0}},
    {"bonus", {{2, 3, 4}, 1, true, {}, {}, 0}},
    {"emp", {{}, 1, true, {}, {}, 0}},
    {"simple", {{}, 1, false, {}, {}, 0}},
    {"gib", {{}, 1, false, {}, {3}, 0}},
    {"gib1", {{}, 1, false, {3}, {}, 0}},
    {"sparks", {{}, 0, false, {1}, {}, 0}},
    {"blood", {{}, 0, false, {1}, {}, 0}},
    {"oil", {{}, 0, false, {1}, {}, 0}},
    {"alien", {{}, 0, false, {1}, {}, 0}},
};

// The whole file as text, or an empty text when loading fails. A missing file therefore looks like
// an empty one to the callers, and shows up only through the names that are then not found.
std::string GameText(const std::string& path)
{
    CPFileReader reader(path, false);
    if (Failed(reader.Load()))
        return {};
    // The size is passed on, so the copy does not depend on a terminating zero in the reader's
    // data.
    return std::string(reader.Data(), static_cast<std::size_t>(reader.Size()));
}

// The lines that CPTextReader hands out, in file order. Positions in this list matter to one
// caller: the flame systems are numbered by them.
std::vector<std::string> FileLines(const std::string& path)
{
    // Held in a local so that the pointer given to the reader stays valid through the loop.
    const std::string text = GameText(path);
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> lines;
    for (std::string line; reader.NextLine(line);)
        lines.push_back(line);
    return lines;
}

// Splits at white space; runs of blanks and blanks at either end give no empty words, so an index
// counts real columns only.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<std::string> Split(const std::string& text, const char* separator)
{
    return SPDataFields(text, separator).Fields();
}

std::string FileName(const std::filesystem::path& path) { return path.filename().string(); }

// The files directly in the folder, subfolders not entered. The extension includes its dot and is
// compared exactly. A folder that does not exist makes the iterator throw, which fails the test.
std::vector<std::filesystem::path> FilesOf(const std::string& folder, const std::string& extension)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the joined texts and the order of the reported
    // failures the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Every word of the identifier characters in the text: the names a mission or a script gives.
Names Identifiers(const std::string& text)
{
    Names names;
    std::string word;
    // The added blank ends the last word, which would otherwise never be inserted when the text
    // stops inside it.
    for (const char c : text + ' ') {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // above 127 may have.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else if (!word.empty()) {
            names.insert(word);
            word.clear();
        }
    }
    return names;
}

// The texts between quotes in a script, its comments left out.
Names Quoted(const std::string& text)
{
    Names texts;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A comment is skipped up to its line break, so an apostrophe in it opens no text. A "--"
        // between quotes is not seen here, as the branch below jumps over the whole quoted text.
        if (text.compare(at, 2, "--") == 0) {
            at = text.find('\n', at);
            if (at == std::string::npos)
                break;
        } else if (text[at] == '\'' || text[at] == '"') {
            // Only the same quote character closes the text, so the other kind may stand inside
            // it. Without a closing one the scan ends with what it has found.
            const std::size_t close = text.find(text[at], at + 1);
            if (close == std::string::npos)
                break;
            texts.insert(text.substr(at + 1, close - at - 1));
            // Moves on to the closing quote, which the loop then steps past; otherwise it would be
            // taken as the opening of the next text.
            at = close;
        }
    }
    return texts;
}

// Joins the files with a line break after each, so that the last word of one does not run into the
// first of the next and a comment on a last line ends there.
std::string FolderText(const std::string& folder, const std::string& extension)
{
    std::string text;
    for (const std::filesystem::path& file : FilesOf(folder, extension))
        text += GameText(file.string()) + "\n";
    return text;
}

// The names the missions and the scripts give.
Names Named()
{
    // Missions are read as bare words, while scripts count only what stands between quotes. The
    // result holds many words that are no weapon keys; Reach keeps just those that have a line in
    // weapons.dat.
    Names named = Identifiers(FolderText("Data/Levels", ".mis"));
    named.merge(Quoted(FolderText("Data/Scripts", ".lua")));
    return named;
}

// "name = value" lines of every description, by name; an animated description ("model = anim") takes no
// entries, so its particle-system lines name nothing.
std::multimap<std::string, std::string> DescriptionValues()
{
    // A multimap, because a name such as "psystem" may occur several times in one description and
    // again in others.
    std::multimap<std::string, std::string> values;
    for (const std::filesystem::path& file : FilesOf("Data/Meshes", ".rdf")) {
        // Gathered file by file, so that dropping the particle systems below touches this
        // description alone.
        std::multimap<std::string, std::string> own;
        for (const std::string& line : FileLines(file.string())) {
            if (line.find('=') == std::string::npos)
                continue;
            const SPDataFields sides(line, "=");
            own.emplace(sides.Text(0), sides.Text(1));
        }
        // The presence of a "model" line decides, whatever its value. Only the "psystem" entries
        // go; the file's effect, flame type and vertex effects still count as named.
        if (own.count("model"))
            own.erase("psystem");
        // Moves every entry over, since a multimap accepts equal names.
        values.merge(own);
    }
    return values;
}

// The distinct values given under one name, or an empty set when no description has it.
Names ValuesOf(const std::multimap<std::string, std::string>& values, const std::string& name)
{
    Names found;
    for (auto [at, end] = values.equal_range(name); at != end; ++at)
        found.insert(at->second);
    return found;
}

// The lines of weapons.dat by key, and the keys that play reaches. A key enters "reached" only
// after its line was found, so the lookups with at() for reached keys cannot throw.
struct SPWeaponsTable {
    std::map<std::string, SPWeaponsLine> lines;
    Names reached;
};

// One line of ai.dat, cut down to the columns the tests compare with other files.
struct SPKind {
    std::string name, attack, description, bleed;
    bool bursts = false;
};

std::vector<SPKind> Kinds()
{
    std::vector<SPKind> kinds;
    for (const std::string& line : FileLines("Data/ai.dat")) {
        const std::vector<std::string> words = Words(line);
        // Column 16, counted from 0, is the last one read, so a line needs 17 words; shorter ones
        // are passed over. That column is both the bleed key and the sign of bursting: a kind
        // bursts when it is "blood1".
        if (words.size() >= 17)
            kinds.push_back({words[0], words[9], words[15], words[16], words[16] == "blood1"});
    }
    return kinds;
}

// Gives each test a working folder of its own with the demo data, the loaded tables and the set of
// reached weapon lines. The tests then only compare names, mostly both ways: what is named must
// exist, and what exists must be named.
class DemoCoverageTest : public ::testing::Test {
protected:
    // The order matters: the data must be linked before anything reads a "Data/..." path, and
    // Reach needs the weapon lines, the kinds and the loaded mines.
    void SetUp() override
    {
        GameProcess::LinkDemoDataBut("");
        m_data.Load();
        for (const std::string& line : FileLines("Data/weapons.dat")) {
            const SPWeaponsLine fields = SplitWeaponsLine(line);
            // With two lines of the same key, emplace keeps the first and ignores the later one.
            m_weapons.lines.emplace(fields.key, fields);
        }
        m_kinds = Kinds();
        Reach();
    }

    // The keys play starts from, then every key a reached line names, until nothing new is found.
    void Reach()
    {
        // A worklist search. The roots are the engine's keys, the keys behind the enemies'
        // attacks, their bleeds, the mines and whatever weapon key a mission or script mentions.
        Names roots(std::begin(kEngineKeys), std::end(kEngineKeys));
        for (const SPKind& kind : m_kinds) {
            // An attack word without an entry in the map adds no root, but the kind's bleed is
            // still added.
            if (const auto weapon = kEnemyWeapons.find(kind.attack); weapon != kEnemyWeapons.end())
                roots.insert(weapon->second);
            roots.insert(kind.bleed);
        }
        for (const auto& [key, info] : m_data.Mines().Ordered())
            roots.insert(key);
        const Names named = Named();
        for (const auto& [key, line] : m_weapons.lines)
            if (named.count(key))
                roots.insert(key);
        std::vector<std::string> open(roots.begin(), roots.end());
        while (!open.empty()) {
            const std::string key = open.back();
            open.pop_back();
            const auto line = m_weapons.lines.find(key);
            // Insertion fails for a key already reached, which ends the search when lines name
            // each other in a circle. A key without a line is dropped quietly here; the tests
            // report it where another line, an enemy's weapon word or a kind's bleed names it.
            if (line == m_weapons.lines.end() || !m_weapons.reached.insert(key).second)
                continue;
            for (const std::string& next : ItemsOfRole(line->second, &SPItemRoles::keys))
                open.push_back(next);
        }
    }

    // The role is a pointer to one of the lists in SPItemRoles, so the same walk serves keys,
    // templates and systems. For a "bonus" line and the keys role it reads items 2, 3 and 4; an
    // item "a,b" gives two names, and an empty one gives none.
    static std::vector<std::string> ItemsOfRole(const SPWeaponsLine& line, std::vector<int> SPItemRoles::*role)
    {
        std::vector<std::string> names;
        const auto roles = kRoles.find(line.typeWord);
        if (roles == kRoles.end())
            return names;
        const std::vector<std::string> items = ParameterItems(line.parameters);
        for (const int number : roles->second.*role)
            for (const std::string& name : Split(ShotItem(items, static_cast<std::size_t>(number)), ","))
                if (!name.empty())
                    names.push_back(name);
        return names;
    }

    // The item as written, not split at commas: a mesh item may list several names, so the caller
    // splits it, while an effect item is used whole.
    static std::string Item(const SPWeaponsLine& line, int number)
    {
        const std::vector<std::string> items = ParameterItems(line.parameters);
        return ShotItem(items, static_cast<std::size_t>(number));
    }

    // The names a reached line gives in its items of one role.
    Names ReachedItems(std::vector<int> SPItemRoles::*role) const
    {
        Names names;
        for (const std::string& key : m_weapons.reached)
            for (const std::string& name : ItemsOfRole(m_weapons.lines.at(key), role))
                names.insert(name);
        return names;
    }

    // Declared first, so the folder is made before the other members and outlives them when the
    // fixture is destroyed.
    TempWorkingFolder m_folder;
    CPGameData m_data;
    SPWeaponsTable m_weapons;
    std::vector<SPKind> m_kinds;
};

// The set of record names in a table whose lines begin with one. A line without any word would
// make at() throw and fail the test.
Names FirstWords(const std::string& path)
{
    Names names;
    for (const std::string& line : FileLines(path))
        names.insert(Words(line).at(0));
    return names;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }
}  // namespace

TEST_F(DemoCoverageTest, EveryTypeWordIsPlayedAndEveryLineIsReachedAndNamesItsMeshes)
{
    // Type words of reached lines only; a line that exists but is never reached does not make its
    // word count as played.
    Names playedWords;
    for (const std::string& key : m_weapons.reached)
        playedWords.insert(m_weapons.lines.at(key).typeWord);
    for (const char* word : kTypeWords) {
        EXPECT_NE(FindShotClass(word), nullptr) << word << " is no type word of the engine";
        EXPECT_EQ(playedWords.count(word), 1u) << "no line that play reaches is a " << word;
    }
    // Goes through every line, reached or not, so a wrong name is reported even on a line that
    // nothing fires.
    for (const auto& [key, line] : m_weapons.lines) {
        EXPECT_EQ(m_weapons.reached.count(key), 1u) << "nothing reaches " << key;
        for (const std::string& next : ItemsOfRole(line, &SPItemRoles::keys))
            EXPECT_EQ(m_weapons.lines.count(next), 1u) << key << " names the missing key " << next;
        const auto roles = kRoles.find(line.typeWord);
        // A mesh item may list several names. For "g_explosion", which leaves the suffix off, a
        // listed "x" is looked for as "Data/Meshes/x.rdf"; for "rocket" the name is used as it
        // stands.
        if (roles != kRoles.end() && roles->second.mesh > 0) {
            for (const std::string& mesh : Split(Item(line, roles->second.mesh), ",")) {
                EXPECT_TRUE(Exists("Data/Meshes/" + mesh + (roles->second.meshWithoutSuffix ? ".rdf" : "")))
                    << key << " names the mesh " << mesh;
            }
        }
        if (line.typeWord == "mine") {
            EXPECT_TRUE(Exists("Data/Meshes/" + key + ".rdf")) << "a mine is drawn by its key's description";
        }
    }
}

TEST_F(DemoCoverageTest, EveryEnemyWeaponWordIsAKindsAttackAndEveryKindIsWhole)
{
    Names attacks, kindNames;
    for (const SPKind& kind : m_kinds) {
        SCOPED_TRACE(kind.name);
        attacks.insert(kind.attack);
        kindNames.insert(kind.name);
        EXPECT_TRUE(Exists("Data/Meshes/" + kind.name + ".rdf")) << "its model";
        EXPECT_TRUE(Exists("Data/Ai/" + kind.description)) << "its description";
        EXPECT_EQ(m_weapons.lines.count(kind.bleed), 1u) << "its bleed " << kind.bleed;
    }
    // The map is checked from both ends: some kind must attack with the word, and the key it fires
    // must have a line.
    for (const auto& [word, key] : kEnemyWeapons) {
        EXPECT_EQ(attacks.count(word), 1u) << "no kind attacks with " << word;
        EXPECT_EQ(m_weapons.lines.count(key), 1u) << word << " fires the missing " << key;
    }
    EXPECT_TRUE(std::any_of(m_kinds.begin(), m_kinds.end(), [](const SPKind& kind) { return kind.bursts; }))
        << "no kind bursts into gibs";
    const Names types = FirstWords("Data/enemies.dat");
    for (const std::string& kind : kindNames)
        EXPECT_EQ(types.count(kind), 1u) << kind << " has no record in enemies.dat";
    // A mission's kinds: the words before a "," share in its lines.
    for (const std::filesystem::path& mission : FilesOf("Data/Levels", ".mis"))
        for (const std::string& line : FileLines(mission.string()))
            for (const std::string& word : Words(line))
                for (const std::string& entry : Split(word, ";")) {
                    // A word such as "a,3;b,2" is split into "a,3" and "b,2", and the names "a"
                    // and "b" are checked. An entry without a comma is not taken for a kind, and a
                    // name that is a weapon key is let through.
                    const std::string name = SPDataFields(entry, ",").Text(0);
                    if (entry.find(',') != std::string::npos && !m_weapons.lines.count(name)) {
                        EXPECT_EQ(kindNames.count(name), 1u) << FileName(mission) << " sends the unknown kind " << name;
                    }
                }
}

TEST_F(DemoCoverageTest, EveryWeaponKindOfTheCarIsOnSaleAndMountedAndEveryItemIsFitted)
{
    // The loops below count every entry of the weapons table as on sale, which rests on the
    // scripts asking for the weapon names; hence an assertion that stops the test first.
    ASSERT_NE(FolderText("Data/Scripts", ".lua").find("GetWeaponNames("), std::string::npos)
        << "the shop offers the weapons";
    std::set<int> kindsOnSale;
    const std::string jeep = GameText("Data/Meshes/jeep.rdf");
    for (const auto& [key, info] : m_data.Weapons().Ordered()) {
        SCOPED_TRACE(key);
        EXPECT_NE(WeaponKindOf(key), CPPlayerCar::kNoFire) << "the car cannot fire it";
        // Several keys may share a kind, so the set can be smaller than the table.
        kindsOnSale.insert(WeaponKindOf(key));
        EXPECT_NE(jeep.find("[" + key + "]"), std::string::npos) << "the jeep mounts no " << key;
        // For "mgun" this looks for "flare_mgun,", "flare_mgun_01," and so on. The comma closes
        // the name; without it "flare_mgun" would also be found inside "flare_mgun2x" or
        // "flare_mgun_01". The spaces around "=" must match the description exactly.
        for (const char* suffix : {"", "_01", "_02", "_03"})
            EXPECT_NE(jeep.find("sprite = flare_" + key + suffix + ","), std::string::npos) << "flare" << suffix;
    }
    for (const char* key : kCarWeaponKeys)
        EXPECT_EQ(kindsOnSale.count(WeaponKindOf(key)), 1u) << "no weapon on sale fires like " << key;

    Names fitted;
    // A copy of the presets, so adding the active configuration leaves the loaded data unchanged.
    std::vector<SPCarConfig> configs = m_data.ShopPresets();
    configs.push_back(m_data.ActiveConfig());
    for (const SPCarConfig& config : configs)
        for (const std::string* key :
             {&config.weapon1, &config.weapon2, &config.weapon3, &config.equipment1, &config.equipment2, &config.bumper,
              &config.engine, &config.armor, &config.superWeapon, &config.mine})
            fitted.insert(*key);
    // A generic lambda, as the tables hold different entry types; it needs only Ordered() with the
    // key first in each pair. Weapons are left out here, since being on sale is what counts for
    // them.
    const auto expectFitted = [&](const auto& table, const char* what) {
        for (const auto& [key, info] : table.Ordered())
            EXPECT_EQ(fitted.count(key), 1u) << "no preset nor the new car fits the " << what << " " << key;
    };
    expectFitted(m_data.Mines(), "mine");
    expectFitted(m_data.SuperWeapons(), "super weapon");
    expectFitted(m_data.Bumpers(), "bumper");
    expectFitted(m_data.Equipment(), "equipment");
    expectFitted(m_data.Armor(), "armour");
    expectFitted(m_data.Engines(), "engine");
    for (const char* key : kEquipmentKeys)
        EXPECT_NE(m_data.Equipment().Find(key), nullptr) << "the equipment " << key << " is not in the table";
}

TEST_F(DemoCoverageTest, EveryEffectParticleEntryFlameSystemVertexEffectAndScreenIsNamed)
{
    const std::multimap<std::string, std::string> rdf = DescriptionValues();
    // Filled in stages: descriptions, the engine's own list, reached weapon lines and, further
    // down, the particle and spot tables. The comparison with the folder must come after all of
    // them.
    Names effects = ValuesOf(rdf, "effectfile");
    effects.insert(std::begin(kEngineEffects), std::end(kEngineEffects));
    for (const std::string& key : m_weapons.reached)
        if (const auto roles = kRoles.find(m_weapons.lines.at(key).typeWord);
            roles != kRoles.end() && roles->second.effect > 0)
            effects.insert(Item(m_weapons.lines.at(key), roles->second.effect));

    // Particle templates and spots: by the systems' emitters, the reached lines and the car.
    Names templates = ReachedItems(&SPItemRoles::templates);
    templates.insert(std::begin(kEngineParticles), std::end(kEngineParticles));
    Names systemRecords = FirstWords("Data/particlesystems.dat");
    // The second word of a particle system's line is the template it emits. This counts for every
    // record, because the check further down demands that each record is run by something.
    for (const std::string& line : FileLines("Data/particlesystems.dat"))
        templates.insert(Words(line).at(1));
    for (const char* table : {"Data/particles.dat", "Data/spots.dat"})
        for (const std::string& line : FileLines(table)) {
            const std::vector<std::string> words = Words(line);
            EXPECT_EQ(templates.count(words.at(0)), 1u) << table << ": nothing spawns " << words[0];
            // The third word of a particle or spot line is its effect file, so these tables also
            // add to the effects compared with the folder.
            effects.insert(words.at(2));
        }

    // Particle-system records: by the descriptions' systems, the flame systems, the gibs' trails and the
    // enemies' smoke; each flame system by some description's flame type.
    Names systems = ReachedItems(&SPItemRoles::systems);
    systems.insert(std::begin(kEngineSystems), std::end(kEngineSystems));
    for (const std::string& value : ValuesOf(rdf, "psystem")) {
        const SPDataFields fields(value, ",");
        // System names start at the seventh field: "a,b,c,d,e,f,s1,s2" gives s1 and s2. A value
        // with fewer fields names no system.
        for (std::size_t field = 6; field < fields.Count(); ++field)
            systems.insert(fields.Text(field));
    }
    const std::vector<std::string> flames = FileLines("Data/flames.dat");
    // Only the part before the first ";" lists records; for "s1,s2;5" these are s1 and s2.
    for (const std::string& line : flames)
        for (const std::string& record : Split(SPDataFields(line, ";").Text(0), ","))
            systems.insert(record);
    // First the records that nobody runs, then the systems that are named but have no record.
    for (const std::string& record : systemRecords)
        EXPECT_EQ(systems.count(record), 1u) << "no one runs the particle system " << record;
    for (const std::string& record : systems)
        EXPECT_EQ(systemRecords.count(record), 1u) << "the particle system " << record << " is missing";
    const Names flameTypes = ValuesOf(rdf, "flametype");
    // A flame system has no name of its own; its number is its position in the file, from 0. Three
    // lines need the flame types "0", "1" and "2", compared as text, so adding a line in the
    // middle renumbers those after it.
    for (std::size_t type = 0; type < flames.size(); ++type)
        EXPECT_EQ(flameTypes.count(std::to_string(type)), 1u) << "nothing burns with flame system " << type;

    Names vertexEffects;
    // A value may hold several effects: in "anim 1;fade" the words "anim" and "fade" count, and
    // what follows an effect's first word is ignored.
    for (const std::string& value : ValuesOf(rdf, "vertexeffect"))
        for (const std::string& effect : Split(value, ";"))
            vertexEffects.insert(Words(effect).at(0));
    for (const char* effect : kVertexEffects)
        EXPECT_EQ(vertexEffects.count(effect), 1u) << "no description animates its vertices with " << effect;

    for (const std::filesystem::path& file : FilesOf("Data/Effects", ".fx"))
        EXPECT_EQ(effects.count(FileName(file)), 1u) << "nothing draws with " << FileName(file);
    for (const std::string& effect : effects)
        EXPECT_TRUE(Exists("Data/Effects/" + effect)) << "the effect " << effect << " is missing";

    // A screen "<name>1024.int" is opened by the scripts by its name.
    const Names scriptNames = Quoted(FolderText("Data/Scripts", ".lua"));
    for (const std::filesystem::path& screen : FilesOf("Data/Interface", ".int")) {
        // Cuts the eight characters of "1024.int" off the end, so "menu1024.int" becomes "menu". A
        // script must have exactly that text between quotes; a longer text containing it does not
        // count.
        const std::string name = FileName(screen).substr(0, FileName(screen).size() - std::string("1024.int").size());
        EXPECT_EQ(scriptNames.count(name), 1u) << "no script opens the screen " << FileName(screen);
    }
}
