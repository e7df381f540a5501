/*
 * Pairs the names scripts call with native C++ functions, in three constant tables, and hands
 * those tables out in registration order. A table is a bare array with no stored length, so the
 * closing pair of nulls is what marks its end, and a new entry must go before that pair. The name
 * on the left is what a script writes and need not match the function on the right:
 * DeactivateInterface runs DeactivateObject, and GetInt runs ToInt. No Lua state is touched here;
 * the caller receives pointers to the tables and does the registering with them.
 */
#include "ScriptApi/Registration.h"

#include "ScriptApi/CommandFunctions.h"
#include "ScriptApi/EnemyFunctions.h"
#include "ScriptApi/FunctionTables.h"
#include "ScriptApi/GameInterfaceFunctions.h"
#include "ScriptApi/InterfaceFunctions.h"
#include "ScriptApi/KeyFunctions.h"
#include "ScriptApi/LevelFunctions.h"
#include "ScriptApi/MissionFunctions.h"
#include "ScriptApi/ObjectFunctions.h"
#include "ScriptApi/PlayerFunctions.h"
#include "ScriptApi/SettingsFunctions.h"
#include "ScriptApi/ShopFunctions.h"
#include "ScriptApi/SoundFunctions.h"
#include "ScriptApi/TimerAndLogFunctions.h"
#include "ScriptApi/UtilityFunctions.h"
#include "ScriptApi/VideoFunctions.h"

using namespace ScriptApi;

// Commands, scripts, objects and utilities, in their registration order.
const luaL_Reg kObjectCommandFunctions[] = {
    {"GetDeltaTime", GetDeltaTime},
    {"AddRef", AddRef},
    {"DumpObjects", DumpObjects},
    {"Release", Release},
    {"SendCommandByName", SendCommandByName},
    {"SendCommandByObject", SendCommandByObject},
    {"SendCommandByCategory", SendCommandByCategory},
    {"SetNextCommand", SetNextCommand},
    {"GetCurrentCommand", GetCurrentCommand},
    {"GetCurrentParams", GetCurrentParams},
    {"PointerToString", PointerToString},
    {"StringToPointer", StringToPointer},
    {"SetPTransformation", SetPTransformation},
    {"CheckString", CheckString},
    {"GetChildObject", GetChildObject},
    {"SetVisible", SetVisible},
    {"SetCollision", SetCollision},
    {"SplitString", SplitString},
    {"LoadRenderObject", LoadRenderObject},
    {"DrawDynamicObject", DrawDynamicObject},
    {"SetAnimation", SetAnimation},
    {"GetParentObject", GetParentObject},
    {"ActivateObject", ActivateObject},
    {"DeactivateObject", DeactivateObject},
    {"SetFade", SetFade},
    {"LockButton", LockButton},
    {"UnlockButton", UnlockButton},
    {"KillAllTasks", KillAllTasks},
    {"ToInt", ToInt},
    {"PlayMusic", PlayMusic},
    {nullptr, nullptr},
};

