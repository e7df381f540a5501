#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/FileFinder.h"
#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "Core/Log.h"
#include "Core/Scramble.h"
#include "Support/TempWorkingFolder.h"

namespace {
class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
    }
    void TearDown() override { CPLog::SetSink(nullptr); }

    TempWorkingFolder folder;
    std::vector<std::string> log;
};

std::string Loaded(const CPFileReader& reader) { return std::string(reader.Data(), static_cast<std::size_t>(reader.Size())); }
}  // namespace

TEST(ScrambleTest, UnscrambleUndoesScrambleAndTheTableRepeatsEvery1933Bytes)
{
    EXPECT_EQ(ScrambleTable.size(), 1933u);
    std::vector<std::uint8_t> zeros(1934 + 1933, 0);
    ScrambleBuffer(zeros.data(), zeros.size());
    EXPECT_EQ(zeros[0], ScrambleTable[0]);
    EXPECT_EQ(zeros[1933], ScrambleTable[0]);
    EXPECT_EQ(zeros[1933 + 1932], ScrambleTable[1932]);

    std::vector<std::uint8_t> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::vector<std::uint8_t> original = bytes;
    ScrambleBuffer(bytes.data(), bytes.size());
    EXPECT_NE(bytes, original);
    UnscrambleBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, original);
}

TEST_F(FileReaderTest, TheCursorReadsWhatTheWriterWrote)
{
    CPFileWriter writer("Data.bin", false);
    writer.WriteInt(-2);
    writer.WriteInt(0x01020304);
    const float half = 0.5f;
    writer.Write(&half, 4);
    writer.WriteString("hello");
    writer.WriteString("");
    writer.Write("\x05\x00\x00\x00" "ab\0cd", 9);
    ASSERT_EQ(writer.Save(), HR_OK);
    EXPECT_EQ(TempWorkingFolder::FileText("Data.bin").substr(4, 4), "\x04\x03\x02\x01");

    CPFileReader reader("DATA.BIN", false);
    ASSERT_EQ(reader.Load(), HR_OK);
    EXPECT_EQ(reader.Path(), "data.bin");
    EXPECT_EQ(reader.ReadInt(), -2);
    EXPECT_EQ(reader.ReadInt(), 0x01020304);
    EXPECT_EQ(reader.ReadFloat(), 0.5f);
    EXPECT_EQ(reader.ReadString(), "hello");
    EXPECT_EQ(reader.ReadString(), "");
    const int before = reader.Cursor();
    EXPECT_EQ(reader.ReadString(), "ab");
    EXPECT_EQ(reader.Cursor(), before + 9);
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_FALSE(reader.ReadPastEnd());
}

