// The save and score functions as a script calls them: a game saved in a slot, changed and loaded
// back, the slots listed; names that are not slots refused without a file touched; a failed save
// keeping the old slot and a broken slot changing nothing; the current score, the high-score table
// with its file and the refused line indices; the score and time texts of an interface screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Log.h"
#include "Interface/Interface.h"
#include "Level/Level.h"
#include "ScriptApiFixture.h"
#include "Support/FileSizeLimit.h"
#include "World/ScoreTable.h"

namespace {
// A small screen with one window and two text items, score and time, which the screen tests look
// up by these names.
constexpr const char* kScreen =
    "caller\r\ninterface.tga,256,256\r\nlight,off\r\n\r\n"
    "window\r\npanel 10,20,100,50,0,0,128,128\r\n"
    "text\r\nscore menu,5,6,0\r\ntext\r\ntime menu,5,30,0\r\n";

// Collects log messages for as long as it lives. The sink holds this object's address, so the
// object must stay where it was made, and the destructor removes the sink before lines is
// destroyed. There is one sink at a time, so two of these should not overlap.
struct LogLines {
    LogLines() { CPLog::SetSink([this](int, const std::string& line) { lines.push_back(line); }); }
    ~LogLines() { CPLog::SetSink({}); }
    // Whether a line holds the text.
    bool Has(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

class SaveFunctionsTest : public ScriptApiFixture {
protected:
    // Leaves a committed car, money and mission 3 as the state that the tests save, change and
    // compare. The strings file supplies two texts seen later: the title of slot 13 and the name
    // stored for 'noname'.
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        std::filesystem::create_directories("Data/Saves");
        TempWorkingFolder::PutFile("Data/strings.txt", "autosave ~ Autosave\r\nnoname ~ Player\r\n");
        data = CPGameData::Instance;
        data->Load();
        SPCarConfig config;
        config.weapon1 = "w_mgun";
        config.armor = "a_armor1";
        config.mine = "m_mine";
        config.superWeaponCount = 2;
        data->SetCarConfig(config);
        data->CommitCarConfig();
        // The fraction shows whether a load took place: a save keeps whole money, so 1234.9 comes
        // back as 1234, while an untouched game still has 1234.9.
        data->SetMoney(1234.9f);
        data->SetMissionNumber(3);
    }

    CPGameData* data = nullptr;
};

TEST_F(SaveFunctionsTest, AGameSavedInASlotLoadsBackAndTheSlotsAreListed)
{
    LogLines log;
    // The score is cut to 4321 before it is saved. The same game goes to slot 2 and to slot 13,
    // the one titled Autosave.
    ASSERT_EQ(Run("SetKills(4321.7) SaveGame('save2.sav') SaveGame('save13.sav')"), "");
    // Every value is replaced after saving, so what is read below can only have come from the
    // file.
    data->SetMoney(5.0f);
    data->SetMissionNumber(9);
    data->SetCurrentScore(0);
    data->SetCarConfig(SPCarConfig());
    data->CommitCarConfig();

    EXPECT_EQ(Run("LoadGame('save2.sav')"), "");
    EXPECT_FLOAT_EQ(data->Money(), 1234.0f);
    EXPECT_EQ(data->MissionNumber(), 3);
    EXPECT_EQ(Call("GetScore()"), "4321");
    EXPECT_EQ(data->ActiveConfig().weapon1, "w_mgun");
    EXPECT_EQ(data->ActiveConfig().mine, "m_mine");
    EXPECT_TRUE(log.Has("LoadGame: save2.sav, money 1234, mission 3, score 4321, weapons w_mgun,,")) << log.lines.size();

    ASSERT_EQ(Run("count, titles = GetSaves()"), "");
    // There are 13 titles whether or not the slots are filled. Slot 1 was never saved and has an
    // empty title.
    EXPECT_EQ(Call("count, #titles, titles[1], titles[13]"), "13|13||Autosave");
    // Lua's sub counts bytes: the word fills the first six, and then come a space and mission 3
    // padded to two digits.
    EXPECT_EQ(Call("titles[2]:sub(7, 9)"), " 03") << "the mission after the Cyrillic word";
}

TEST_F(SaveFunctionsTest, NamesThatAreNotSlotsAreRefusedWithoutAFileTouched)
{
    TempWorkingFolder::PutFile("config.cfg", "keep");
    TempWorkingFolder::PutFile("Data/Saves/save1.sav", "keep");
    // Only the exact names save1.sav to save13.sav pass, so 0, 14 and upper case fail along with
    // the paths. The name with \0 matters because Lua strings carry their length: code that
    // stopped at the zero byte would see a valid save1.sav.
    const char* const names[] = {"'..\\\\..\\\\config.cfg'", "'../config.cfg'", "'save14.sav'", "'save0.sav'",
                                 "'SAVE1.SAV'", "'save1.sav\\0../config.cfg'", "'Saves\\\\save1.sav'", "''", "nil",
                                 "{}", "1"};
    for (const char* name : names) {
        // A new log for each name, so that a refusal of an earlier name cannot satisfy the checks.
        LogLines log;
        EXPECT_EQ(Run(std::string("SaveGame(") + name + ") LoadGame(" + name + ")"), "") << name;
        EXPECT_TRUE(log.Has("SaveGame: refused")) << name;
        EXPECT_TRUE(log.Has("LoadGame: refused")) << name;
    }
    EXPECT_EQ(TempWorkingFolder::FileText("config.cfg"), "keep");
    EXPECT_EQ(TempWorkingFolder::FileText("Data/Saves/save1.sav"), "keep");
    // One entry means that neither a new slot nor a leftover temporary file has appeared.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data/Saves"), {}), 1);
    EXPECT_FLOAT_EQ(data->Money(), 1234.9f) << "nothing loaded";
}

TEST_F(SaveFunctionsTest, AFailedSaveKeepsTheSlotAndABrokenSlotChangesNothing)
{
    ASSERT_EQ(Run("SaveGame('save3.sav')"), "");
    const std::string old = TempWorkingFolder::FileText("Data/Saves/save3.sav");
    ASSERT_FALSE(old.empty());
    // With another mission number a successful save would write different bytes, so an equal file
    // below proves that the old one was kept.
    data->SetMissionNumber(11);

    // A file-size limit below the save's size makes the write fail even for root.
    std::string error;
    ASSERT_TRUE(WithFileSizeLimit(8, [&] { error = Run("SaveGame('save3.sav')"); }));
    // A failed save raises no script error, so the script runs on.
    EXPECT_EQ(error, "");
    EXPECT_EQ(TempWorkingFolder::FileText("Data/Saves/save3.sav"), old);

    LogLines log;
    // The cuts run from an empty file to one lacking just its last byte. save5.sav never exists,
    // and it is turned down in the same way as a cut file.
    for (std::size_t length : {std::size_t{0}, std::size_t{3}, old.size() / 2, old.size() - 1}) {
        TempWorkingFolder::PutFile("Data/Saves/save4.sav", old.substr(0, length));
        EXPECT_EQ(Run("LoadGame('save4.sav') LoadGame('save5.sav')"), "") << length;
        EXPECT_EQ(data->MissionNumber(), 11) << length;
        EXPECT_FLOAT_EQ(data->Money(), 1234.9f) << length;
    }
    EXPECT_TRUE(log.Has("LoadGame: save4.sav cannot be read whole, nothing changed"));
    EXPECT_TRUE(log.Has("LoadGame: save5.sav cannot be read whole, nothing changed"));
    EXPECT_EQ(Run("LoadGame('save3.sav')"), "");
    EXPECT_EQ(data->MissionNumber(), 3) << "the old slot is whole";
}

TEST_F(SaveFunctionsTest, TheCurrentScoreIsSetWholeAndRead)
{
    // Values are cut towards zero, so -5.5 gives -5 and not -6. Numeric strings are converted,
    // numbers too large stop at the highest int, and nil or a table counts as 0.
    struct Case {
        const char* value;
        const char* score;
    } cases[] = {{"77.9", "77"}, {"-5.5", "-5"}, {"'12'", "12"}, {"1e300", "2147483647"}, {"nil", "0"}, {"{}", "0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call(std::string("SetKills(") + c.value + ")"), "") << c.value;
        EXPECT_EQ(Call("GetScore()"), c.score) << c.value;
    }
}

TEST_F(SaveFunctionsTest, ANewHighScoreTakesItsLineAndOnlySettingALineWritesTheFile)
{
    // The lowest line holds 200 and a score must beat it. 200.9 is cut to 200 first and so fails,
    // while 201 passes.
    EXPECT_EQ(Call("IsInTable(200), IsInTable(200.9), IsInTable(201)"), "false|false|true");
    EXPECT_EQ(Call("AddScore(200)"), "-1");
    EXPECT_EQ(Call("AddScore(2100.5)"), "4");
    EXPECT_EQ(Call("GetScoreLine(4)"), "PLAYER|2000") << "the freed line keeps the old one until it is set";
    EXPECT_FALSE(std::filesystem::exists("Data/scores.dat"));

    EXPECT_EQ(Call("SetScoreLine('Ana', 2100, 4)"), "");
    for (const auto& [index, line] : {std::pair{3, "PLAYER|2500"}, {4, "Ana|2100"}, {5, "PLAYER|2000"}, {11, "PLAYER|500"}})
        EXPECT_EQ(Call("GetScoreLine(" + std::to_string(index) + ")"), line) << index;
    CPScoreTable reread;
    ASSERT_TRUE(reread.Read("Data\\scores.dat"));
    // The file is compared line by line with the table in memory, so the moved lines must have
    // been written too and not just the one that was set.
    for (int index = 0; index < CPScoreTable::kLines; ++index) {
        SPScoreEntry line;
        ASSERT_TRUE(data->GetScoreLine(index, line));
        EXPECT_EQ(reread.Lines()[static_cast<std::size_t>(index)], line) << index;
    }

    // Only the exact text 'noname' is replaced by the string from strings.txt. 'NoName' differs in
    // case and is stored as typed.
    ASSERT_EQ(Run("SetScoreLine('noname', 10, 0) SetScoreLine('NoName', 11, 1)"), "");
    EXPECT_EQ(Call("GetScoreLine(0)"), "Player|10");
    EXPECT_EQ(Call("GetScoreLine(1)"), "NoName|11");
}

TEST_F(SaveFunctionsTest, LineIndicesOutsideTheTableAreRefused)
{
    TempWorkingFolder::PutFile("Data/scores.dat", "keep");
    for (const char* index : {"-1", "12", "1e300", "-1e300"}) {
        LogLines log;
        EXPECT_EQ(Call(std::string("GetScoreLine(") + index + ")"), "") << index;
        EXPECT_EQ(Call(std::string("SetScoreLine('Bo', 9999, ") + index + ")"), "") << index;
        EXPECT_TRUE(log.Has("GetScoreLine: refused the line index")) << index;
        EXPECT_TRUE(log.Has("SetScoreLine: refused the line index")) << index;
    }
    // Setting a line writes the whole file, so the kept text shows that the refused calls stopped
    // before writing.
    EXPECT_EQ(TempWorkingFolder::FileText("Data/scores.dat"), "keep");
    EXPECT_EQ(Call("GetScoreLine(0)"), "PLAYER|4000");
    EXPECT_EQ(Call("GetScoreLine(11)"), "PLAYER|200");
}

class SaveFunctionsScreenTest : public SaveFunctionsTest {
protected:
    // The screen file must be in place before CreateInterface, which is asked for 'hud' and finds
    // hud1024.int.
    void SetUp() override
    {
        SaveFunctionsTest::SetUp();
        TempWorkingFolder::PutFile("Data/Interface/hud1024.int", kScreen);
        ASSERT_EQ(Run("screen = CreateInterface('hud', 0)"), "");
        screen = GlobalObject<CPInterface>("screen");
        ASSERT_NE(screen, nullptr);
    }
    // The screen is released by a script, so this has to happen before the base class takes the
    // Lua state down.
    void TearDown() override
    {
        level.reset();
        Run("Release(screen)");
        SaveFunctionsTest::TearDown();
    }
    std::string Text(const char* item) { return screen->TextItems()[item].text; }

    CPInterface* screen = nullptr;
    std::unique_ptr<CPLevel> level;
};

TEST_F(SaveFunctionsScreenTest, TheScoreIsWrittenFiveDigitsWide)
{
    // The text is padded with zeros to five characters and the minus sign is one of them, so -7
    // gives -0007. Longer numbers are not cut, and 2.9 loses its fraction first.
    struct Case {
        const char* score;
        const char* text;
    } cases[] = {{"123", "00123"}, {"123456", "123456"}, {"2.9", "00002"}, {"-7", "-0007"}, {"1e300", "2147483647"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run(std::string("UpdateScore(screen, ") + c.score + ")"), "") << c.score;
        EXPECT_EQ(Text("score"), c.text) << c.score;
    }
    // A nil screen and a null handle are both passed over, so the text of the last case stays.
    EXPECT_EQ(Run("UpdateScore(nil, 5) UpdateScore(StringToPointer('0'), 5)"), "");
    EXPECT_EQ(Text("score"), "2147483647");
}

TEST_F(SaveFunctionsScreenTest, TheTimeLeftIsWrittenInMinutesAndSecondsOnlyWithALevel)
{
    EXPECT_EQ(Run("UpdateTime(screen)"), "");
    EXPECT_EQ(Text("time"), "0") << "no level, no change";
    // Constructing a level is enough for UpdateTime to find one, and no level file is needed.
    level = std::make_unique<CPLevel>();
    // Seconds are cut and not rounded, so 59.9 shows 00:59. 125.5 is 2 minutes and 5.5 seconds,
    // giving 02:05. Minutes do not carry into hours, so 3600 shows 60:00.
    struct Case {
        float left;
        const char* text;
    } cases[] = {{125.5f, "02:05"}, {59.9f, "00:59"}, {0.0f, "00:00"}, {3600.0f, "60:00"}};
    for (const Case& c : cases) {
        level->SetTimer(c.left);
        EXPECT_EQ(Run("UpdateTime(screen) UpdateTime(nil)"), "") << c.left;
        EXPECT_EQ(Text("time"), c.text) << c.left;
    }
}

}  // namespace
