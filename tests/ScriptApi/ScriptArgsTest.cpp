/*
 * Checks how C functions read script arguments and push their results, by registering small probes
 * in a plain Lua state and calling them from chunks. Probe copies its readings into g_read, which
 * the test compares after each chunk; the other functions hand their results back to Lua, where a
 * chunk keeps them in globals for GlobalText to read. The last test runs a loaded script instead,
 * to see what an argument error does to it.
 */
#include "ScriptApi/ScriptArgs.h"

#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "Core/Log.h"
#include "Core/ManagedObject.h"
#include "Script/LuaScript.h"
#include "Support/TempWorkingFolder.h"

namespace {
// What Probe read of its first argument.
struct Reading {
    double number;
    int integer;
    bool boolean;
    std::string text;
};
// Each Probe call overwrites it whole. If a chunk fails before it reaches Probe, the readings of
// the former case are still here.
Reading g_read;

int Probe(lua_State* state)
{
    g_read = {ArgNumber(state, 1), ArgInteger(state, 1), ArgBoolean(state, 1), ArgString(state, 1)};
    return 0;
}

int CheckedText(lua_State* state)
{
    const char* text = ArgCheckedString(state, 1);
    lua_pushstring(state, text);
    return 1;
}

int CheckedNumber(lua_State* state)
{
    lua_pushnumber(state, ArgCheckedNumber(state, 1));
    return 1;
}

int Fields(lua_State* state) { return PushStrings(state, {"a", "", "c"}); }
// Far more strings than PushStrings can place on the stack, so the caller must get no results
// rather than a part of them.
int ManyFields(lua_State* state) { return PushStrings(state, std::vector<std::string>(100000, "x")); }
int PushNames(lua_State* state) { return PushList(state, {"gun", "rocket"}); }

class ScriptArgsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = luaL_newstate();
        luaL_openlibs(state);
        lua_register(state, "Probe", Probe);
        lua_register(state, "CheckedText", CheckedText);
        lua_register(state, "CheckedNumber", CheckedNumber);
        lua_register(state, "Fields", Fields);
        lua_register(state, "ManyFields", ManyFields);
        lua_register(state, "Names", PushNames);
    }
    void TearDown() override { lua_close(state); }

    void Run(const std::string& code)
    {
        // ASSERT_EQ leaves only this helper: a failed chunk is reported, yet the calling test goes
        // on.
        ASSERT_EQ(luaL_dostring(state, code.c_str()), 0) << lua_tostring(state, -1);
    }
    std::string GlobalText(const char* name)
    {
        lua_getglobal(state, name);
        // lua_isstring also accepts numbers, so a count reads as "3". The text is copied before
        // the pop, after which Lua may free it.
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "<none>";
        lua_pop(state, 1);
        return text;
    }

    lua_State* state = nullptr;
};
}  // namespace

TEST_F(ScriptArgsTest, ArgumentsReadByKind)
{
    // Missing and nil read alike, while 0 and '' are true, as in Lua. Integers drop the fraction
    // towards zero (-2.7 gives -2, -0.5 gives 0) and stop at the limits of int, so 1e300 gives
    // 2147483647.
    struct Case {
        const char* argument;
        double number;
        int integer;
        bool boolean;
        const char* text;
    } cases[] = {
        {"", 0, 0, false, ""},  // missing
        {"nil", 0, 0, false, ""},
        {"false", 0, 0, false, ""},
        {"true", 0, 0, true, ""},
        {"0", 0, 0, true, "0"},
        {"''", 0, 0, true, ""},
        {"2.7", 2.7, 2, true, "2.7"},
        {"-2.7", -2.7, -2, true, "-2.7"},
        {"-0.5", -0.5, 0, true, "-0.5"},
        {"'12.5'", 12.5, 12, true, "12.5"},
        {"'abc'", 0, 0, true, "abc"},
        {"{}", 0, 0, true, ""},
        {"1e300", 1e300, 2147483647, true, "1e+300"},
        {"-1e300", -1e300, -2147483647 - 1, true, "-1e+300"},
        {"0/0", 0, 0, true, nullptr},  // NaN: only the integer matters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        Run(std::string("Probe(") + c.argument + ")");
        // A null text marks the NaN case, where a comparison of the number could not hold.
        if (c.text) {
            EXPECT_DOUBLE_EQ(g_read.number, c.number);
            EXPECT_EQ(g_read.text, c.text);
        }
        EXPECT_EQ(g_read.integer, c.integer);
        EXPECT_EQ(g_read.boolean, c.boolean);
    }
}

TEST_F(ScriptArgsTest, CheckedReadsRaiseArgumentErrors)
{
    // pcall turns each raised error into false and a message, so the chunk runs to its end.
    Run("okText = CheckedText(5) okNumber = CheckedNumber('3.5')"
        "a, textError = pcall(CheckedText, {}) b, missingError = pcall(CheckedText)"
        "c, numberError = pcall(CheckedNumber, 'x')");
    EXPECT_EQ(GlobalText("okText"), "5");
    EXPECT_EQ(GlobalText("okNumber"), "3.5");
    EXPECT_NE(GlobalText("textError").find("bad argument #1"), std::string::npos);
    EXPECT_NE(GlobalText("missingError").find("bad argument #1"), std::string::npos);
    EXPECT_NE(GlobalText("numberError").find("bad argument #1"), std::string::npos);
}

TEST_F(ScriptArgsTest, ListsAndFieldsComeBackAsTheConventionSays)
{
    // select('#') counts the empty middle string too. Names returns the count first and then the
    // table.
    Run("count = select('#', Fields()) first, second, third = Fields()"
        "n, names = Names() listed = n .. ':' .. names[1] .. ',' .. names[2] .. ',' .. tostring(names[3])"
        "many = select('#', ManyFields())");
    EXPECT_EQ(GlobalText("count"), "3");
    EXPECT_EQ(GlobalText("second"), "");
    EXPECT_EQ(GlobalText("third"), "c");
    EXPECT_EQ(GlobalText("listed"), "2:gun,rocket,nil");
    EXPECT_EQ(GlobalText("many"), "0") << "more results than the stack can hold give none";
}

TEST(ScriptArgsErrorTest, ACheckedReadErrorEndsTheCallingScript)
{
    TempWorkingFolder folder;
    // The failing call stands between two assignments, so frames tells how far the script got.
    TempWorkingFolder::PutFile("Data/Scripts/caller.lua", "frames = 1 CheckedText({}) frames = 2");
    std::vector<std::string> log;
    // The sink holds log by reference and must not outlive it.
    CPLog::SetSink([&](int, const std::string& message) { log.push_back(message); });
    {
        CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>();
        script->Load("caller");
        lua_register(script->State(), "CheckedText", CheckedText);
        ASSERT_TRUE(script->Start());
        script->Update();
        EXPECT_TRUE(script->IsKilled());
        lua_getglobal(script->State(), "frames");
        EXPECT_EQ(lua_tonumber(script->State(), -1), 1);
    }
    CPLog::SetSink({});
    CPManagedObject::CollectGarbage();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("bad argument #1 to 'CheckedText'"), std::string::npos);
}
