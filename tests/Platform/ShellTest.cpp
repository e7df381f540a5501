// The shell: parameter text split as a Windows command line, and the spawning shell for real,
// with recording scripts in a temporary folder (a stand-in xdg-open first on PATH) that write
// the arguments they got and the folder they started in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Shell.h"
#include "Platform/Shell/Spawn/SpawnShell.h"
#include "Support/RecordingScripts.h"
#include "Support/TempWorkingFolder.h"

namespace {

using Arguments = std::vector<std::string>;

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroupAsOnWindows)
{
    struct Case {
        const char* text;
        Arguments arguments;
    };
    // Backslashes count as escapes only in front of a quote. Three and a quote give one backslash
    // and a literal quote, while four and a quote give two backslashes and open a group. A doubled
    // quote inside a group yields one quote and leaves the group open, and an unclosed group runs
    // to the end of the text.
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"a b c\" d e", {"a b c", "d", "e"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\" b", {"", "b"}},
        {"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}},
        {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
        {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
        {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
        {"a\"b\"\" c d", {"ab\" c d"}},
        {"C:\\Games\\ \"open", {"C:\\Games\\", "open"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::SplitCommandLine(c.text), c.arguments) << c.text;
}

class SpawnShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PutRecordingScript("bin/xdg-open", "opener");
        // PATH is saved before it changes, since TearDown puts this copy back.
        m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((m_folder.Folder() / "bin").string() + ":" + m_path).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_path.c_str(), 1); }

    void PutRecordingScript(const std::string& hostPath, const std::string& name) const { m_scripts.Put(hostPath, name); }
    std::string RecordPath(const std::string& name) const { return m_scripts.RecordPath(name); }
    std::string AwaitRecord(const std::string& name) const { return m_scripts.Await(name); }
    std::string Physical(const std::string& hostPath) const
    {
        // canonical resolves links, so a temporary folder reached through one still compares
        // equal; it throws if the folder does not exist.
        return std::filesystem::canonical(m_folder.Folder() / hostPath).string();
    }

    TempWorkingFolder m_folder;
    // Built from m_folder, so it must stay declared after it.
    RecordingScripts m_scripts{m_folder.Folder()};
    std::string m_path;
    Platform::SpawnShell m_shell;
};

TEST_F(SpawnShellTest, ProgramStartsInItsFolderWithEachArgumentAsGiven)
{
    PutRecordingScript("Tools/tool.sh", "tool");
    // The empty argument must survive as [], and $HOME;x* must arrive unexpanded, which shows that
    // no command shell reads the text.
    ASSERT_TRUE(m_shell.Open("tool.sh", {"a b", "", "\"q\"", "$HOME;x*"}, "Tools"));
    EXPECT_EQ(AwaitRecord("tool"), "[a b]\n[]\n[\"q\"]\n[$HOME;x*]\n" + Physical("Tools") + "\n");
}

TEST_F(SpawnShellTest, DocumentsAndWebAddressesGoToTheOpenerAlone)
{
    TempWorkingFolder::PutFile("Docs/notes.txt", "not a program");
    ASSERT_TRUE(m_shell.Open("notes.txt", {"dropped"}, "Docs"));
    EXPECT_EQ(AwaitRecord("opener"), "[notes.txt]\n" + Physical("Docs") + "\n");

    // Without this the second wait could be met by the record of the first document.
    std::filesystem::remove(RecordPath("opener"));
    ASSERT_TRUE(m_shell.Open("https://example.org/stats?a=1;b", {}, ""));
    EXPECT_EQ(AwaitRecord("opener"), "[https://example.org/stats?a=1;b]\n" + Physical(".") + "\n");
}

TEST_F(SpawnShellTest, NothingStartsWithoutAFileOrInAMissingFolder)
{
    PutRecordingScript("Tools/tool.sh", "tool");
    EXPECT_FALSE(m_shell.Open("", {}, "Tools"));
    EXPECT_FALSE(m_shell.Open("tool.sh", {}, "Missing"));
    // Tools/tool.sh does exist from the working folder, so the missing start folder alone must
    // cause the refusal.
    EXPECT_FALSE(m_shell.Open("Tools/tool.sh", {}, "Missing"));
}

}  // namespace
