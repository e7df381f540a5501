/*
 * Commands are sent through the script manager by name, category or object, and the tests look at
 * what lands in the queues of the listed scripts. A script must be started to receive, and it
 * reads its queue by calling NextCommand and then CurrentCommand. The command being handled stays
 * at the front of the queue until the next fetch, which affects both the queue limit and how long
 * a pointer to it holds.
 */
#include <gtest/gtest.h>

#include "Core/ManagedObject.h"
#include "Script/ScriptManager.h"

namespace {
using Fields = std::vector<std::string>;

class ScriptCommandTest : public ::testing::Test {
protected:
    void SetUp() override { manager = new CPScriptManager; }
    void TearDown() override
    {
        // The fixture's references go first and the manager second, so the collection finds the
        // scripts without these holders.
        listener = menu = idle = nullptr;
        delete manager;
        CPManagedObject::CollectGarbage();
    }

    // The name and categories given here are the addresses the tests send to; no script file is
    // loaded.
    CPPtr<CPLuaScript> Listed(const char* name, Fields categories, bool started)
    {
        CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>(name, std::move(categories));
        if (started)
            script->Start();
        manager->AddScript(script);
        return script;
    }

    // Drains the queue and joins the command names in order of arrival. A command already being
    // handled is left behind by the first fetch, so it does not appear in the result.
    static std::string Fetched(CPLuaScript& script)
    {
        std::string fetched;
        while (script.NextCommand())
            fetched += script.CurrentCommand()->command;
        return fetched;
    }

    CPScriptManager* manager = nullptr;
    CPPtr<CPLuaScript> listener, menu, idle;
};
}  // namespace

// Blanks around a field are dropped unless quoted, and a doubled quote inside quotes stands for
// one. An empty field counts only when a comma follows it, so "a,b," gives two fields and ","
// gives one. A quote left open runs to the end of the text.
TEST_F(ScriptCommandTest, ParameterTextSplitsAtCommasWithQuotesGrouping)
{
    struct Case {
        const char* text;
        Fields fields;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"one", {"one"}},
        {"a , \"b,c\" , d", {"a", "b,c", "d"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
        {",", {""}},
        {"a,,b", {"a", "", "b"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"1.000000,2.000000,3.000000", {"1.000000", "2.000000", "3.000000"}},
        {"a,\"b,c", {"a", "b,c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPScriptManager::SplitParameters(c.text), c.fields) << c.text;
}

TEST_F(ScriptCommandTest, AQueueTakesAHundredAndOneCommandsAndTheCurrentOneCounts)
{
    listener = Listed("player", {"action_listener"}, true);
    // The names run from c0 to c101; the last one finds the queue full, which leaves c100 at the
    // back.
    for (int i = 0; i < 102; ++i)
        manager->SendCommandByName("player", "c" + std::to_string(i), "");
    ASSERT_EQ(listener->Commands().size(), 101u);
    EXPECT_EQ(listener->Commands().back().command, "c100");

    // The current command stays queued until the next fetch, so it still takes a place.
    ASSERT_TRUE(listener->NextCommand());
    EXPECT_EQ(listener->CurrentCommand()->command, "c0");
    manager->SendCommandByName("player", "dropped", "");
    EXPECT_EQ(listener->Commands().size(), 101u);
    // This fetch removes c0 and leaves 100 commands, so "late" fills the free place and "later" is
    // dropped.
    ASSERT_TRUE(listener->NextCommand());
    EXPECT_EQ(listener->CurrentCommand()->command, "c1");
    manager->SendCommandByName("player", "late", "");
    manager->SendCommandByName("player", "later", "");
    EXPECT_EQ(listener->Commands().size(), 101u);
    EXPECT_EQ(listener->Commands().back().command, "late");
}

TEST_F(ScriptCommandTest, CommandsAreFetchedFirstInFirstOut)
{
    listener = Listed("player", {"action_listener"}, true);
    EXPECT_FALSE(listener->NextCommand());
    EXPECT_EQ(listener->CurrentCommand(), nullptr);

    // All three ways of sending end in the same queue, so the order holds across them.
    manager->SendCommandByName("player", "A", "1");
    manager->SendCommandByCategory("action_listener", "B", "2,3");
    manager->SendCommandByObject(listener, "C", "");
    ASSERT_TRUE(listener->NextCommand());
    // The pointer is compared again after another send, so the queue must not relocate its
    // elements when it grows at the back.
    const SPScriptCommand* current = listener->CurrentCommand();
    EXPECT_EQ(current->parameters, Fields{"1"});
    // New commands do not move the one being handled.
    manager->SendCommandByName("player", "D", "");
    EXPECT_EQ(listener->CurrentCommand(), current);
    EXPECT_EQ(current->command, "A");
    EXPECT_EQ(Fetched(*listener), "BCD");
    // The fetch that finds nothing left also removes the last command and clears the current one.
    EXPECT_EQ(listener->CurrentCommand(), nullptr);
    EXPECT_TRUE(listener->Commands().empty());
}

TEST_F(ScriptCommandTest, OnlyStartedScriptsUnderTheExactAddressReceive)
{
    listener = Listed("player", {"interface"}, true);
    menu = Listed("menu", {"interface", "interface"}, true);
    idle = Listed("idle", {"interface"}, false);

    manager->SendCommandByCategory("interface", "key", "97");
    EXPECT_EQ(listener->Commands().size(), 1u);
    EXPECT_EQ(menu->Commands().size(), 2u) << "listed twice, two copies";
    EXPECT_TRUE(idle->Commands().empty());

    // Names and categories are case-sensitive, and an unknown name or an empty pointer is passed
    // over without effect.
    manager->SendCommandByName("Player", "key", "");
    manager->SendCommandByCategory("Interface", "key", "");
    manager->SendCommandByName("nobody", "key", "");
    manager->SendCommandByObject(CPPtr<CPLuaScript>(), "key", "");
    manager->SendCommandByObject(idle, "key", "");
    EXPECT_EQ(listener->Commands().size(), 1u);
    EXPECT_TRUE(idle->Commands().empty());

    // Stopping leaves the queued command in place: the count stays at 1, neither growing nor
    // falling to 0.
    listener->Stop();
    manager->SendCommandByName("player", "key", "");
    EXPECT_EQ(listener->Commands().size(), 1u) << "a stopped script takes nothing";
}
