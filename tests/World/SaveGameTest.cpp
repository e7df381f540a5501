/*
 * Checks how a game is saved to and loaded from numbered slot files, starting with the plain
 * functions that build the title, convert the money and accept slot names. The fixture fills a
 * game state whose active and shop configurations differ, and the tests then save and load it
 * through the game data object. Files are also read or written field by field with the file
 * classes, which pins the layout independently of the saving code. For operations that must fail,
 * a snapshot of the state or the old file text is taken first and compared afterwards.
 */
#include <cmath>
#include <filesystem>
#include <limits>

#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "Support/FileSizeLimit.h"
#include "World/GameDataFixture.h"

namespace {
class SaveGameTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        // Saving does not create this folder; without it SaveGame fails.
        std::filesystem::create_directories("Data/Saves");
        PutData("strings.txt", "autosave ~ Autosave\n");
        data.Load();
        data.SetMissionNumber(3);
        data.SetCurrentScore(4321);
        SPCarConfig config;
        config.weapon1 = "mgun";
        config.weapon3 = "rl";
        config.equipment2 = "laser";
        config.bumper = "bamper1";
        config.engine = "engine1";
        config.armor = "armor1";
        config.superWeapon = "smart";
        config.superWeaponCount = 2;
        config.mine = "mine";
        // SetCarConfig changes the shop configuration only, and the commit makes it the active
        // one. Emptying the shop configuration afterwards leaves the two different, so a test can
        // tell which of them a save holds.
        data.SetCarConfig(config);
        data.CommitCarConfig();
        saved = config;
        data.SetCarConfig(SPCarConfig());
    }

    // Writes a save file by hand, field by field, the way the game lays it out.
    static void WriteRawSave(const std::string& name, std::int32_t difficult)
    {
        CPFileWriter writer("DATA\\Saves\\" + name, true);
        writer.WriteString("title");
        writer.WriteInt(250);
        writer.WriteInt(5);
        // The nine texts are weapons one to three, equipment one and two, bumper, engine, armor
        // and super weapon. An empty text must still be written, or the later fields would move
        // up.
        for (const char* text : {"w1", "", "w3", "e1", "e2", "b", "d", "a", "s"})
            writer.WriteString(text);
        writer.WriteInt(1);
        writer.WriteString("m");
        writer.WriteInt(77);
        writer.WriteInt(difficult);
        ASSERT_TRUE(Succeeded(writer.Save()));
    }

    SPCarConfig saved;
};

// A snapshot of what a load can change, plus the shop configuration, which a load must leave
// alone. The defaulted comparison is member by member, so the money has to match exactly.
struct GameState {
    float money;
    std::int32_t mission;
    SPCarConfig active;
    SPCarConfig shop;
    std::int32_t score;
    bool difficult;
    bool operator==(const GameState&) const = default;
};

GameState StateOf(const CPGameData& data)
{
    return {data.Money(),       data.MissionNumber(), data.ActiveConfig(), data.ShopConfig(),
            data.CurrentScore(), data.Difficult()};
}
}  // namespace

TEST(SaveTitleTest, MissionTitleIsTheCodePage1251WordWithMissionAndLocalTime)
{
    std::tm time{};
    // In std::tm the month counts from 0 and the year from 1900, so 1 and 107 give 02/2007.
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_mday = 7;
    time.tm_mon = 1;
    time.tm_year = 107;
    EXPECT_EQ(MissionSaveTitle(3, time), "\xCC\xC8\xD1\xD1\xC8\xDF 03 - 14:05, 07/02/2007");
    // Ten characters are the six-byte word, a space, two digits and a space; the mission number is
    // padded to two digits, so 3 appears as 03.
    EXPECT_EQ(MissionSaveTitle(12, time).substr(0, 10), "\xCC\xC8\xD1\xD1\xC8\xDF 12 ");
}

TEST(SaveTitleTest, MoneyIsTruncatedAndHeldToThirtyTwoBits)
{
    // The fraction is cut towards zero, so -99.99 gives -99 and not -100. Converting a NaN or an
    // out-of-range float straight to an integer is undefined in C++, so those values need an
    // answer of their own: the nearest limit, or 0 for NaN.
    struct Case {
        float money;
        std::int32_t saved;
    } cases[] = {
        {1234.9f, 1234},
        {-99.99f, -99},
        {0.0f, 0},
        {3e9f, std::numeric_limits<std::int32_t>::max()},
        {-3e9f, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::min()},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyForSave(c.money), c.saved) << c.money;
}

TEST(SaveTitleTest, OnlyTheThirteenSlotNamesAreAccepted)
{
    // The match is exact: a leading zero, capitals, a trailing space or a path around a valid name
    // is refused.
    for (int slot = 1; slot <= 13; ++slot)
        EXPECT_TRUE(IsSaveSlotName("save" + std::to_string(slot) + ".sav")) << slot;
    for (const char* name : {"", "save0.sav", "save14.sav", "save01.sav", "SAVE1.SAV", "save1.sav ", "save1",
                             "../save1.sav", "..\\..\\config.cfg", "x\\save1.sav", "save1.sav\\..\\scores.dat",
                             "/tmp/save1.sav", "save-1.sav"})
        EXPECT_FALSE(IsSaveSlotName(name)) << name;
}

