// The argument rules every script function keeps: checked reads raise an argument error and
// nothing else does; missing, mistyped, dead, foreign and wrong-kind handles make a function do
// nothing and give its empty results; numbers, booleans and texts read the way the rules say.
#include <gtest/gtest.h>

#include <string>

#include "ScriptApiFixture.h"

namespace {
int g_notAnObject = 0;

// Gives the Lua snippets in the tables below a set of named globals: obj and script are live, dead
// names a deleted object and junk an address that was no object. RunCases passes each snippet to
// Call and compares what comes back.
class ArgumentRulesTest : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        // Loading needs the render object manager, so it follows the base SetUp. The member keeps
        // the one reference that the handle test counts.
        object = CPRenderObjectManager::Instance->Load("box.rdf", 20);
        SetHandle("obj", object.Get());
        SetHandle("script", caller.Get());
        CPPtr<CPGameObject> gone = MakeManaged<CPGameObject>("gone");
        // The handle is stored while the object lives. Clearing the pointer and collecting garbage
        // then deletes the object, so dead keeps an address that is no longer managed.
        SetHandle("dead", gone.Get());
        gone = nullptr;
        CPManagedObject::CollectGarbage();
        lua_pushlightuserdata(caller->State(), &g_notAnObject);
        lua_setglobal(caller->State(), "junk");
    }
    void TearDown() override
    {
        // Gives the reference back before the base fixture takes its own parts down.
        object = nullptr;
        ScriptApiFixture::TearDown();
    }

public:
    // An empty results text and a null one differ: "" means that the call ran and returned
    // nothing, null that it must raise an argument error.
    struct Case {
        const char* call;
        const char* results;  // joined by "|"; null: an argument error
    };

protected:
    void RunCases(const char* group, const Case* begin, const Case* end)
    {
        for (const Case* c = begin; c != end; ++c) {
            SCOPED_TRACE(std::string(group) + ": " + c->call);
            // Call returns the results joined by "|", or the error text if the snippet failed, so
            // both kinds of expectation are checked on the same string.
            const std::string results = Call(c->call);
            if (c->results)
                EXPECT_EQ(results, c->results);
            else
                EXPECT_NE(results.find("bad argument"), std::string::npos) << results;
        }
    }

    CPPtr<CPGameObject> object;
};

using Case = ArgumentRulesTest::Case;

// Checked reads, and only they, end the calling script.
const Case kCheckedReads[] = {
    {"SendCommandByName(nil, 'a', 'b')", nullptr},
    {"SendCommandByName('caller', 'a')", nullptr},
    {"SendCommandByCategory('interface', {}, 'b')", nullptr},
    {"SendCommandByObject(obj, 'a')", nullptr},
    {"SendCommandByObject(nil, {}, {})", ""},
    {"StringToPointer()", nullptr},
    {"CheckString(true)", nullptr},
    {"CheckString()", nullptr},
    {"GetChildObject(obj)", nullptr},
    {"GetChildObject(nil, {})", nullptr},
    {"SplitString('a,b', nil)", nullptr},
    {"LoadRenderObject('box.rdf')", nullptr},
    {"LoadRenderObject('box.rdf', 'front')", nullptr},
    {"LoadRenderObject(nil, 20)", nullptr},
    {"FindObject(obj, false)", nullptr},
    {"PlaySpecialSound()", nullptr},
    {"PlaySpecialSound3D({}, 1, 2, 3)", nullptr},
    {"Execute('', 'readme.txt')", nullptr},
    {"PlayMusic({})", ""},
    {"SaveLog(nil)", ""},
    {"SetAction({}, false)", ""},
    {"SetAnimation(obj, {}, 'fast', {}, nil, 5)", ""},
};

// Handles that name no live object of the kind a function wants.
const Case kHandles[] = {
    {"SetNextCommand(nil)", "false"},
    {"SetNextCommand(obj)", "false"},
    {"SetNextCommand(dead)", "false"},
    {"SetNextCommand(junk)", "false"},
    {"SetNextCommand(42)", "false"},
    {"GetCurrentCommand(obj)", ""},
    {"GetCurrentParams(junk)", ""},
    {"StopScript(obj)", ""},
    {"GetChildObject(nil, 'box')", "handle:0"},
    {"GetChildObject(script, 'box')", "handle:0"},
    {"GetChildObject(dead, 'box')", "handle:0"},
    {"FindObject(junk, 'lid')", "handle:0"},
    {"GetParentObject(script)", "handle:0"},
    {"GetParentObject(obj)", "handle:0"},
    {"SetVisible(dead, false)", ""},
    {"SetCollision(junk, false)", ""},
    {"SetPTransformation(script, 1, 2, 3)", ""},
    {"ActivateObject(dead, 5)", ""},
    {"DeactivateObject(junk)", ""},
    {"DeactivateInterface(script)", ""},
    {"DrawDynamicObject('obj')", ""},
    {"StartAnimation(dead, 'run', 1, script)", ""},
    {"AddRef(junk)", ""},
    {"Release(dead)", ""},
    {"PointerToString(nil)", "0"},
    {"PointerToString(dead)", "0"},
    {"PointerToString(junk)", "0"},
    {"StringToPointer('12345')", "handle:0"},
    {"StringToPointer(0)", "handle:0"},
};

