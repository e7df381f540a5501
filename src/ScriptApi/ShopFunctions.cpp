/*
 * Serves the shop's scripts: it describes items, lists what is on offer, and reads or changes the
 * car configuration and the money. Lookups and lists share two templates that take a pointer to
 * the game data's table getter, so each item kind adds only its own numbers or its fitted slots.
 * Reading and writing a configuration share one slot order, which lets a script pass the results
 * of GetCarInfo straight back to SetCarInfo. Everything is stored in the game data, and without it
 * lookups give no results, lists are empty and changes do nothing.
 */
#include "ScriptApi/ShopFunctions.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <lua.hpp>

#include "ScriptApi/ScriptArgs.h"
#include "World/GameData.h"

namespace {
// The difficult mode offers everything up to this mission at once.
constexpr std::int32_t kDifficultMissionLimit = 15;
// While the car carries this many super weapons the shop sells no more.
constexpr std::int32_t kMostSuperWeapons = 3;
// The presets of one mission: those of mission m are 3m-3 to 3m-1.
constexpr std::int64_t kPresetsPerMission = 3;

// Pushes the numbers given and returns their count.
int PushNumbers(lua_State* state, std::initializer_list<double> numbers)
{
    // Pushed in list order, which is the order in which the script receives them.
    for (const double number : numbers)
        lua_pushnumber(state, number);
    return static_cast<int>(numbers.size());
}

// The item of the key's first argument in the table: its name text, price, the numbers
// `pushNumbers` pushes, its description text and first mission; nothing for a key the table lacks.
template <class Info, class PushRecordNumbers>
int PushItemInfo(lua_State* state, const CPItemTable<Info>& (CPGameData::*table)() const,
                 PushRecordNumbers pushNumbers)
{
    const char* key = ArgString(state, 1);
    CPGameData* data = CPGameData::Instance;
    const Info* info = data ? (data->*table)().Find(key) : nullptr;
    if (!info)
        return 0;
    PushText(state, data->GetString(info->nameKey));
    lua_pushnumber(state, info->price);
    // Must run between the name and price and the description, because the push order is the
    // result order.
    const int numbers = pushNumbers(*info);
    PushText(state, data->GetString(info->descriptionKey));
    lua_pushnumber(state, info->firstMission);
    // The four are the name, price, description and first mission. A weapon adds 8 numbers and
    // returns 12 results; a super weapon adds none and returns 4.
    return numbers + 4;
}

int PushValueInfo(lua_State* state, const SPValueItemInfo& info) { return PushNumbers(state, {info.value}); }

std::int32_t MissionLimit(const CPGameData& data)
{
    // At mission 3 the limit is 3, but 15 in the difficult mode.
    return data.Difficult() ? kDifficultMissionLimit : data.MissionNumber();
}

// The keys of the table's lines, in file order, that the current mission offers and that are not
// among the fitted keys of the shop configuration.
template <class Info>
int PushOffered(lua_State* state, const CPItemTable<Info>& (CPGameData::*table)() const,
                std::initializer_list<std::string SPCarConfig::*> fitted)
{
    std::vector<std::string> offered;
    if (const CPGameData* data = CPGameData::Instance) {
        const SPCarConfig& shop = data->ShopConfig();
        const std::int32_t limit = MissionLimit(*data);
        for (const auto& [key, info] : (data->*table)().Ordered()) {
            // Compares the key with each slot the caller named, so an item fitted in any one of
            // them is left out. An empty slot list filters nothing.
            const bool isFitted =
                std::any_of(fitted.begin(), fitted.end(), [&](auto slot) { return shop.*slot == key; });
            if (info.firstMission <= limit && !isFitted)
                offered.push_back(key);
        }
    }
    // Also reached without game data, where the script gets the count 0 and an empty table.
    return PushList(state, offered);
}

// The nine keys of a configuration in the scripts' order; the super-weapon count and the mine
// follow them.
template <class Config>
auto KeySlots(Config& config)
{
    // The template serves both directions: a const configuration gives pointers to read from, a
    // mutable one pointers to write through. Changing the order here changes the results of
    // GetCarInfo and GetRealCarInfo and the arguments of SetCarInfo together.
    return std::array{&config.weapon1,    &config.weapon2, &config.weapon3, &config.equipment1,
                      &config.equipment2, &config.bumper,  &config.engine,  &config.armor,
                      &config.superWeapon};
}

int PushConfig(lua_State* state, const SPCarConfig& config)
{
    for (const std::string* key : KeySlots(config))
        PushText(state, *key);
    lua_pushnumber(state, config.superWeaponCount);
    PushText(state, config.mine);
    // Nine keys, the super-weapon count and the mine.
    return 11;
}

template <class Table>
bool HasKey(const Table& table, const std::string& key)
{
    return table.Find(key) != nullptr;
}

}  // namespace