TEST_F(SaveGameTest, SavedFileHoldsTheFieldsInOrderScrambled)
{
    data.SetMoney(1234.9f);
    data.SetDifficultFlag(true);
    ASSERT_TRUE(Succeeded(data.SaveGame("save2.sav")));

    // The same file is read twice, once as stored and once unscrambled; differing contents prove
    // that the scrambling took place.
    CPFileReader plain("DATA\\Saves\\save2.sav", false);
    ASSERT_TRUE(Succeeded(plain.Load()));
    CPFileReader reader("DATA\\Saves\\save2.sav", true);
    ASSERT_TRUE(Succeeded(reader.Load()));
    EXPECT_NE(std::string(plain.Data(), plain.Size()), std::string(reader.Data(), reader.Size()));

    const std::string title = reader.ReadString();
    // The comparison stops after twelve characters, just before the time of day, which depends on
    // when the test runs.
    EXPECT_EQ(title.substr(0, 12), "\xCC\xC8\xD1\xD1\xC8\xDF 03 - ");
    EXPECT_EQ(reader.ReadInt(), 1234);
    EXPECT_EQ(reader.ReadInt(), 3);
    // These are the texts of the committed configuration, although the shop configuration is empty
    // at this point. Unused slots appear as empty texts in their places.
    for (const char* text : {"mgun", "", "rl", "", "laser", "bamper1", "engine1", "armor1", "smart"})
        EXPECT_EQ(reader.ReadString(), text);
    EXPECT_EQ(reader.ReadInt(), 2);
    EXPECT_EQ(reader.ReadString(), "mine");
    EXPECT_EQ(reader.ReadInt(), 4321);
    EXPECT_EQ(reader.ReadInt(), 1);
    // Nothing left over and no read beyond the end together fix the exact length of the file.
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_FALSE(reader.ReadPastEnd());
}

TEST_F(SaveGameTest, AutosaveSlotTakesItsTitleFromTheStringTable)
{
    ASSERT_TRUE(Succeeded(data.SaveGame("save13.sav")));
    ASSERT_TRUE(Succeeded(data.SaveGame("save1.sav")));
    const auto titles = data.GetSaves();
    // The list is indexed from 0, so slot 13 is entry 12. It takes its title from the autosave
    // key, while slot 1 gets the mission title.
    EXPECT_EQ(titles[12], "Autosave");
    EXPECT_EQ(titles[0].substr(0, 6), "\xCC\xC8\xD1\xD1\xC8\xDF");
    for (int slot = 2; slot <= 12; ++slot)
        EXPECT_EQ(titles[slot - 1], "") << slot;
}

TEST_F(SaveGameTest, GetSavesWithoutFilesGivesThirteenEmptyTitles)
{
    for (const std::string& title : data.GetSaves())
        EXPECT_EQ(title, "");
}

TEST_F(SaveGameTest, LoadingRestoresTheSavedStateButNotTheShopConfiguration)
{
    // With the difficult flag off these values are used, so the enemy life coefficient is 2 before
    // the load. The save restores the flag as on, and the coefficients then go back to 1.
    PutData("coeff.dat", "2\n3\n4\n5\n");
    data.SetMoney(1234.9f);
    data.SetDifficultFlag(true);
    ASSERT_TRUE(Succeeded(data.SaveGame("save4.sav")));

    SPCarConfig shop;
    shop.weapon1 = "shop only";
    // Each saved value is now given a different one, so a match after the load can only come from
    // the file.
    data.SetCarConfig(shop);
    data.SetMoney(1.0f);
    data.SetMissionNumber(9);
    data.SetCurrentScore(0);
    data.SetDifficultFlag(false);
    data.LoadCoefficients();
    EXPECT_FLOAT_EQ(data.EnemyLifeCoefficient(), 2.0f);

    ASSERT_TRUE(Succeeded(data.LoadGame("save4.sav")));
    // The fraction of 1234.9 was lost when the money was saved as an integer.
    EXPECT_FLOAT_EQ(data.Money(), 1234.0f);
    EXPECT_EQ(data.MissionNumber(), 3);
    EXPECT_EQ(data.ActiveConfig(), saved);
    EXPECT_EQ(data.ShopConfig(), shop);
    EXPECT_EQ(data.CurrentScore(), 4321);
    EXPECT_TRUE(data.Difficult());
    // The coefficients follow the restored flag.
    EXPECT_FLOAT_EQ(data.EnemyLifeCoefficient(), 1.0f);
    EXPECT_FLOAT_EQ(data.LevelTimeCoefficient(), 1.0f);
}

