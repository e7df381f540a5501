/*
 * Tests the file functions on real files in a temporary working folder. Files are put there under
 * exact host names, then reached through game paths that may use backslashes and any letter case.
 * The checks cover how a path is resolved, reading and replacing whole files, listing a folder and
 * reading at an offset. Paths that would leave the working folder have to be refused throughout,
 * and a failed write must leave the old file as it was.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Files.h"
#include "Support/TempWorkingFolder.h"

namespace {
std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Sorts the names because a directory iterator gives them in no set order, and the tests compare
// against fixed lists.
std::vector<std::string> FolderNames(const std::string& hostPath)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hostPath))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so no test sees files left by another.
    TempWorkingFolder folder;
};
}  // namespace

TEST_F(FilesTest, ResolvesEachComponentRegardlessOfCaseAndRefusesEscapes)
{
    TempWorkingFolder::PutFile("Data/Sounds/Shot.wav", "w");
    TempWorkingFolder::PutFile("Data/textures/Rock.TGA", "t");
    // An empty host stands for a missing file as well as for a refused path. Doubled separators
    // and single dots are skipped. A double dot is refused even where the path would end up inside
    // the folder again, as in the last case.
    struct Case {
        const char* gamePath;
        std::optional<std::string> host;
    } cases[] = {
        {"Data\\Sounds\\Shot.wav", "Data/Sounds/Shot.wav"},
        {"DATA\\SOUNDS\\SHOT.WAV", "Data/Sounds/Shot.wav"},
        {"data/textures/rock.tga", "Data/textures/Rock.TGA"},
        {"Data\\\\Sounds\\.\\shot.wav", "Data/Sounds/Shot.wav"},
        {"Data", "Data"},
        {"", "."},
        {"Data\\Sounds\\Missing.wav", std::nullopt},
        {"Data\\Sounds\\Shot.wav\\inside", std::nullopt},  // a file is not a folder
        {"\\Data\\Sounds\\Shot.wav", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"C:\\Windows\\win.ini", std::nullopt},
        {"Data\\..\\..\\etc\\passwd", std::nullopt},
        {"..\\outside.txt", std::nullopt},
        {"Data\\Sounds\\..\\Sounds\\Shot.wav", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::ResolvePath(c.gamePath), c.host) << c.gamePath;
}

TEST_F(FilesTest, AnExactNameWinsOverOtherCasesThenTheFirstInByteOrder)
{
    TempWorkingFolder::PutFile("a.txt", "lower");
    TempWorkingFolder::PutFile("A.txt", "upper");
    EXPECT_EQ(Platform::ResolvePath("a.txt"), "a.txt");
    EXPECT_EQ(Platform::ResolvePath("A.txt"), "A.txt");
    // Neither file matches exactly, so byte order decides: 'A' is 0x41 and 'a' is 0x61, which puts
    // A.txt first.
    EXPECT_EQ(Platform::ResolvePath("a.TXT"), "A.txt");
}

TEST_F(FilesTest, ReadsWholeFilesAndTellsMissingFromRefused)
{
    TempWorkingFolder::PutFile("Data/Scripts/List.dat", std::string("ab\0c", 4));
    TempWorkingFolder::PutFile("Data/empty.dat", "");
    // Starts with content, so the read is seen to replace the buffer and not to append to it.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(Platform::ReadWholeFile("data\\scripts\\list.DAT", bytes), Platform::FileStatus::Ok);
    EXPECT_EQ(Text(bytes), std::string("ab\0c", 4));
    EXPECT_EQ(Platform::ReadWholeFile("Data\\empty.dat", bytes), Platform::FileStatus::Ok);
    EXPECT_TRUE(bytes.empty());
    // Filled again to show that a failed read also empties the buffer.
    bytes = {1};
    EXPECT_EQ(Platform::ReadWholeFile("Data\\none.dat", bytes), Platform::FileStatus::NotFound);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Platform::ReadWholeFile("..\\none.dat", bytes), Platform::FileStatus::Refused);
    // The folder is found, so this is neither missing nor refused; reading it as a file is what
    // fails.
    EXPECT_EQ(Platform::ReadWholeFile("Data\\Scripts", bytes), Platform::FileStatus::ReadError);
}

TEST_F(FilesTest, WritesReplaceTheFileOfAnyCaseAndKeepItsPermissions)
{
    TempWorkingFolder::PutFile("CONFIG.CFG", "old");
    ::chmod("CONFIG.CFG", 0640);
    EXPECT_EQ(Platform::WriteWholeFile("config.cfg", "new", 3), Platform::FileStatus::Ok);
    // A single name proves that the write went to the existing file and did not create config.cfg
    // beside it.
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{"CONFIG.CFG"});
    EXPECT_EQ(TempWorkingFolder::FileText("CONFIG.CFG"), "new");
    struct stat info;
    ASSERT_EQ(::stat("CONFIG.CFG", &info), 0);
    // The mask drops the file type bits that st_mode also holds and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    std::filesystem::create_directories("Data/Saves");
    EXPECT_EQ(Platform::WriteWholeFile("data\\saves\\save1.sav", "s", 1), Platform::FileStatus::Ok);
    // With no existing file to match, the new one takes the spelling of the game path, while its
    // folders are still matched in any case.
    EXPECT_EQ(FolderNames("Data/Saves"), std::vector<std::string>{"save1.sav"});
}

TEST_F(FilesTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    TempWorkingFolder::PutFile("Actions.cfg", "good bindings");
    std::filesystem::create_directories("Data/Folder");
    struct Case {
        const char* gamePath;
        Platform::FileStatus status;
    } cases[] = {
        {"Data\\Folder", Platform::FileStatus::WriteError},         // a folder is in the way
        {"Data\\Missing\\file.dat", Platform::FileStatus::WriteError},  // no such folder
        {"..\\Actions.cfg", Platform::FileStatus::Refused},
        {"/tmp/Actions.cfg", Platform::FileStatus::Refused},
        {"", Platform::FileStatus::Refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::WriteWholeFile(c.gamePath, "x", 1), c.status) << c.gamePath;
    // The failed write must not have replaced the folder with a file.
    EXPECT_TRUE(std::filesystem::is_directory("Data/Folder"));

    // A full disk, as the file-size limit makes it: the write fails part way. The limit's signal
    // keeps its default action, which would end the process in the middle of the write.
    const std::string big(4096, 'z');
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the test can raise it again without special rights. The
    // 4096 bytes to be written go well past 100.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is restored, since the limit holds for
    // the whole process, including the test framework's own output files.
    const Platform::FileStatus status = Platform::WriteWholeFile("actions.cfg", big.data(), big.size());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(status, Platform::FileStatus::WriteError);
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"), "good bindings");
    // The exact list shows that no temporary file remains; Data comes from the folder created
    // above.
    EXPECT_EQ(FolderNames("."), (std::vector<std::string>{"Actions.cfg", "Data"}));
}

TEST_F(FilesTest, ListsAFolderSortedWithItsSubfoldersMarked)
{
    TempWorkingFolder::PutFile("Data/game2.dat", "");
    TempWorkingFolder::PutFile("Data/Game1.dat", "");
    std::filesystem::create_directories("Data/Sounds");
    std::vector<Platform::DirectoryEntry> entries;
    ASSERT_TRUE(Platform::ListDirectory("DATA", entries));
    ASSERT_EQ(entries.size(), 3u);
    // The order is by bytes, so capitals come first: Game1.dat, Sounds, then game2.dat.
    EXPECT_EQ(entries[0].name, "Game1.dat");
    EXPECT_EQ(entries[1].name, "Sounds");
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "game2.dat");
    EXPECT_FALSE(entries[2].isDirectory);
    EXPECT_FALSE(Platform::ListDirectory("Data\\game2.dat", entries));
    EXPECT_FALSE(Platform::ListDirectory("..", entries));
}

TEST_F(FilesTest, ReadsAtOffsetsOnlyWithinTheFile)
{
    TempWorkingFolder::PutFile("Data/game1.dat", "0123456789");
    Platform::ReadOnlyFile file;
    ASSERT_TRUE(file.Open("data\\GAME1.dat"));
    EXPECT_EQ(file.Size(), 10);
    char out[4] = {};
    // Ends exactly at the end of the file: 6 + 4 = 10.
    EXPECT_TRUE(file.ReadAt(6, out, 4));
    EXPECT_EQ(std::string(out, 4), "6789");
    // Reading nothing at the very end is allowed, but the same at offset 11 is not.
    EXPECT_TRUE(file.ReadAt(10, out, 0));
    // 7 + 4 = 11 goes one byte past the end, and the read is refused as a whole instead of giving
    // three bytes.
    EXPECT_FALSE(file.ReadAt(7, out, 4));
    EXPECT_FALSE(file.ReadAt(-1, out, 1));
    EXPECT_FALSE(file.ReadAt(11, out, 0));
    // Opening a folder fails, and the file that was open before is closed by the attempt.
    EXPECT_FALSE(file.Open("Data"));
    EXPECT_FALSE(file.IsOpen());
}
