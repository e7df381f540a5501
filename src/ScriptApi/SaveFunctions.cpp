/*
 * Carries script calls for saves, scores and the score and time texts over to the game data, the
 * level and the interface screen. The functions read their arguments from the Lua stack, check
 * that the object they need exists, forward the call and push the results. They keep no state of
 * their own, so what one call stores through the game data is what a later call reads back.
 */
#include "ScriptApi/SaveFunctions.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <lua.hpp>

#include "Core/Log.h"
#include "Interface/Interface.h"
#include "Level/Level.h"
#include "ScriptApi/ScriptArgs.h"
#include "World/GameData.h"

namespace {
// The 32-bit float nearest to 1/60.
constexpr float kMinutesPerSecond = 0.016666668f;
// The name a player who typed nothing gets, through the string table.
constexpr const char* kNoName = "noname";

// Read afresh for each use and null while there is no game data, so callers test it before they
// follow it.
CPGameData* Data() { return CPGameData::Instance; }

// The text with every byte the script gave, so that a NUL cannot cut a name down to another.
std::string WholeTextAt(lua_State* state, int index)
{
    // Stays 0 unless the argument is a string or a number; lua_isstring accepts both, and
    // lua_tolstring turns a number into text in place on the stack.
    std::size_t length = 0;
    const char* text = lua_isstring(state, index) ? lua_tolstring(state, index, &length) : nullptr;
    // The explicit length keeps bytes after a NUL: "save1.sav", a NUL and "x" stay 11 bytes and do
    // not compare equal to "save1.sav".
    return text ? std::string(text, length) : std::string();
}

void LogRefusedLineIndex(const char* function, int index)
{
    CPLog::Print(CPLog::Instance(), CPLog::kError, "%s: refused the line index %d\n", function, index);
}

// What a load restored, for the log: the money, the mission, the score and the car.
void LogLoaded(const std::string& fileName, const CPGameData& data)
{
    // The active configuration, not the one the shop edits.
    const SPCarConfig& car = data.ActiveConfig();
    CPLog::Print(CPLog::Instance(), CPLog::kProgress,
                 "LoadGame: %s, money %d, mission %d, score %d, weapons %s,%s,%s, equipment %s,%s, bumper %s, "
                 "engine %s, armor %s, super weapon %s x%d, mine %s\n",
                 fileName.c_str(), MoneyForSave(data.Money()), data.MissionNumber(), data.CurrentScore(),
                 car.weapon1.c_str(), car.weapon2.c_str(), car.weapon3.c_str(), car.equipment1.c_str(),
                 car.equipment2.c_str(), car.bumper.c_str(), car.engine.c_str(), car.armor.c_str(),
                 car.superWeapon.c_str(), car.superWeaponCount, car.mine.c_str());
}
}  // namespace

namespace ScriptApi {

int SaveGame(lua_State* state)
{
    const std::string fileName = WholeTextAt(state, 1);
    if (Data())
        Data()->SaveGame(fileName);
    return 0;
}

int LoadGame(lua_State* state)
{
    const std::string fileName = WholeTextAt(state, 1);
    // Without game data there is nothing to load into, and neither message below is logged.
    if (!Data())
        return 0;
    // A failure is logged here only for a valid slot name, since any other name gets its refusal
    // line elsewhere.
    if (Succeeded(Data()->LoadGame(fileName)))
        LogLoaded(fileName, *Data());
    else if (IsSaveSlotName(fileName))
        CPLog::Print(CPLog::Instance(), CPLog::kError, "LoadGame: %s cannot be read whole, nothing changed\n",
                     fileName.c_str());
    return 0;
}

int GetSaves(lua_State* state)
{
    // Starts with one empty title per slot, so a script gets a full-length list even without game
    // data.
    std::vector<std::string> titles(kSaveSlots);
    if (Data()) {
        const auto saves = Data()->GetSaves();
        titles.assign(saves.begin(), saves.end());
    }
    return PushList(state, titles);
}

// Despite its name it sets the whole current score.
int SetKills(lua_State* state)
{
    const int score = ArgInteger(state, 1);
    if (Data())
        Data()->SetCurrentScore(score);
    return 0;
}

int GetScore(lua_State* state)
{
    lua_pushinteger(state, Data() ? Data()->CurrentScore() : 0);
    return 1;
}

int AddScore(lua_State* state)
{
    const int score = ArgInteger(state, 1);
    // Without game data the result is -1, which sets the failure apart from GetScore's 0.
    lua_pushinteger(state, Data() ? Data()->AddScore(score) : -1);
    return 1;
}

int IsInTable(lua_State* state)
{
    const int score = ArgInteger(state, 1);
    lua_pushboolean(state, Data() && Data()->IsInTable(score));
    return 1;
}

int SetScoreLine(lua_State* state)
{
    const std::string name = WholeTextAt(state, 1);
    const int score = ArgInteger(state, 2);
    const int index = ArgInteger(state, 3);
    if (!Data())
        return 0;
    // Only the exact text "noname" goes through the string table; any other name is stored as
    // typed.
    const std::string shown = name == kNoName ? Data()->GetString(kNoName) : name;
    // The table is written out only after the line was accepted, so a refused index leaves the
    // stored scores alone.
    if (Data()->SetScoreLine(index, {shown, score}))
        Data()->SaveScores();
    else
        LogRefusedLineIndex("SetScoreLine", index);
    return 0;
}

int GetScoreLine(lua_State* state)
{
    const int index = ArgInteger(state, 1);
    SPScoreEntry line;
    if (!Data())
        return 0;
    if (!Data()->GetScoreLine(index, line)) {
        LogRefusedLineIndex("GetScoreLine", index);
        return 0;
    }
    PushText(state, line.name);
    lua_pushinteger(state, line.score);
    return 2;
}

int UpdateScore(lua_State* state)
{
    CPInterface* screen = ArgObject<CPInterface>(state, 1);
    char text[16];
    // Pads to five characters, sign included: 42 gives "00042" and -42 gives "-0042". The longest
    // int takes 11 characters and the closing NUL, which fits the 16 bytes.
    std::snprintf(text, sizeof text, "%05d", ArgInteger(state, 2));
    if (screen)
        screen->SetItemText("score", text);
    return 0;
}

int UpdateTime(lua_State* state)
{
    CPInterface* screen = ArgObject<CPInterface>(state, 1);
    if (!CPLevel::Instance || !screen)
        return 0;
    const float left = CPLevel::Instance->Timer();
    // Whole minutes first, then what they leave over: 125.7 seconds give 2 minutes and 5 seconds,
    // shown as "02:05". Minutes do not roll over into hours, so 3600 gives "60:00".
    const int minutes = TruncateToInt(left * kMinutesPerSecond);
    const int seconds = TruncateToInt(left - 60.0f * static_cast<float>(minutes));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
    screen->SetItemText("time", text);
    screen->UpdateBuffers();
    return 0;
}

}  // namespace ScriptApi