// Numbers, booleans and texts, missing or of other types.
const Case kReads[] = {
    {"ToInt()", "0"},
    {"ToInt('2.7')", "2"},
    {"ToInt(-2.7)", "-2"},
    {"GetInt(2.7)", "2"},
    {"GetInt(-0.5)", "0"},
    {"ToInt(0/0)", "0"},
    {"ToInt(1e300)", "2147483647"},
    {"ToInt({})", "0"},
    {"GetChar()", ""},
    {"GetChar(65)", "A"},
    {"GetChar(321.9)", "A"},
    {"GetChar(0)", ""},
    {"GetChar('66')", "B"},
    {"type(CheckString(5))", "string"},
    {"CheckString('x', 'y')", "y"},
    {"SplitString('', ',')", ""},
    {"SplitString('a,b,c', ',')", "a|b|c"},
    {"SplitString('a,b,,c', ',,')", "a,b|c"},
    {"SplitString(' a , \"b,c\" , d ', ',')", "a|b,c|d"},
    {"SplitString('a,b,', ',')", "a|b"},
    {"SplitString(',a', ',')", "|a"},
    {"SplitString('a,b', '')", "a,b"},
    {"SplitString(12.5, '.')", "12|5"},
    {"SetFade('dark')", ""},
    {"GetDifficult()", "0"},
    {"GetDifficulty()", "true"},
    {"IsTimerStopped()", "false"},
    {"PlaySpecialSound('nothing')", ""},
    {"PlaySpecialSound3D(7)", ""},
    {"GetMusicName()", ""},
    {"GetScreenSize()", "64|48"},
    {"GetCurrentResolution()", "64"},
};

}  // namespace

TEST_F(ArgumentRulesTest, OnlyTheCheckedReadsRaiseArgumentErrors)
{
    // The order of reads inside a function shows here. SendCommandByObject(nil, {}, {}) does
    // nothing because its texts are not checked without an object, while GetChildObject(nil, {})
    // fails because its name is checked even then.
    RunCases("checked", std::begin(kCheckedReads), std::end(kCheckedReads));
}

TEST_F(ArgumentRulesTest, HandlesOfNoLiveObjectOfTheKindDoNothing)
{
    RunCases("handle", std::begin(kHandles), std::end(kHandles));
    EXPECT_FALSE(caller->IsKilled()) << "StopScript was given an object, not a script";
    // The rows called AddRef, Release and SetVisible on dead or stray handles; an unchanged count
    // and visibility show that none of this landed on the live object.
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_TRUE(object->IsVisible());
}

TEST_F(ArgumentRulesTest, ArgumentsReadAsTheirKindSays)
{
    // Numbers are cut toward zero and held to the int range, so -2.7 gives -2 and 1e300 gives
    // 2147483647. GetChar keeps the low byte: 321.9 becomes 321, and 321 - 256 = 65 is A.
    // SplitString matches its separator whole, so ',,' leaves "a,b" in one piece; a separator at
    // the end adds no empty field, but one at the start does.
    RunCases("read", std::begin(kReads), std::end(kReads));
}

TEST_F(ArgumentRulesTest, AnArgumentErrorEndsTheCallingScriptOnly)
{
    // The call lacks its second argument. The assignments on either side of it show where the
    // script stopped.
    TempWorkingFolder::PutFile("Data/Scripts/faulty.lua", "reached = 1 LoadRenderObject('box.rdf') reached = 2");
    CPPtr<CPLuaScript> faulty = MakeManaged<CPLuaScript>();
    faulty->Load("faulty");
    ASSERT_TRUE(faulty->Start());
    faulty->Update();
    EXPECT_TRUE(faulty->IsKilled());
    lua_getglobal(faulty->State(), "reached");
    // Still 1, so the script ran up to the faulty call and no further. Its state can be read
    // although the script is killed.
    EXPECT_EQ(lua_tonumber(faulty->State(), -1), 1);
    lua_pop(faulty->State(), 1);
    // The caller runs a frame after the failure, to show that the error stayed within the script
    // that made it.
    caller->Update();
    EXPECT_FALSE(caller->IsKilled());
}
