// Save games: slot N (1 to 13) is "DATA\Saves\saveN.sav", slot 13 the autosave. A save holds a
// title, the money, the mission number, the active car configuration, the current score and the
// difficult flag, little-endian with length-prefixed texts, scrambled as a whole.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "World/CarConfig.h"

class CPFileReader;
class CPFileWriter;

constexpr int kSaveSlots = 13;
// The slot whose title is the string-table text "autosave".
inline constexpr const char* kAutosaveFileName = "save13.sav";

// Whether the name is one of "save1.sav" to "save13.sav"; every other name is refused, so a
// script cannot reach any other file.
bool IsSaveSlotName(const std::string& fileName);
// "save<slot>.sav".
std::string SaveSlotFileName(int slot);
// The game path of a slot file name.
std::string SaveSlotPath(const std::string& fileName);

// "МИССИЯ NN - hh:mm, dd/mm/yyyy" with the Cyrillic word in code page 1251.
std::string MissionSaveTitle(std::int32_t mission, const std::tm& localTime);
// The money truncated toward zero and held to the 32-bit range (NaN gives 0).
std::int32_t MoneyForSave(float money);

struct SPSaveRecord {
    std::string title;
    std::int32_t money = 0;
    std::int32_t mission = 0;
    SPCarConfig config;
    std::int32_t score = 0;
    bool difficult = false;

    void Write(CPFileWriter& writer) const;
    // Reads a whole record into `out`; false, with `out` untouched, when the data ends early,
    // holds a bad length or goes on after the record.
    static bool Read(CPFileReader& reader, SPSaveRecord& out);
};

// The title of the save at the game path, or the empty text when it cannot be read.
std::string ReadSaveTitle(const std::string& path);
