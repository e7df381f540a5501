/*
 * Runs the script manager against a list.dat written by the tests and checks what LoadList files:
 * a script's name, kind and categories, and the lines it passes over or stops at. Category
 * membership is observed from outside, by sending a command to the category and seeing whether the
 * script's queue grows. The manager is made after the base fixture is set up and deleted before it
 * is torn down; one test deletes it early to look at shutdown.
 */
#include "Script/ScriptManager.h"

#include "ScriptFixture.h"
#include "Support/Fuzz.h"

namespace {
// Has no end of its own, so a script running it is still going after its first frame.
const char* kLoop = "while true do Update() end";
}

class ScriptManagerTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        manager = new CPScriptManager;
    }
    void TearDown() override
    {
        // The shutdown test has already deleted the manager and left null here, which delete
        // accepts.
        delete manager;
        ScriptFixture::TearDown();
    }

    static void PutList(const std::string& text) { TempWorkingFolder::PutFile("Data/Scripts/list.dat", text); }

    // Starts the script and sends one command to the category; whether the script got it.
    bool ListedUnder(const std::string& category, const CPPtr<CPLuaScript>& script)
    {
        // The count is taken after Start, so nothing queued before the send can make the answer
        // true.
        script->Start();
        const size_t before = script->Commands().size();
        manager->SendCommandByCategory(category, "probe", "");
        return script->Commands().size() > before;
    }

    CPScriptManager* manager = nullptr;
};

TEST_F(ScriptManagerTest, ListLinesFileScriptsByNameKindAndCategory)
{
    for (const char* name : {"main", "lvl", "bare", "gap", "section", "menu"})
        PutScript(name, kLoop);
    // Fields are split at single spaces: the two spaces in the gap line leave its kind empty and
    // make t_system its category. T_LEVEL in capitals matches no kind, and the brackets around
    // section are dropped from its name.
    PutList("// the game's scripts\n"
            "Main t_system Main Interface\n"
            "/* a block\n"
            "   of comments */\n"
            "lvl T_LEVEL\n"
            "bare\n"
            "gap  t_system\n"
            "[section]\n"
            "menu t_interface interface\n");
    EXPECT_TRUE(manager->LoadList());

    CPPtr<CPLuaScript> main = manager->FindScript("main");
    ASSERT_TRUE(main);
    EXPECT_EQ(manager->FindScript("Main"), main) << "look-ups are in lower case";
    EXPECT_EQ(main->Kind(), CPLuaScript::kKindSystem);
    EXPECT_EQ(main->Categories(), (std::vector<std::string>{"main", "interface"}));
    EXPECT_NE(main->State(), nullptr);
    EXPECT_TRUE(Logged(3, "Data\\Scripts\\main.lua"));

    EXPECT_EQ(manager->FindScript("lvl")->Kind(), CPLuaScript::kKindNone);
    EXPECT_TRUE(manager->FindScript("bare")->Categories().empty());
    EXPECT_EQ(manager->FindScript("gap")->Kind(), CPLuaScript::kKindNone);
    EXPECT_EQ(manager->FindScript("gap")->Categories(), (std::vector<std::string>{"t_system"}));
    EXPECT_EQ(manager->FindScript("section")->Kind(), CPLuaScript::kKindNone);

    CPPtr<CPLuaScript> menu = manager->FindScript("menu");
    EXPECT_TRUE(ListedUnder("interface", main));
    EXPECT_TRUE(ListedUnder("interface", menu));
    EXPECT_TRUE(ListedUnder("t_system", manager->FindScript("gap")));
    // Categories are filed in lower case but looked up as given, unlike names, so a capital letter
    // in the request misses the script.
    EXPECT_FALSE(ListedUnder("Interface", menu));
}

TEST_F(ScriptManagerTest, AnEmptyListLoadsNothingAndAMissingOneFails)
{
    EXPECT_FALSE(manager->LoadList());
    PutList("// nothing here\n\n");
    EXPECT_TRUE(manager->LoadList());
    EXPECT_FALSE(manager->FindScript("main")) << "start-up then runs without a main script";
}

