// The game clock paused and resumed from the scripts, slow motion ended, texts written to the log
// as they are, and the shell reaching web pages and the working folder's files only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Core/Kernel.h"
#include "ScriptApiFixture.h"

namespace {
// Runs script lines through the fixture and then checks the state they share with the engine: the
// kernel's task list, the static DeltaTime and TimeScale of the clock, the log and the requests
// the shell recorded. The clock tests first plant values a call has to change, so a call that does
// nothing cannot pass. ListedTimers counts entries instead of looking for one, which shows a timer
// listed twice as 2.
class TimerLogAndShellTest : public ScriptApiFixture {
protected:
    int ListedTimers() const
    {
        const auto& running = CPKernel::Instance->RunningTasks();
        return static_cast<int>(std::count(running.begin(), running.end(), CPPtr<CPTask>(timer)));
    }
};
}  // namespace

TEST_F(TimerLogAndShellTest, TheTimerStopsAndStartsAndIsNeverListedTwice)
{
    ASSERT_EQ(Run("StartGlobalTimer()"), "");
    EXPECT_EQ(ListedTimers(), 1);
    EXPECT_EQ(Call("IsTimerStopped()"), "false");
    CPGlobalTimer::DeltaTime = 0.5f;
    // The second start adds no entry but still clears the elapsed time, so the 0.5 planted above
    // has to read 0.
    ASSERT_EQ(Run("StartGlobalTimer()"), "");
    EXPECT_EQ(ListedTimers(), 1) << "refused while it runs";
    EXPECT_EQ(CPGlobalTimer::DeltaTime, 0.0f);

    CPGlobalTimer::DeltaTime = 0.5f;
    ASSERT_EQ(Run("StopGlobalTimer()"), "");
    EXPECT_EQ(Call("IsTimerStopped()"), "true");
    EXPECT_TRUE(timer->IsKilled());
    EXPECT_EQ(CPGlobalTimer::DeltaTime, 0.0f);
    // Stopping marks the task killed and leaves its entry in the list until the kernel unlinks it.
    // A start in between has to clear that mark; adding an entry would make the count 2.
    ASSERT_EQ(Run("StartGlobalTimer()"), "") << "in the same frame, before the kernel unlinked it";
    EXPECT_EQ(Call("IsTimerStopped()"), "false");
    EXPECT_EQ(ListedTimers(), 1);
    EXPECT_FALSE(timer->IsKilled()) << "the kernel keeps its one entry";
}

TEST_F(TimerLogAndShellTest, ClearingTheTimerEndsSlowMotion)
{
    struct Case {
        const char* call;
        // The one result that differs between the two calls: ClearTimer leaves the planted factor
        // of 0.5, ClearGlobalTimer puts it back to 1.
        float frequencyAfter;
    } cases[] = {{"ClearTimer()", 0.5f}, {"ClearGlobalTimer()", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CPGlobalTimer::DeltaTime = 0.1f;
        CPGlobalTimer::TimeScale = 0.3f;
        CNSound::SetFrequencyFactor(0.5f);
        ASSERT_EQ(Run(c.call), "");
        EXPECT_EQ(CPGlobalTimer::DeltaTime, 0.0f);
        EXPECT_EQ(CPGlobalTimer::TimeScale, 1.0f);
        EXPECT_EQ(CNSound::FrequencyFactor(), c.frequencyAfter);
    }
}

TEST_F(TimerLogAndShellTest, SaveLogWritesItsTextAsItIsAndDumpObjectsEndsWithTheNodeCounters)
{
    m_log.clear();
    // Used as a format string, this text would have its %s and %d replaced; it has to arrive
    // unchanged.
    ASSERT_EQ(Run("SaveLog('100%s done %d')"), "");
    ASSERT_FALSE(m_log.empty());
    EXPECT_EQ(m_log.back(), "100%s done %d");
    ASSERT_EQ(Run("DumpObjects()"), "");
    // Twelve counter lines end the dump, and SaveLog's line stands before them, hence 13. The
    // check also keeps size() - 12 from wrapping below zero.
    ASSERT_GE(m_log.size(), 13u);
    EXPECT_EQ(m_log[m_log.size() - 12].rfind("Render nodes - ", 0), 0u);
    EXPECT_EQ(m_log.back().rfind("Deleted layer nodes - ", 0), 0u);
}

TEST_F(TimerLogAndShellTest, ExecuteOpensWebPagesAndTheWorkingFoldersFilesOnly)
{
    TempWorkingFolder::PutFile("Docs/Readme.txt", "read me");
    const std::filesystem::path here = std::filesystem::current_path();
    const std::string outside = here.parent_path().string();
    // The file really exists one level up, so its refusals come from where it lies and not from
    // its absence.
    TempWorkingFolder::PutFile((here.parent_path() / "secret.txt").string(), "secret");
    struct Case {
        const char* directory;
        const char* file;
        bool opens;
        std::string fileOpened;
        std::string folder;
    } cases[] = {
        {"", "https://kestrava.example/news", true, "https://kestrava.example/news", ""},
        {"docs", "README.TXT", true, (here / "Docs/Readme.txt").string(), "Docs"},
        {"", "docs\\\\readme.txt", true, (here / "Docs/Readme.txt").string(), "."},
        {"", "../secret.txt", false, "", ""},
        {"..", "secret.txt", false, "", ""},
        {outside.c_str(), "secret.txt", false, "", ""},
        {"", "file:///etc/passwd", false, "", ""},
        {"", "missing.txt", false, "", ""},
        {"Docs", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " | " + c.file);
        const std::size_t before = shell.Requests().size();
        ASSERT_EQ(Run(std::string("Execute('") + c.directory + "', '" + c.file + "', '-a \"b c\"')"), "");
        // The shell keeps the requests of earlier cases, so each case compares with the count
        // taken just before it.
        ASSERT_EQ(shell.Requests().size(), before + (c.opens ? 1 : 0));
        if (!c.opens)
            continue;
        EXPECT_EQ(shell.Requests().back().file, c.fileOpened);
        EXPECT_EQ(shell.Requests().back().folder, c.folder);
        // The quotes group "b c" into one argument and are themselves dropped.
        EXPECT_EQ(shell.Requests().back().arguments, (std::vector<std::string>{"-a", "b c"}));
    }
    std::filesystem::remove(here.parent_path() / "secret.txt");
}
