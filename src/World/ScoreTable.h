// CPScoreTable: the twelve best results, index 0 the best, starting from the preset table.
// The file form is twelve records of name (length-prefixed text) and score (32-bit integer),
// scrambled as a whole; a file that does not hold exactly twelve whole records is not taken.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Platform/Result.h"

struct SPScoreEntry {
    std::string name;
    std::int32_t score = 0;

    bool operator==(const SPScoreEntry&) const = default;
};

class CPScoreTable {
public:
    static constexpr int kLines = 12;
    using Entries = std::array<SPScoreEntry, kLines>;

    // Twelve "PLAYER" lines with the preset scores.
    CPScoreTable();

    // The preset: "PLAYER" with 4000, 3500, ... 200.
    static Entries Preset();

    // Replaces the whole table from the scrambled file at the game path; false (table
    // unchanged) when it cannot be read or is not twelve whole records.
    bool Read(const std::string& path);
    // Writes the whole table, scrambled; a failed write keeps the old file.
    HResult Write(const std::string& path) const;

    // Moves the lines below a new score down by one and gives the freed index, or -1 when the
    // score does not beat the last line. Ties go below the existing line. Writes nothing.
    int AddScore(std::int32_t score);
    // Whether the score beats the last line.
    bool IsInTable(std::int32_t score) const { return score > m_entries[kLines - 1].score; }

    // Line access; an index outside 0 to 11 is refused (false, nothing read or changed).
    bool GetLine(int index, SPScoreEntry& out) const;
    bool SetLine(int index, const SPScoreEntry& entry);

    const Entries& Lines() const { return m_entries; }

private:
    static bool IsLineIndex(int index) { return index >= 0 && index < kLines; }

    Entries m_entries;
};
