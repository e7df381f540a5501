/*
 * Holds the tables of native script functions to a fixed list of names and checks that a fresh Lua
 * state receives them. The expected names are written out per table, and the tables are walked
 * entry by entry up to the one with a null name. The tests then compare order, look for null
 * functions and for names repeated across tables, and check the pairs of names that share one
 * function. The last test registers everything in a real state and reads each global back. Update
 * is handled apart, as it belongs to no table but is still a global.
 */
#include "ScriptApi/Registration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Script/LuaScript.h"
#include "Script/ScriptFunctions.h"
#include "ScriptApi/FunctionTables.h"

namespace {
using Names = std::vector<std::string>;

// The scripts' interface: every native function in registration order, table by table.
const Names kObjectCommandOrder = {
    "GetDeltaTime", "AddRef", "DumpObjects", "Release", "SendCommandByName", "SendCommandByObject",
    "SendCommandByCategory", "SetNextCommand", "GetCurrentCommand", "GetCurrentParams",
    "PointerToString", "StringToPointer", "SetPTransformation", "CheckString", "GetChildObject",
    "SetVisible", "SetCollision", "SplitString", "LoadRenderObject", "DrawDynamicObject",
    "SetAnimation", "GetParentObject", "ActivateObject", "DeactivateObject", "SetFade",
    "LockButton", "UnlockButton", "KillAllTasks", "ToInt", "PlayMusic",
};
// DeactivateInterface and GetInt share their C functions with DeactivateObject and ToInt in the
// table above. SetDifficulty and GetDifficult stand here, while SetDifficult and GetDifficulty
// stand in the next table. All four are separate names that scripts can call, so none can be
// dropped as a misspelling.
const Names kMenuLevelAndShopOrder = {
    "SetKills", "GetChar", "GetAICount", "InitPlayer", "Shot", "GetEnemyData", "StopScript",
    "CrossPlayerRay", "ClearTimer", "SetActions", "PlaySpecialSound3D", "PlaySpecialSound",
    "UpdateInterface", "CreateInterface", "ActivateInterface", "DeactivateInterface",
    "SetDefaultCamera", "InitLevel", "StartLevel", "StopLevel", "DeleteLevel", "SetCameraPos",
    "SetCameraZAngle", "SetCarParams", "SetWeaponPos", "CrossInterfaceRay", "GetWeaponInfo",
    "GetMineInfo", "GetSuperWeaponInfo", "GetBumperInfo", "GetEquipmentInfo", "GetArmorInfo",
    "GetEngineInfo", "GetWeaponNames", "GetMineNames", "GetSuperWeaponNames", "GetBumperNames",
    "GetEquipmentNames", "GetArmorNames", "GetEngineNames", "SetWindowVisible",
    "SetWindowPosition", "SetText", "SetTextString", "SaveLog", "GetCarInfo", "SetCarInfo",
    "SetMoney", "GetMoney", "IsValidGameDataName", "AddEnemy", "GetPlayerPosition",
    "GetPositionForEnemy", "GetEnemyType", "LoadMissionInfo", "GetCheckPointInfo",
    "IsEnemySourceNear", "GetCheckPointsCount", "UpdateInterfaceBuffers", "SetLevelTime",
    "SetBonus", "CommitCarSettings", "SmartBomb", "SetWindowPositionShop", "StopSounds",
    "PlayMusicNoLoop", "GetSoundVolume", "SetSoundVolume", "GetMusicVolume", "SetMusicVolume",
    "GetMouse", "SetMouse", "GetBrightness", "SetBrightness", "GetMusicName", "GetActionNames",
    "SetAssignKey", "SetAction", "GetCurrentMission", "SetCurrentMission", "SaveGame", "LoadGame",
    "GetSaves", "ChangeCheckpointPosition", "AutoSetting", "GetCurrentResolution", "DumpAIInfo",
    "SetDifficulty", "GetDifficult", "IsTimerStopped", "GetString", "GetInt", "SaveActions",
    "Execute", "GetScreenSize",
};
const Names kScoreCarAndPlayOrder = {
    "AddScore", "GetScore", "IsInTable", "SetScoreLine", "GetScoreLine", "PlayerShot", "Jump",
    "SetCursor", "EngineState", "GetCursor", "PlayVideo", "StopVideo", "UpdateScore", "UpdateTime",
    "ShowCheckPoint", "KillPlayer", "DamagePlayer", "SetShot", "SetMineShot", "IsRigid",
    "StartAnimation", "FindObject", "SetCurrentWeapon", "SetPrevWeapon", "SetNextWeapon",
    "GetRealCarInfo", "GetWindowPosition", "InitGameInterface", "UpdateGameInterface",
    "StopGlobalTimer", "StartGlobalTimer", "ClearGlobalTimer", "SetDifficult", "GetDifficulty",
    "GetPlayerDirection", "GetMoveDirection", "GetRotateDirection",
};

// The functions a table registers, by name.
std::map<std::string, lua_CFunction> Registered(const luaL_Reg* table)
{
    // The map loses the order and keeps the last entry of a repeated name, so it serves for
    // looking functions up. Order and repeats are checked on the tables themselves.
    std::map<std::string, lua_CFunction> functions;
    for (const luaL_Reg* entry = table; entry->name; ++entry)
        functions[entry->name] = entry->func;
    return functions;
}

// The names of a table, in order.
Names NamesOf(const luaL_Reg* table)
{
    Names names;
    // A luaL_Reg table carries no length. An entry with a null name ends it, and without that
    // entry the loop would run past the array.
    for (const luaL_Reg* entry = table; entry->name; ++entry)
        names.push_back(entry->name);
    return names;
}

}  // namespace

