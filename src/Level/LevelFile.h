// The binary level file of Data\Levels: the level's half sizes, its first light and its object
// records (the car's place, check points, enemy sources and models). The reader trusts nothing:
// every count is checked against the bytes present, every number must be finite and every name a
// plain file name (or nothing), so that a file that cannot be built is refused as a whole before
// anything is built from it. Objects outside the level and check point numbers of any value are
// the level's to handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Math.h"

class CPFileReader;

struct SPLevelRecord {
    std::string name;  // with its trailing digits already cut
    SPVector3 position;
    SPQuaternion rotation;  // as stored
};

struct SPLevelFile {
    // The size limits keep the cell grid and the ground tiles within reason.
    static constexpr float kMinHalfSize = 5.0f;
    static constexpr float kMaxHalfSize = 1000.0f;
    static constexpr int kLightBytes = 52;
    static constexpr int kOtherLightBytes = 28;
    static constexpr int kRecordNumbers = 10;
    // No coordinate of an object may lie farther from the origin.
    static constexpr float kMaxPlace = 100000.0f;

    float halfX = 0;
    float halfY = 0;
    bool hasLight = false;
    std::uint32_t lightColour = 0;
    float lightMatrix[12] = {};
    std::vector<SPLevelRecord> records;
};

// The name without its trailing decimal digits: tree12 -> tree, chk3_1 -> chk3_.
std::string CutTrailingDigits(const std::string& name);
// The number text of a check point record: from the fourth character on, while it stays digits
// and "-".
std::string CheckpointNumberText(const std::string& cutName);
// The check point's number as the C library reads its text, held within int.
int CheckpointNumber(const std::string& numberText);
// Fills `file` from the reader's loaded data; false, with `error` saying why, when any count,
// size, number, name or place does not hold.
bool ReadLevelFile(CPFileReader& reader, SPLevelFile& file, std::string& error);
