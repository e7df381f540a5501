// The script functions of the shop: the items of the seven item tables with their texts and
// numbers, what the shop offers at the current mission, the shop's and the active car
// configuration, the automatic fitting for the player's budget, and the money.
//
// An item key that its table lacks gives no results. Without the game data the lists are empty,
// the configurations empty and the money 0. A money amount that no float holds (not finite, or
// beyond the float range) is refused and the money stays.
#pragma once

struct lua_State;

namespace ScriptApi {
int GetWeaponInfo(lua_State* state);
int GetMineInfo(lua_State* state);
int GetSuperWeaponInfo(lua_State* state);
int GetBumperInfo(lua_State* state);
int GetEquipmentInfo(lua_State* state);
int GetArmorInfo(lua_State* state);
int GetEngineInfo(lua_State* state);
int GetWeaponNames(lua_State* state);
int GetMineNames(lua_State* state);
int GetSuperWeaponNames(lua_State* state);
int GetBumperNames(lua_State* state);
int GetEquipmentNames(lua_State* state);
int GetArmorNames(lua_State* state);
int GetEngineNames(lua_State* state);
int IsValidGameDataName(lua_State* state);
int GetCarInfo(lua_State* state);
int GetRealCarInfo(lua_State* state);
int SetCarInfo(lua_State* state);
int CommitCarSettings(lua_State* state);
int AutoSetting(lua_State* state);
int SetMoney(lua_State* state);
int GetMoney(lua_State* state);
}  // namespace ScriptApi