TEST(RegistrationTest, EveryTableKeepsTheRegistrationOrderOfItsNames)
{
    struct Table {
        const char* label;
        const luaL_Reg* functions;
        // A reference is enough, as the lists live at namespace scope and outlast the test.
        const Names& order;
    } tables[] = {{"object and command", kObjectCommandFunctions, kObjectCommandOrder},
                  {"menu, level and shop", kMenuLevelAndShopFunctions, kMenuLevelAndShopOrder},
                  {"score, car and play", kScoreCarAndPlayFunctions, kScoreCarAndPlayOrder}};
    // Starting with Update makes a table entry of that name count as a repeat, since both would be
    // set as the same global.
    std::set<std::string> seen = {"Update"};
    for (const Table& table : tables) {
        SCOPED_TRACE(table.label);
        EXPECT_EQ(NamesOf(table.functions), table.order);
        // The set is shared by the three tables, so a name repeated in another table is found as
        // well. Lua would not complain: the later registration simply replaces the earlier global.
        for (const luaL_Reg* entry = table.functions; entry->name; ++entry) {
            EXPECT_NE(entry->func, nullptr) << entry->name;
            EXPECT_TRUE(seen.insert(entry->name).second) << entry->name << " registered twice";
        }
    }
}

// Adding a function means adding its name to its list and raising both that list's size and the
// total here. The sizes add up to 30 + 95 + 37 = 162, and Update makes 163. A name listed twice
// would take one place in the set and leave the total short.
TEST(RegistrationTest, TheOrderHoldsEveryNameOnce)
{
    EXPECT_EQ(kObjectCommandOrder.size(), 30u);
    EXPECT_EQ(kMenuLevelAndShopOrder.size(), 95u);
    EXPECT_EQ(kScoreCarAndPlayOrder.size(), 37u);
    std::set<std::string> names = {"Update"};
    for (const Names* order : {&kObjectCommandOrder, &kMenuLevelAndShopOrder, &kScoreCarAndPlayOrder})
        names.insert(order->begin(), order->end());
    EXPECT_EQ(names.size(), 163u);
}

TEST(RegistrationTest, TheTwoSharedFunctionsAreOneFunctionEach)
{
    const auto objects = Registered(kObjectCommandFunctions);
    const auto game = Registered(kMenuLevelAndShopFunctions);
    // Function pointers are compared, so two separate functions with equal behaviour would fail. A
    // fix to the shared function reaches both names.
    for (const auto& [own, shared] : {std::pair{"DeactivateObject", "DeactivateInterface"}, std::pair{"ToInt", "GetInt"}}) {
        const auto first = objects.find(own);
        const auto second = game.find(shared);
        // An end iterator must not be dereferenced, so a missing name stops the test here.
        ASSERT_TRUE(first != objects.end() && second != game.end()) << own << " and " << shared;
        EXPECT_EQ(first->second, second->second) << own << " and " << shared;
    }
}

TEST(RegistrationTest, AStateGetsUpdateAndEveryTableAsGlobals)
{
    // RegisterScriptFunctions is handed only the state, so the list of tables has to be set before
    // the call.
    SetScriptFunctionTables(GameScriptFunctionTables());
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);
    lua_getglobal(state, "Update");
    EXPECT_EQ(lua_tocfunction(state, -1), ScriptUpdate);
    // Each lookup pushes one value. Lua promises only 20 free stack slots, so without the pops the
    // loops below, with 162 names, would overrun the stack.
    lua_pop(state, 1);
    for (const luaL_Reg* table : {kObjectCommandFunctions, kMenuLevelAndShopFunctions, kScoreCarAndPlayFunctions}) {
        for (const luaL_Reg* entry = table; entry->name; ++entry) {
            lua_getglobal(state, entry->name);
            EXPECT_EQ(lua_tocfunction(state, -1), entry->func) << entry->name;
            lua_pop(state, 1);
        }
    }
    lua_close(state);
    // The list of tables outlives this state, so it is emptied to keep later tests from
    // registering these functions.
    SetScriptFunctionTables({});
}