TEST_F(SaveGameTest, OnlyADifficultFieldOfOneSetsTheFlagAndEmptyTextsAreEmptySlots)
{
    struct Case {
        std::int32_t stored;
        bool difficult;
    } cases[] = {{1, true}, {2, false}, {0, false}, {-1, false}};
    for (const Case& c : cases) {
        WriteRawSave("save5.sav", c.stored);
        // The flag starts as the opposite of the expected value, so a load that left it alone
        // would fail the test.
        data.SetDifficultFlag(!c.difficult);
        ASSERT_TRUE(Succeeded(data.LoadGame("save5.sav")));
        EXPECT_EQ(data.Difficult(), c.difficult) << c.stored;
    }
    EXPECT_EQ(data.ActiveConfig().weapon1, "w1");
    EXPECT_EQ(data.ActiveConfig().weapon2, "");
    EXPECT_EQ(data.ActiveConfig().mine, "m");
    EXPECT_EQ(data.MissionNumber(), 5);
    EXPECT_EQ(data.CurrentScore(), 77);
    EXPECT_FLOAT_EQ(data.Money(), 250.0f);
}

TEST_F(SaveGameTest, ATruncatedOrOverlongSaveChangesNothing)
{
    WriteRawSave("save6.sav", 1);
    // Read without unscrambling, so that the cuts below are made in the bytes as they are stored.
    CPFileReader whole("DATA\\Saves\\save6.sav", false);
    ASSERT_TRUE(Succeeded(whole.Load()));
    const std::string bytes(whole.Data(), whole.Size());
    const GameState before = StateOf(data);

    // Tries every shorter length from 0 to one byte less than the whole. A load may therefore not
    // change the state until the complete file has proved readable.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        TempWorkingFolder::PutFile("Data/Saves/save6.sav", bytes.substr(0, length));
        EXPECT_TRUE(Failed(data.LoadGame("save6.sav"))) << length;
        EXPECT_TRUE(StateOf(data) == before) << length;
    }
    // One surplus byte is refused as well, so the data must end exactly after the last field.
    TempWorkingFolder::PutFile("Data/Saves/save6.sav", bytes + "x");
    EXPECT_TRUE(Failed(data.LoadGame("save6.sav")));
    EXPECT_TRUE(StateOf(data) == before);

    // A length field that runs beyond the data is corrupt, not a long text.
    CPFileWriter corrupt("DATA\\Saves\\save7.sav", true);
    // The first integer stands where the title's length is expected and claims 1073741824 bytes,
    // with just one more integer behind it.
    corrupt.WriteInt(1 << 30);
    corrupt.WriteInt(0);
    ASSERT_TRUE(Succeeded(corrupt.Save()));
    EXPECT_TRUE(Failed(data.LoadGame("save7.sav")));
    EXPECT_TRUE(StateOf(data) == before);
    EXPECT_TRUE(Failed(data.LoadGame("save8.sav")));  // missing
    EXPECT_TRUE(StateOf(data) == before);
}

TEST_F(SaveGameTest, OtherNamesAreRefusedWithoutTouchingAnyFile)
{
    // Seen from Data/Saves, the two relative names lead to these two files, one in Data and one in
    // the working folder, so a followed path would show up as changed text.
    PutData("config.cfg", "keep");
    TempWorkingFolder::PutFile("config.cfg", "keep");
    const GameState before = StateOf(data);
    for (const char* name : {"..\\..\\config.cfg", "..\\config.cfg", "save14.sav", "save0.sav", ""}) {
        EXPECT_TRUE(Failed(data.SaveGame(name))) << name;
        EXPECT_TRUE(Failed(data.LoadGame(name))) << name;
    }
    EXPECT_EQ(TempWorkingFolder::FileText("config.cfg"), "keep");
    EXPECT_EQ(TempWorkingFolder::FileText("Data/config.cfg"), "keep");
    EXPECT_FALSE(std::filesystem::exists("Data/Saves/save14.sav"));
    EXPECT_TRUE(StateOf(data) == before);
}

TEST_F(SaveGameTest, AFailedWriteKeepsTheOldSave)
{
    ASSERT_TRUE(Succeeded(data.SaveGame("save3.sav")));
    const std::string old = TempWorkingFolder::FileText("Data/Saves/save3.sav");
    // A new mission number makes the second save differ from the first, so unchanged file text
    // means the old save survived.
    data.SetMissionNumber(11);

    // A file-size limit below the save's size makes the write fail even for root.
    HResult result = HR_OK;
    // The result starts as HR_OK, so the test also fails if the save inside the limit was never
    // run.
    ASSERT_TRUE(WithFileSizeLimit(8, [&] { result = data.SaveGame("save3.sav"); }));

    EXPECT_TRUE(Failed(result));
    EXPECT_EQ(TempWorkingFolder::FileText("Data/Saves/save3.sav"), old);
    std::filesystem::remove_all("Data/Saves");
    EXPECT_TRUE(Failed(data.SaveGame("save3.sav")));  // no folder: nothing written
    EXPECT_FALSE(std::filesystem::exists("Data/Saves"));
}