TEST_F(ScriptManagerTest, AMissingScriptFileStopsTheListThereAndKeepsWhatWasFiled)
{
    PutScript("first", kLoop);
    PutScript("broken", "this is not a script");
    PutScript("last", kLoop);
    // A compile failure does not stop the load, but an absent file does: first and broken are
    // filed, then LoadList returns false before it reaches last.
    PutList("first t_system boot\nbroken t_level\nabsent t_system\nlast t_system boot\n");
    EXPECT_FALSE(manager->LoadList());
    EXPECT_TRUE(manager->FindScript("first"));
    EXPECT_TRUE(manager->FindScript("broken")) << "a script that does not compile is still filed";
    EXPECT_FALSE(manager->FindScript("absent"));
    EXPECT_FALSE(manager->FindScript("last")) << "the lines after the missing file are not read";
    CPPtr<CPLuaScript> first = manager->FindScript("first");
    EXPECT_TRUE(ListedUnder("boot", first)) << "a script filed before the stop keeps working";
}

TEST_F(ScriptManagerTest, ALaterLineOfTheSameNameReplacesTheEarlierScript)
{
    PutScript("dup", kLoop);
    PutList("dup t_level first\ndup t_system second\n");
    EXPECT_TRUE(manager->LoadList());
    CPPtr<CPLuaScript> found = manager->FindScript("dup");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Kind(), CPLuaScript::kKindSystem);
    // This is the script of the second line. Taking over the name did not merge the categories, so
    // it answers to second and not to first.
    EXPECT_FALSE(ListedUnder("first", found)) << "the earlier script keeps the earlier categories";
    EXPECT_TRUE(ListedUnder("second", found));
}

TEST_F(ScriptManagerTest, ShutdownGivesEveryScriptALastReleaseAll)
{
    PutScript("counter", "frames = 0 while true do frames = frames + 1 Update() end");
    PutList("counter t_system\n");
    ASSERT_TRUE(manager->LoadList());
    // This pointer keeps the script alive past the manager's deletion, so its state and queue can
    // still be read. It is also the one reference counted at the end.
    CPPtr<CPLuaScript> counter = manager->FindScript("counter");
    ASSERT_TRUE(counter->Start());
    // This frame takes frames to 1; deleting the manager gives the script one more pass, which
    // makes the 2 checked below.
    RunFrame(*counter);
    delete manager;
    manager = nullptr;
    EXPECT_EQ(CPScriptManager::Instance, nullptr);
    EXPECT_EQ(Global(*counter, "frames"), 2);
    ASSERT_FALSE(counter->Commands().empty());
    EXPECT_EQ(counter->Commands().back().command, "release_all");
    EXPECT_EQ(counter->RefCount(), 1) << "the manager gave back its references";
}

// Whatever list.dat holds, the list loads what it names (paths outside the scripts folder stay
// out of reach) and the scripts it filed take commands by category.
TEST_F(ScriptManagerTest, ListFilesFromAnyBytesLoadCleanly)
{
    CPLog::SetSink([](int, const std::string&) {});
    for (const char* name : {"main", "lvl", "bare"})
        PutScript(name, kLoop);
    const SPFuzzInput input{"// scripts\nMain t_system Main Interface\nlvl T_LEVEL level\nbare\n",
                            {" ", "t_system ", "t_interface ", "t_level ", "main", "../", "..\\", "/*", "*/", "//",
                             "[", "]", "\"", "\r\n"},
                            "\n \"[]/*t_"};
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        // The old manager goes first, so that its destructor, which leaves Instance null, does not
        // run after the new one is in place.
        delete manager;
        manager = new CPScriptManager;
        PutList(std::string(bytes.begin(), bytes.end()));
        manager->LoadList();
        for (const char* category : {"main", "interface", "level", "t_system"})
            manager->SendCommandByCategory(category, "probe", "1");
        // Deletes the scripts released by managers of earlier rounds, which would otherwise pile
        // up over the run.
        CPManagedObject::CollectGarbage();
    }, 750);
    // A floor on the number of rounds, so that a loop that hardly ran does not count as a pass.
    EXPECT_GT(runs, 20);
}
