#include <gtest/gtest.h>

#include "Script/ScriptManager.h"

TEST(ScriptCommandsTest, CommandsReachRunningScriptsUpToTheQueueLimit)
{
    auto* manager = new CPScriptManager;
    CPPtr<CPLuaScript> running(new CPLuaScript("Main", "action_listener"));
    CPPtr<CPLuaScript> idle(new CPLuaScript("idle", "action_listener"));
    running->Start();
    manager->AddScript(running);
    manager->AddScript(idle);
    EXPECT_EQ(manager->FindScript("MAIN").Get(), running.Get());
    EXPECT_FALSE(manager->FindScript("nothing"));

    for (int i = 0; i < 150; ++i)
        manager->SendCommandByCategory("action_listener", "key_action", "fire,1");
    EXPECT_EQ(running->Commands().size(), CPLuaScript::kQueueLimit + 1);
    EXPECT_TRUE(idle->Commands().empty());
    EXPECT_EQ(running->Commands().front().parameters, (std::vector<std::string>{"fire", "1"}));
    manager->SendCommandByCategory("nobody", "x", "");

    struct Case {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {{"", {}}, {",", {"", ""}}, {"\"a,b\",c", {"a,b", "c"}}, {"one", {"one"}}};
    for (const Case& c : cases)
        EXPECT_EQ(CPScriptManager::SplitParameters(c.text), c.fields) << c.text;
    delete manager;
    running = nullptr;
    idle = nullptr;
    CPManagedObject::CollectGarbage();
}
