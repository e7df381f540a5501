// The script functions of save games and scores: saving, loading and listing the thirteen slots,
// the current score, the high-score table and the score and time texts of the in-game interface.
//
// A save or load name is only ever one of "save1.sav" to "save13.sav": any other name (a path,
// "..", another file) is refused with a log line before a file is touched. A failed save keeps the
// slot's old file and a slot that cannot be read whole changes nothing. Score line indices outside
// 0 to 11 are refused: GetScoreLine then gives no results, SetScoreLine changes and writes nothing.
// Without the game data the functions give zeros, -1, false or nothing.
#pragma once

struct lua_State;

namespace ScriptApi {
int SaveGame(lua_State* state);
int LoadGame(lua_State* state);
int GetSaves(lua_State* state);
int SetKills(lua_State* state);
int GetScore(lua_State* state);
int AddScore(lua_State* state);
int IsInTable(lua_State* state);
int SetScoreLine(lua_State* state);
int GetScoreLine(lua_State* state);
int UpdateScore(lua_State* state);
int UpdateTime(lua_State* state);
}  // namespace ScriptApi