TEST_F(FileReaderTest, AReaderThatRunsOffTheEndGetsZerosAndStopsAtTheEnd)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::function<bool(CPFileReader&)> check;  // reads and tells whether the values are right
    } cases[] = {
        {"int over three bytes", std::string("\x07\x01\x00", 3),
         [](CPFileReader& r) { return r.ReadInt() == 0x107; }},
        {"float over nothing", "", [](CPFileReader& r) { return r.ReadFloat() == 0.0f; }},
        {"string longer than the file", std::string("\x10\x00\x00\x00" "abc", 7),
         [](CPFileReader& r) { return r.ReadString().empty(); }},
        {"string of negative length", std::string("\xFF\xFF\xFF\xFF" "abc", 7),
         [](CPFileReader& r) { return r.ReadString().empty(); }},
        {"string length cut short", std::string("\x02\x00", 2), [](CPFileReader& r) { return r.ReadString().empty(); }},
        {"bytes past the end", "xy",
         [](CPFileReader& r) {
             char out[4] = {'?', '?', '?', '?'};
             r.Read(out, 4);
             return std::memcmp(out, "xy\0\0", 4) == 0;
         }},
        {"skip past the end", "xy", [](CPFileReader& r) { return r.Read(nullptr, 100) == 0; }},
        {"a count of more records than the bytes hold", std::string("\x03\x00\x00\x00" "abcdefgh", 12),
         [](CPFileReader& r) { return r.ReadCount(3) == -1; }},
        {"a negative count of records", std::string("\xFF\xFF\xFF\xFF" "abcd", 8),
         [](CPFileReader& r) { return r.ReadCount(1) == -1; }},
        {"negative count", "xy",
         [](CPFileReader& r) {
             r.Read(nullptr, -1);
             const bool stayed = r.Cursor() == 0;
             r.Read(nullptr, 2);
             return stayed;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkingFolder::PutFile("cut.bin", c.bytes);
        CPFileReader reader("cut.bin", false);
        ASSERT_EQ(reader.Load(), HR_OK);
        EXPECT_TRUE(c.check(reader));
        EXPECT_TRUE(reader.ReadPastEnd());
        EXPECT_EQ(reader.Cursor(), reader.Size());
        EXPECT_EQ(reader.ReadInt(), 0);
        EXPECT_EQ(reader.Cursor(), reader.Size());
    }
}

TEST_F(FileReaderTest, ACountOfRecordsThatTheRestHoldsIsReadAsItIs)
{
    TempWorkingFolder::PutFile("count.bin", std::string("\x02\x00\x00\x00" "abcdef" "\0\0\0\0", 14));
    CPFileReader reader("count.bin", false);
    ASSERT_EQ(reader.Load(), HR_OK);
    EXPECT_EQ(reader.ReadCount(3), 2);
    EXPECT_EQ(reader.Cursor(), 4);
    reader.Read(nullptr, 6);
    EXPECT_EQ(reader.ReadCount(100), 0) << "no records need no bytes";
    EXPECT_FALSE(reader.ReadPastEnd());
}

TEST_F(FileReaderTest, LoadReadsTheFileAgainEachTimeAndKeepsTheCursor)
{
    TempWorkingFolder::PutFile("twice.bin", "abcd");
    CPFileReader reader("twice.bin", false);
    ASSERT_EQ(reader.Load(), HR_OK);
    reader.Read(nullptr, 2);
    TempWorkingFolder::PutFile("twice.bin", "wxyz!");
    ASSERT_EQ(reader.Load(), HR_OK);
    EXPECT_EQ(Loaded(reader), "wxyz!");
    EXPECT_EQ(reader.Cursor(), 2);

    // The file shrinks below the cursor: reads stay inside the new data.
    TempWorkingFolder::PutFile("twice.bin", "q");
    ASSERT_EQ(reader.Load(), HR_OK);
    EXPECT_EQ(reader.ReadInt(), 0);
    EXPECT_TRUE(reader.ReadPastEnd());
}

TEST_F(FileReaderTest, LooseFilesAreUnscrambledOnlyWhenAsked)
{
    std::filesystem::create_directories("Data/Saves");
    CPFileWriter writer("Data\\Saves\\save1.sav", true);
    writer.WriteString("progress");
    ASSERT_EQ(writer.Save(), HR_OK);
    EXPECT_EQ(writer.Buffer().size(), 12u);  // the buffer is not scrambled in place

    CPFileReader plain("data\\saves\\SAVE1.SAV", true);
    ASSERT_EQ(plain.Load(), HR_OK);
    EXPECT_EQ(plain.ReadString(), "progress");

    CPFileReader raw("Data\\Saves\\save1.sav", false);
    ASSERT_EQ(raw.Load(), HR_OK);
    std::vector<std::uint8_t> expected = writer.Buffer();
    ScrambleBuffer(expected.data(), expected.size());
    EXPECT_EQ(Loaded(raw), std::string(expected.begin(), expected.end()));
}

TEST_F(FileReaderTest, EmptyAndMissingFiles)
{
    TempWorkingFolder::PutFile("Data/empty.dat", "");
    CPFileReader empty("Data\\empty.dat", false);
    EXPECT_EQ(empty.Load(), HR_OK);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.ReadString(), "");

    CPFileReader missing("Data\\missing.dat", false);
    EXPECT_EQ(missing.Load(), HR_FAIL);
    EXPECT_EQ(missing.Size(), 0);
    CPFileReader outside("..\\etc\\passwd", false);
    EXPECT_EQ(outside.Load(), HR_FAIL);
    EXPECT_TRUE(log.empty());
}

TEST_F(FileReaderTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    std::filesystem::create_directories("Data/Scores.dat");
    CPFileWriter blocked("Data\\Scores.dat", true);
    blocked.WriteInt(1);
    EXPECT_EQ(blocked.Save(), HR_FAIL);
    CPFileWriter noFolder("Data\\Saves\\save2.sav", true);
    EXPECT_EQ(noFolder.Save(), HR_FAIL);
    EXPECT_EQ(log, (std::vector<std::string>{"File - Data\\Scores.dat not found\n",
                                             "File - Data\\Saves\\save2.sav not found\n"}));
    EXPECT_TRUE(std::filesystem::is_directory("Data/Scores.dat"));
}

TEST_F(FileReaderTest, TheFinderListsLooseEntriesMatchingItsPatternRegardlessOfCase)
{
    for (const char* name : {"data/game1.dat", "data/Game2.DAT", "data/readme", "data/Textures/Fire.tga"})
        TempWorkingFolder::PutFile(name, "");
    auto find = [](const std::string& pattern) {
        std::vector<std::string> names;
        CPFileFinder finder(pattern);
        if (Succeeded(finder.FindFirst())) {
            do
                names.push_back(finder.Name() + (finder.IsDirectory() ? "/" : ""));
            while (finder.FindNext());
        }
        return names;
    };
    EXPECT_EQ(find("Data\\*.*"), (std::vector<std::string>{"Game2.DAT", "Textures/", "game1.dat", "readme"}));
    EXPECT_EQ(find("DATA\\game?.dat"), (std::vector<std::string>{"Game2.DAT", "game1.dat"}));
    EXPECT_EQ(find("Data\\Textures\\fire.TGA"), std::vector<std::string>{"Fire.tga"});
    EXPECT_TRUE(find("Data\\Textures\\smoke.tga").empty());
    EXPECT_TRUE(find("Missing\\*.*").empty());
    EXPECT_TRUE(find("..\\*.*").empty());

    CPFileFinder finder("Data\\Textures");
    ASSERT_EQ(finder.FindFirst(), HR_OK);
    EXPECT_EQ(finder.Attributes(), kFileAttributeDirectory);
    EXPECT_FALSE(finder.FindNext());
}
