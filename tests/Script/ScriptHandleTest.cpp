/*
 * Checks the two forms a script handle takes, decimal text and a light userdata value on the Lua
 * stack. In both, the handle is the object's address, and reading it back gives the object while
 * it lives and null otherwise. The fixture opens a bare Lua state for each test and collects
 * garbage after closing it, so objects dropped by one test do not linger into the next.
 */
#include "Script/ScriptHandle.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <lua.hpp>

#include "Script/LuaScript.h"

namespace {
// A managed object that is not a script.
class CPPlainObject : public CPManagedObject {
public:
    MANAGED_CLASS(CPPlainObject, "CPPlainObject")
};

class ScriptHandleTest : public ::testing::Test {
protected:
    void SetUp() override { state = luaL_newstate(); }
    void TearDown() override
    {
        lua_close(state);
        CPManagedObject::CollectGarbage();
    }
    lua_State* state = nullptr;
};
}  // namespace

TEST_F(ScriptHandleTest, TextHandlesAreSixtyFourBitAndNameOnlyLiveObjects)
{
    CPPtr<CPPlainObject> object = MakeManaged<CPPlainObject>();
    const std::string text = HandleToText(object.Get());
    // The address is taken after the cast to CPManagedObject, because a base part may lie at
    // another address than the derived object and the text names the base.
    EXPECT_EQ(text, std::to_string(reinterpret_cast<std::intptr_t>(static_cast<CPManagedObject*>(object.Get()))));
    EXPECT_EQ(HandleFromText(text.c_str()), object.Get());
    EXPECT_EQ(HandleFromText((" " + text + ",1.0").c_str()), object.Get()) << "read as far as it is a number";

    // The low 32 bits alone, as a 32-bit "%d" would have written them, name nothing.
    const auto address = reinterpret_cast<std::uintptr_t>(static_cast<CPManagedObject*>(object.Get()));
    // Below 4 GiB the low half is the whole address and would resolve, so the check is skipped
    // there. Above it, 0x7F0012345678 cut to 0x12345678 is written as 305419896, which must give
    // null.
    if (address > 0xFFFFFFFFu) {
        EXPECT_EQ(HandleFromText(std::to_string(static_cast<std::int32_t>(address)).c_str()), nullptr);
    }

    // The last text is above 9223372036854775807, the largest signed 64-bit value, so overflow is
    // covered too.
    for (const char* unknown : {"0", "", "abc", "-1", "99999999999999999999"})
        EXPECT_EQ(HandleFromText(unknown), nullptr) << unknown;
    EXPECT_EQ(HandleFromText(nullptr), nullptr);
    EXPECT_EQ(HandleToText(nullptr), "0");

    object = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(HandleFromText(text.c_str()), nullptr) << "a deleted object's handle is empty";
}

TEST_F(ScriptHandleTest, StackHandlesAreLightValuesCheckedAgainstLiveObjects)
{
    CPPtr<CPPlainObject> object = MakeManaged<CPPlainObject>();
    CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>("probe");
    int notAnObject = 0;

    // The order of the pushes fixes the indexes read below: 1 object, 2 empty handle, 3 stray
    // address, 4 number, 5 full userdata, 6 script. Index 9 lies beyond the top.
    PushHandle(state, object.Get());
    PushHandle(state, nullptr);
    lua_pushlightuserdata(state, &notAnObject);
    lua_pushnumber(state, 12);
    lua_newuserdata(state, 16);
    PushHandle(state, script.Get());

    EXPECT_EQ(ArgHandle(state, 1), object.Get());
    EXPECT_EQ(lua_type(state, 2), LUA_TLIGHTUSERDATA) << "an empty handle is not nil";
    EXPECT_EQ(ArgHandle(state, 2), nullptr);
    EXPECT_EQ(ArgHandle(state, 3), nullptr);
    EXPECT_EQ(ArgHandle(state, 4), nullptr);
    EXPECT_EQ(ArgHandle(state, 5), nullptr);
    EXPECT_EQ(ArgHandle(state, 9), nullptr) << "a missing argument";
    EXPECT_EQ(ArgObject<CPLuaScript>(state, 6), script.Get());
    EXPECT_EQ(ArgObject<CPLuaScript>(state, 1), nullptr) << "an object of another kind";
}
