// CPMissionInfo: the mission of the level being played, read from its file in Data\Levels: per
// check point the enemy kinds that appear there with their shares, the bonus chance and the
// bonuses with their shares; per check-point key the level's enemy sources that feed it, with
// their own enemy kinds. The level, enemy and bonus script functions draw from these tables.
//
// Rules:
// - Each load empties the check points first; a file that cannot be read (or a name that is not
//   a plain file name of the folder) leaves them empty and keeps the previous sources.
// - Wrong enemy kinds and shares that do not add up to 100 are only logged: the lists are used
//   as written, and a draw beyond the last share picks nothing.
// - A source line naming a source the level does not have is skipped with a log line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Math.h"

struct SPPercentEntry {
    std::string name;
    std::int32_t low = 0;   // inclusive
    std::int32_t high = 0;  // exclusive
};

using SPPercentList = std::vector<SPPercentEntry>;

struct SPMissionCheckpoint {
    float firstValue = 0.0f;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
    std::int32_t value4 = 0;
    SPPercentList enemies;
    std::int32_t bonusChance = 0;
    SPPercentList bonuses;
};

struct SPEnemySource {
    SPVector3 position;
    bool flag = true;
    float number = 0.0f;
    SPPercentList enemies;
};

class CPMissionInfo {
public:
    static constexpr const char* kFolder = "Data\\Levels";

    using EnemyKindCheck = std::function<bool(const std::string& kind)>;
    using LevelSources = std::unordered_map<std::string, SPVector3>;

    // Reads Data\Levels\<fileName> (no extension added) against the level's source positions
    // and the enemy kinds the AI knows.
    void Load(const std::string& fileName, const LevelSources& levelSources, const EnemyKindCheck& isEnemyKind);

    const std::vector<SPMissionCheckpoint>& Checkpoints() const { return m_checkpoints; }
    // The check point at `index`, or null outside the list.
    const SPMissionCheckpoint* Checkpoint(std::int64_t index) const;
    // The sources of a check-point key (its number as text); empty for a key without sources.
    const std::vector<SPEnemySource>& Sources(const std::string& key) const;
    const std::unordered_map<std::string, std::vector<SPEnemySource>>& AllSources() const { return m_sources; }

private:
    void ReadCheckpoint(const std::string& line, const EnemyKindCheck& isEnemyKind);
    void ReadSource(const std::string& line, const LevelSources& levelSources, const EnemyKindCheck& isEnemyKind);

    std::vector<SPMissionCheckpoint> m_checkpoints;
    std::unordered_map<std::string, std::vector<SPEnemySource>> m_sources;
};

// The list of a "name,percent;name,percent" field, with each entry's bounds as the running sum.
// With a kind check, names it refuses are logged with the line; a sum other than 100 is logged.
SPPercentList ReadPercentList(const std::string& field, const std::string& line,
                              const CPMissionInfo::EnemyKindCheck* isEnemyKind);
// The entry whose bounds hold r, first in list order; the empty name when none does.
const std::string& PercentEntryAt(const SPPercentList& list, std::int32_t r);
// Draws r = rand() % 100 with the game's generator and picks by it.
const std::string& PickPercent(const SPPercentList& list);