// Menus, levels, the player, enemies, the shop, saves, settings and sounds, in their registration
// order.
const luaL_Reg kMenuLevelAndShopFunctions[] = {
    {"GetChar", GetChar},
    {"GetAICount", GetAICount},
    {"InitPlayer", InitPlayer},
    {"Shot", Shot},
    {"GetEnemyData", GetEnemyData},
    {"StopScript", StopScript},
    {"CrossPlayerRay", CrossPlayerRay},
    {"ClearTimer", ClearTimer},
    {"SetActions", SetActions},
    {"PlaySpecialSound3D", PlaySpecialSound3D},
    {"PlaySpecialSound", PlaySpecialSound},
    {"UpdateInterface", UpdateInterface},
    {"CreateInterface", CreateInterface},
    {"ActivateInterface", ActivateInterface},
    {"DeactivateInterface", DeactivateObject},
    {"SetDefaultCamera", SetDefaultCamera},
    {"InitLevel", InitLevel},
    {"StartLevel", StartLevel},
    {"StopLevel", StopLevel},
    {"DeleteLevel", DeleteLevel},
    {"SetCameraPos", SetCameraPos},
    {"SetCameraZAngle", SetCameraZAngle},
    {"SetCarParams", SetCarParams},
    {"SetWeaponPos", SetWeaponPos},
    {"CrossInterfaceRay", CrossInterfaceRay},
    {"GetWeaponInfo", GetWeaponInfo},
    {"GetMineInfo", GetMineInfo},
    {"GetSuperWeaponInfo", GetSuperWeaponInfo},
    {"GetBumperInfo", GetBumperInfo},
    {"GetEquipmentInfo", GetEquipmentInfo},
    {"GetArmorInfo", GetArmorInfo},
    {"GetEngineInfo", GetEngineInfo},
    {"GetWeaponNames", GetWeaponNames},
    {"GetMineNames", GetMineNames},
    {"GetSuperWeaponNames", GetSuperWeaponNames},
    {"GetBumperNames", GetBumperNames},
    {"GetEquipmentNames", GetEquipmentNames},
    {"GetArmorNames", GetArmorNames},
    {"GetEngineNames", GetEngineNames},
    {"SetWindowVisible", SetWindowVisible},
    {"SetWindowPosition", SetWindowPosition},
    {"SetText", SetText},
    {"SetTextString", SetTextString},
    {"SaveLog", SaveLog},
    {"GetCarInfo", GetCarInfo},
    {"SetCarInfo", SetCarInfo},
    {"SetMoney", SetMoney},
    {"GetMoney", GetMoney},
    {"IsValidGameDataName", IsValidGameDataName},
    {"AddEnemy", AddEnemy},
    {"GetPlayerPosition", GetPlayerPosition},
    {"GetPositionForEnemy", GetPositionForEnemy},
    {"GetEnemyType", GetEnemyType},
    {"LoadMissionInfo", LoadMissionInfo},
    {"GetCheckPointInfo", GetCheckPointInfo},
    {"IsEnemySourceNear", IsEnemySourceNear},
    {"GetCheckPointsCount", GetCheckPointsCount},
    {"UpdateInterfaceBuffers", UpdateInterfaceBuffers},
    {"SetLevelTime", SetLevelTime},
    {"SetBonus", SetBonus},
    {"CommitCarSettings", CommitCarSettings},
    {"SmartBomb", SmartBomb},
    {"SetWindowPositionShop", SetWindowPositionShop},
    {"StopSounds", StopSounds},
    {"PlayMusicNoLoop", PlayMusicNoLoop},
    {"GetSoundVolume", GetSoundVolume},
    {"SetSoundVolume", SetSoundVolume},
    {"GetMusicVolume", GetMusicVolume},
    {"SetMusicVolume", SetMusicVolume},
    {"GetMouse", GetMouse},
    {"SetMouse", SetMouse},
    {"GetBrightness", GetBrightness},
    {"SetBrightness", SetBrightness},
    {"GetMusicName", GetMusicName},
    {"GetActionNames", GetActionNames},
    {"SetAssignKey", SetAssignKey},
    {"SetAction", SetAction},
    {"GetCurrentMission", GetCurrentMission},
    {"SetCurrentMission", SetCurrentMission},
    {"ChangeCheckpointPosition", ChangeCheckpointPosition},
    {"AutoSetting", AutoSetting},
    {"GetCurrentResolution", GetCurrentResolution},
    {"DumpAIInfo", DumpAIInfo},
    {"SetDifficulty", SetDifficulty},
    {"GetDifficult", GetDifficult},
    {"IsTimerStopped", IsTimerStopped},
    {"GetString", GetString},
    {"GetInt", ToInt},
    {"SaveActions", SaveActions},
    {"Execute", Execute},
    {"GetScreenSize", GetScreenSize},
    {nullptr, nullptr},
};

// Scores, the car, video, animation, the in-game interface and the global timer, in their
// registration order.
const luaL_Reg kScoreCarAndPlayFunctions[] = {
    {"PlayerShot", PlayerShot},
    {"Jump", Jump},
    {"SetCursor", SetCursor},
    {"EngineState", EngineState},
    {"GetCursor", GetCursor},
    {"PlayVideo", PlayVideo},
    {"StopVideo", StopVideo},
    {"ShowCheckPoint", ShowCheckPoint},
    {"KillPlayer", KillPlayer},
    {"DamagePlayer", DamagePlayer},
    {"SetShot", SetShot},
    {"SetMineShot", SetMineShot},
    {"IsRigid", IsRigid},
    {"StartAnimation", StartAnimation},
    {"FindObject", FindObject},
    {"SetCurrentWeapon", SetCurrentWeapon},
    {"SetPrevWeapon", SetPrevWeapon},
    {"SetNextWeapon", SetNextWeapon},
    {"GetRealCarInfo", GetRealCarInfo},
    {"GetWindowPosition", GetWindowPosition},
    {"InitGameInterface", InitGameInterface},
    {"UpdateGameInterface", UpdateGameInterface},
    {"StopGlobalTimer", StopGlobalTimer},
    {"StartGlobalTimer", StartGlobalTimer},
    {"ClearGlobalTimer", ClearGlobalTimer},
    {"SetDifficult", SetDifficult},
    {"GetDifficulty", GetDifficulty},
    {"GetPlayerDirection", GetPlayerDirection},
    {"GetMoveDirection", GetMoveDirection},
    {"GetRotateDirection", GetRotateDirection},
    {nullptr, nullptr},
};

// Builds a new vector on each call, holding three pointers and no copies of the entries. The
// arrays have static storage and their names are string literals, so the pointers stay valid for
// the whole run, also after the vector itself is gone. The pointers carry no sizes: a reader of
// the first table starts at GetDeltaTime, goes on past PlayMusic and stops at the null name. A
// table added to the list needs the same closing pair, or a reader would run past the end of its
// array.
std::vector<const luaL_Reg*> GameScriptFunctionTables()
{
    // The order of this list and the order of the entries within each table together make the
    // registration order: GetDeltaTime comes first, GetChar follows PlayMusic, PlayerShot follows
    // GetScreenSize, and GetRotateDirection comes last. Moving an entry to another table therefore
    // changes its place even when its name stays the same. Take care with near-identical names
    // when doing so: SetDifficulty and GetDifficult are in the second table, SetDifficult and
    // GetDifficulty in the third, and these are four separate functions. SetDifficult sets the
    // game data's flag and reloads the coefficients, while SetDifficulty writes the bloom setting.
    return {kObjectCommandFunctions, kMenuLevelAndShopFunctions, kScoreCarAndPlayFunctions};
}