namespace ScriptApi {

int GetWeaponInfo(lua_State* state)
{
    return PushItemInfo(state, &CPGameData::Weapons, [state](const SPWeaponInfo& w) {
        // The integer fields need the explicit double, since a braced list of doubles rejects a
        // narrowing conversion.
        return PushNumbers(state, {double(w.ammoPerShot), w.shopFigure3, double(w.shopFigure4), w.shotStrength,
                                   w.ammoPerSecond, double(w.ammoCapacity), w.shotsPerSecond, w.shopFigure9});
    });
}

int GetMineInfo(lua_State* state)
{
    return PushItemInfo(state, &CPGameData::Mines, [state](const SPMineInfo& m) {
        return PushNumbers(state, {double(m.stockPerMine), m.shopFigure3, m.stockPerSecond, double(m.stockCapacity),
                                   m.minesPerSecond, m.triggerRadius, m.shopFigure8});
    });
}

int GetSuperWeaponInfo(lua_State* state)
{
    // Super weapons have no figures of their own, so the callback pushes nothing and reports 0.
    return PushItemInfo(state, &CPGameData::SuperWeapons, [](const SPSuperWeaponInfo&) { return 0; });
}

int GetBumperInfo(lua_State* state)
{
    return PushItemInfo(state, &CPGameData::Bumpers, [state](const SPBumperInfo& b) { return PushValueInfo(state, b); });
}

int GetEquipmentInfo(lua_State* state)
{
    return PushItemInfo(state, &CPGameData::Equipment,
                        [state](const SPEquipmentInfo& e) { return PushValueInfo(state, e); });
}

int GetArmorInfo(lua_State* state)
{
    return PushItemInfo(state, &CPGameData::Armor, [state](const SPArmorInfo& a) { return PushValueInfo(state, a); });
}

int GetEngineInfo(lua_State* state)
{
    return PushItemInfo(state, &CPGameData::Engines, [state](const SPEngineInfo& e) {
        return PushNumbers(state, {e.carParam1, e.carParam2, e.carParam3, e.heatingPerSecond, e.coolingPerSecond});
    });
}

int GetWeaponNames(lua_State* state)
{
    // All three weapon slots are checked, so a weapon fitted in one slot is not offered for
    // another.
    return PushOffered(state, &CPGameData::Weapons, {&SPCarConfig::weapon1, &SPCarConfig::weapon2, &SPCarConfig::weapon3});
}

int GetMineNames(lua_State* state) { return PushOffered(state, &CPGameData::Mines, {&SPCarConfig::mine}); }

int GetSuperWeaponNames(lua_State* state)
{
    const CPGameData* data = CPGameData::Instance;
    // With 3 carried the list is empty. Below that no slot is passed as fitted, so the kind
    // already carried can be offered again to raise the count.
    if (data && data->ShopConfig().superWeaponCount >= kMostSuperWeapons)
        return PushList(state, {});
    return PushOffered(state, &CPGameData::SuperWeapons, {});
}

int GetBumperNames(lua_State* state) { return PushOffered(state, &CPGameData::Bumpers, {&SPCarConfig::bumper}); }

int GetEquipmentNames(lua_State* state)
{
    return PushOffered(state, &CPGameData::Equipment, {&SPCarConfig::equipment1, &SPCarConfig::equipment2});
}

int GetArmorNames(lua_State* state) { return PushOffered(state, &CPGameData::Armor, {&SPCarConfig::armor}); }

int GetEngineNames(lua_State* state) { return PushOffered(state, &CPGameData::Engines, {&SPCarConfig::engine}); }

int IsValidGameDataName(lua_State* state)
{
    const std::string name = ArgString(state, 1);
    const CPGameData* data = CPGameData::Instance;
    // A key counts as valid when any of the seven item tables has it; the script is not told which
    // one.
    const bool valid = data && (HasKey(data->Weapons(), name) || HasKey(data->Mines(), name) ||
                                HasKey(data->SuperWeapons(), name) || HasKey(data->Bumpers(), name) ||
                                HasKey(data->Equipment(), name) || HasKey(data->Armor(), name) ||
                                HasKey(data->Engines(), name));
    lua_pushboolean(state, valid);
    return 1;
}

int GetCarInfo(lua_State* state)
{
    // Without game data the script still gets all 11 results, taken from a default configuration.
    return PushConfig(state, CPGameData::Instance ? CPGameData::Instance->ShopConfig() : SPCarConfig{});
}

int GetRealCarInfo(lua_State* state)
{
    return PushConfig(state, CPGameData::Instance ? CPGameData::Instance->ActiveConfig() : SPCarConfig{});
}

int SetCarInfo(lua_State* state)
{
    if (!CPGameData::Instance)
        return 0;
    SPCarConfig config;
    int index = 1;
    // Fills arguments 1 to 9, which leaves index at 10 for the super-weapon count and 11 for the
    // mine. A missing argument reads as empty text or 0, so a script has to pass the whole
    // configuration, not just the changed part.
    for (std::string* key : KeySlots(config))
        *key = ArgString(state, index++);
    config.superWeaponCount = ArgInteger(state, index++);
    config.mine = ArgString(state, index);
    CPGameData::Instance->SetCarConfig(config);
    return 0;
}

int CommitCarSettings(lua_State*)
{
    // A separate step for the script to call: SetCarInfo and AutoSetting only go as far as
    // SetCarConfig.
    if (CPGameData::Instance)
        CPGameData::Instance->CommitCarConfig();
    return 0;
}

// Fits the first affordable preset, searching from the current mission's last one down to index 0,
// and pays for it. When none is affordable, neither the car nor the money changes.
int AutoSetting(lua_State*)
{
    CPGameData* data = CPGameData::Instance;
    if (!data || data->MissionNumber() < 1 || data->ShopPresets().empty())
        return 0;
    const std::vector<SPCarConfig>& presets = data->ShopPresets();
    // The present car counts at its full price, and this must be worked out before SetCarConfig
    // replaces it. With money 500 and a car worth 300 the budget is 800: a preset at 900 is passed
    // over, one at 700 is fitted, and 100 remains.
    const float budget = data->Money() + data->GetCarPrice(data->ShopConfig());
    // A mission past the last presets starts at the last one.
    const std::int64_t last = static_cast<std::int64_t>(presets.size()) - 1;
    // Mission 2 starts at index 5 and, with only 4 presets, at index 3. The 64-bit product cannot
    // overflow for a large mission number.
    const std::int64_t first = std::min(kPresetsPerMission * data->MissionNumber() - 1, last);
    for (std::int64_t i = first; i >= 0; --i) {
        const SPCarConfig& preset = presets[static_cast<std::size_t>(i)];
        const float price = data->GetCarPrice(preset);
        if (price <= budget) {
            data->SetCarConfig(preset);
            data->SetMoney(budget - price);
            return 0;
        }
    }
    return 0;
}

int SetMoney(lua_State* state)
{
    // Kept as a double until its range is tested: 1e39 is finite here but too large for a float,
    // so it is refused. Negative amounts pass.
    const double amount = ArgNumber(state, 1);
    // Money that no float holds would poison every price compared with it.
    if (CPGameData::Instance && std::isfinite(amount) && std::fabs(amount) <= FLT_MAX)
        CPGameData::Instance->SetMoney(static_cast<float>(amount));
    return 0;
}

int GetMoney(lua_State* state)
{
    // Drops the fraction for the script only: 99.9 reads as 99, while the stored money keeps it
    // and AutoSetting reckons with it.
    lua_pushinteger(state, CPGameData::Instance ? TruncateToInt(CPGameData::Instance->Money()) : 0);
    return 1;
}

}  // namespace ScriptApi
