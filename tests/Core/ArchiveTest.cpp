/*
 * Writes small archives into a temporary working folder, mounts them and reads files back through
 * the game's file reader, to settle which copy of a file is found and what a damaged archive does.
 * MountArchives fills the global list CPArchive::Mounted with the highest number first, and a load
 * takes a loose file before it searches that list in order. Archived files can therefore be read
 * only after mounting. The list and the log sink are shared by the whole process, so the fixture
 * resets both around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "Core/Log.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TempWorkingFolder.h"

namespace {
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is static and would otherwise bring archives of an earlier test into this one.
        CPArchive::Mounted.clear();
        std::filesystem::create_directories("Data");
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
    }
    void TearDown() override
    {
        // The sink captures the fixture, so it has to go before the fixture is destroyed.
        CPLog::SetSink(nullptr);
        CPArchive::Mounted.clear();
    }

    // The text of a file as the game reads it, or "<fail>".
    static std::string Load(const std::string& path, bool scrambled = false)
    {
        CPFileReader reader(path, scrambled);
        if (Failed(reader.Load()))
            return "<fail>";
        // The string is built from pointer and size, so the data needs no closing zero and may
        // contain zero bytes.
        return std::string(reader.Data(), static_cast<std::size_t>(reader.Size()));
    }
    // Keeps the order of the list, which is the order of the search, so tests can check both at
    // once.
    std::vector<std::int32_t> MountedNumbers() const
    {
        std::vector<std::int32_t> numbers;
        for (const CPArchive& archive : CPArchive::Mounted)
            numbers.push_back(archive.number);
        return numbers;
    }

    TempWorkingFolder folder;
    std::vector<std::string> log;
};

// For archives written with SaveArchiveBytes, which takes the file data as it is to be stored.
// ArchiveBuilder is given plain text instead.
std::vector<std::uint8_t> Scrambled(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ScrambleBuffer(bytes.data(), bytes.size());
    return bytes;
}
}  // namespace

TEST_F(ArchiveTest, ALooseFileWinsThenTheHighestArchiveNumber)
{
    ArchiveBuilder()
        .AddFile("Data\\Sounds\\Sounds.dat", "from one")
        .AddFile("Data\\Loose.txt", "archived")
        .AddFile("Data\\Only1.txt", "only in one")
        .Save("Data\\game1.dat");
    ArchiveBuilder().AddFile("Data\\Sounds\\Sounds.dat", "from two").Save("Data\\game2.dat");
    // The other letter case shows that loose files are also matched without regard to case.
    TempWorkingFolder::PutFile("data/loose.TXT", "loose copy");

    EXPECT_EQ(MountArchives(), HR_OK);
    EXPECT_EQ(MountedNumbers(), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(Load("Data\\Sounds\\Sounds.dat"), "from two");
    EXPECT_EQ(Load("DATA\\sounds\\SOUNDS.DAT"), "from two");
    EXPECT_EQ(Load("data\\only1.txt"), "only in one");
    EXPECT_EQ(Load("Data\\Loose.txt"), "loose copy");
    // Archived files are unscrambled whatever the reader asks.
    EXPECT_EQ(Load("Data\\Only1.txt", true), "only in one");
    EXPECT_EQ(Load("Data\\Missing.txt"), "<fail>");
    // Not even the load of the missing file writes a log line.
    EXPECT_TRUE(log.empty());
}

TEST_F(ArchiveTest, OnlyGameNDatNamesAreMountedWithTheirNumbers)
{
    // Each archive stores its own file name as the text of the same entry, so loading that entry
    // tells which archive supplied it.
    for (const char* name : {"game12.dat", "game.dat", "Game1.dat", "game1.DAT", "gamedat", "other.dat"})
        ArchiveBuilder().AddFile("Data\\a.txt", name).Save(std::string("Data\\") + name);
    std::filesystem::create_directories("Data/game3.dat");

    EXPECT_EQ(MountArchives(), HR_OK);
    // There is no 1 and no 3 in the list, so the names in another letter case and the folder named
    // like an archive are left out. Names without digits count as number 0.
    EXPECT_EQ(MountedNumbers(), (std::vector<std::int32_t>{12, 0, 0}));
    EXPECT_EQ(Load("Data\\a.txt"), "game12.dat");
    EXPECT_EQ(CPArchive::Mounted[0].path, "Data\\game12.dat");
}

TEST_F(ArchiveTest, TheLaterOfTwoEntriesWithOneKeyWins)
{
    ArchiveBuilder().AddFile("Data\\Twice.txt", "first").AddFile("Data\\twice.TXT", "second").Save("Data\\game1.dat");
    MountArchives();
    EXPECT_EQ(Load("data\\twice.txt"), "second");
    // The two names differ only in case and make one key, so the second entry replaces the first
    // instead of standing beside it.
    EXPECT_EQ(CPArchive::Mounted[0].entries.size(), 1u);
}

TEST_F(ArchiveTest, AMalformedArchiveIsReportedAndMountedEmpty)
{
    const std::vector<std::uint8_t> junk = Scrambled("junk");
    // Two thousand folders inside one another, each with one child, make a path of more than 4000
    // characters.
    DirectoryBytes deep;
    for (int i = 0; i < 2000; ++i)
        deep.Folder("f", 1);
    deep.File("x.txt", 0, 4);

    // Each row breaks one thing and is otherwise well formed; rows with a bad name length or a cut
    // entry spell it out with Int and Text. As -1 already means the true size, the negative size
    // is tested with -8. The largest offset is 2147483647: adding the size 4 to it does not fit 32
    // signed bits, so a bounds check that added them in that width would go wrong.
    struct Case {
        const char* what;
        std::uint32_t magic;
        std::vector<std::uint8_t> directory;
        std::int32_t declaredSize;  // -1: the directory's own size
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"wrong magic", 0x12345678u, DirectoryBytes().Folder("Data", 1).File("x.txt", 0, 4).Bytes(), -1, junk},
        {"negative directory size", kArchiveMagic, DirectoryBytes().Folder("Data", 1).File("x.txt", 0, 4).Bytes(),
         -8, junk},
        {"directory past the end", kArchiveMagic, DirectoryBytes().Folder("Data", 1).File("x.txt", 0, 4).Bytes(),
         100000, junk},
        {"negative name length", kArchiveMagic, DirectoryBytes().Int(-3).Text("Data").Int(-1).Int(0).Int(1).Bytes(),
         -1, junk},
        {"name longer than the directory", kArchiveMagic,
         DirectoryBytes().Int(1000).Text("Data").Int(-1).Int(0).Int(1).Bytes(), -1, junk},
        {"entry cut short", kArchiveMagic, DirectoryBytes().Folder("Data", 1).Int(5).Text("x.txt").Int(0).Bytes(), -1,
         junk},
        {"more children than bytes", kArchiveMagic, DirectoryBytes().Folder("Data", 1000000000).Bytes(), -1, junk},
        {"fewer children than counted", kArchiveMagic, DirectoryBytes().Folder("Data", 2).File("x.txt", 0, 4).Bytes(),
         -1, junk},
        {"negative file size", kArchiveMagic, DirectoryBytes().Folder("Data", 1).File("x.txt", 0, -4).Bytes(), -1,
         junk},
        {"data past the end", kArchiveMagic, DirectoryBytes().Folder("Data", 1).File("x.txt", 0, 100).Bytes(), -1, junk},
        {"offset past the end", kArchiveMagic, DirectoryBytes().Folder("Data", 1).File("x.txt", 1 << 30, 4).Bytes(), -1,
         junk},
        {"largest offset", kArchiveMagic,
         DirectoryBytes().Folder("Data", 1).File("x.txt", std::numeric_limits<std::int32_t>::max(), 4).Bytes(), -1,
         junk},
        {"nesting deeper than any path", kArchiveMagic, deep.Bytes(), -1, junk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so the list and the log are emptied for each row.
        CPArchive::Mounted.clear();
        log.clear();
        ArchiveBuilder().AddFile("Data\\x.txt", "good").Save("Data\\game1.dat");
        const std::int32_t declared = c.declaredSize == -1 ? static_cast<std::int32_t>(c.directory.size()) : c.declaredSize;
        // An assertion, because the checks below mean nothing unless the broken archive was really
        // written.
        ASSERT_EQ(SaveArchiveBytes("Data\\game2.dat", c.magic, declared, c.directory, c.data), HR_OK);

        // One bad archive makes the whole call report failure, yet the good one is mounted as
        // well.
        EXPECT_EQ(MountArchives(), HR_FAIL);
        EXPECT_EQ(log, std::vector<std::string>{"Cannot read game archive\n"});
        ASSERT_EQ(MountedNumbers(), (std::vector<std::int32_t>{2, 1}));
        // No entries are kept from a directory that fails part way, so the search passes over this
        // archive and finds the file in number 1.
        EXPECT_TRUE(CPArchive::Mounted[0].entries.empty());
        EXPECT_EQ(Load("Data\\x.txt"), "good");
    }
}

TEST_F(ArchiveTest, AFileTooShortForItsHeaderIsReported)
{
    // The files are empty, two bytes and four bytes long: a plain character pointer ends at its
    // first zero, so the last string stops there.
    for (const char* bytes : {"", "\xC4\x27", "\xC4\x27\x16\xAF\x00"}) {
        CPArchive::Mounted.clear();
        log.clear();
        TempWorkingFolder::PutFile("Data/game1.dat", bytes);
        EXPECT_EQ(MountArchives(), HR_FAIL);
        EXPECT_EQ(log, std::vector<std::string>{"Cannot read game archive\n"});
        EXPECT_EQ(CPArchive::Mounted.size(), 1u);
    }
}

TEST_F(ArchiveTest, BytesAfterTheRootEntryAreIgnored)
{
    // The declared size covers the extra number too, so reading has to stop once the root's one
    // child is read, not at the end of the directory.
    std::vector<std::uint8_t> directory = DirectoryBytes().Folder("Data", 1).File("x.txt", 0, 4).Int(-99).Bytes();
    SaveArchiveBytes("Data\\game1.dat", kArchiveMagic, static_cast<std::int32_t>(directory.size()), directory,
                     Scrambled("data"));
    EXPECT_EQ(MountArchives(), HR_OK);
    EXPECT_EQ(Load("Data\\x.txt"), "data");
}

TEST_F(ArchiveTest, AnArchiveThatChangesAfterMountingFailsCleanly)
{
    ArchiveBuilder().AddFile("Data\\x.txt", "lower").Save("Data\\game1.dat");
    ArchiveBuilder().AddFile("Data\\x.txt", "higher").AddFile("Data\\y.txt", "0123456789").Save("Data\\game2.dat");
    MountArchives();

    // The higher archive shrinks: its file is cut, and the load fails without falling back.
    std::filesystem::resize_file("Data/game2.dat", std::filesystem::file_size("Data/game2.dat") - 3);
    CPFileReader cut("Data\\y.txt", false);
    EXPECT_EQ(cut.Load(), HR_FAIL);
    // The bytes that could be read are not handed out: a failed load leaves size 0.
    EXPECT_EQ(cut.Size(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"Unknown error in file - data\\y.txt\n"});

    // It disappears: the next archive that holds the key supplies it.
    log.clear();
    // The list still names both archives, since nothing is mounted again. The missing one is
    // noticed only when the load tries to open it.
    std::filesystem::remove("Data/game2.dat");
    EXPECT_EQ(Load("Data\\x.txt"), "lower");
    EXPECT_EQ(log, std::vector<std::string>{"File - Data\\game2.dat not found\n"});
}

TEST_F(ArchiveTest, NoArchivesMeansNothingMounted)
{
    EXPECT_EQ(MountArchives(), HR_OK);
    EXPECT_TRUE(CPArchive::Mounted.empty());
    // Removes an empty folder only, which holds here because nothing was put into it. A missing
    // folder then counts as success, just like an empty one.
    std::filesystem::remove("Data");
    EXPECT_EQ(MountArchives(), HR_OK);
    EXPECT_EQ(Load("Data\\x.txt"), "<fail>");
}
