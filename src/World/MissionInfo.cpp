/*
 * Turns a mission's text file into check points and enemy sources, and draws names from weighted
 * lists. Load walks the file once: lines before the line "sources" go to ReadCheckpoint, later
 * ones to ReadSource, and both pass their list fields to ReadPercentList, which turns shares into
 * adjoining ranges. PickPercent later draws a number and PercentEntryAt finds the range holding
 * it.
 */
#include "World/MissionInfo.h"

#include <algorithm>
#include <cstdint>

#include "Core/DataFields.h"
#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Core/Random.h"
#include "Core/TextReader.h"
#include "Core/Utilities.h"

namespace {

// Handed out by reference when a lookup finds nothing, so it needs static lifetime; a local would
// leave the caller a dangling reference.
const std::string kNoName;
const std::vector<SPEnemySource> kNoSources;

void Say(const char* format, const std::string& line)
{
    CPLog::Print(CPLog::Instance(), CPLog::kError, format, line.c_str());
}

}  // namespace

SPPercentList ReadPercentList(const std::string& field, const std::string& line,
                              const CPMissionInfo::EnemyKindCheck* isEnemyKind)
{
    SPPercentList list;
    std::int64_t sum = 0;
    const SPDataFields items(field, ";");
    for (const std::string& item : items.Fields()) {
        const SPDataFields parts(item, ",");
        SPPercentEntry entry;
        entry.name = parts.Text(0);
        // A share far out of range cannot wrap the running sum around.
        entry.low = static_cast<std::int32_t>(sum);
        // With "a,30;b,70" the entry a gets 0 to 30 and b gets 30 to 100, so draws 0 to 29 pick a
        // and 30 to 99 pick b.
        sum = std::clamp<std::int64_t>(sum + parts.Int(1), INT32_MIN, INT32_MAX);
        entry.high = static_cast<std::int32_t>(sum);
        if (isEnemyKind && !(*isEnemyKind)(entry.name))
            Say("WRONG ENEMY IN %s\n", line);
        list.push_back(std::move(entry));
    }
    // Shares of 50 and 60 end at 110, yet draws stop at 99, so the second entry gets only 49 of
    // its 59 upper values beyond the first.
    if (sum != 100)
        Say("MUST BE 100%% in %s\n", line);
    return list;
}

const std::string& PercentEntryAt(const SPPercentList& list, std::int32_t r)
{
    // A share of 0 makes low equal to high, so that entry never matches.
    for (const SPPercentEntry& entry : list)
        if (entry.low <= r && r < entry.high)
            return entry.name;
    return kNoName;
}

const std::string& PickPercent(const SPPercentList& list) { return PercentEntryAt(list, GameRand() % 100); }

void CPMissionInfo::Load(const std::string& fileName, const LevelSources& levelSources, const EnemyKindCheck& isEnemyKind)
{
    m_checkpoints.clear();
    if (!IsPlainFileName(fileName))
        return;
    CPFileReader reader(std::string(kFolder) + "\\" + fileName, false);
    if (Failed(reader.Load()))
        return;
    CPTextReader lines(reader.Data(), reader.Size());
    std::string line;
    bool sources = false;
    // The flag is tested before NextLine, so the loop stops without swallowing the first source
    // line. Without a "sources" line, all lines are check points and the source table ends up
    // empty.
    while (!sources && lines.NextLine(line)) {
        if (line == "sources")
            sources = true;
        else
            ReadCheckpoint(line, isEnemyKind);
    }
    m_sources.clear();
    while (lines.NextLine(line))
        ReadSource(line, levelSources, isEnemyKind);
}

void CPMissionInfo::ReadCheckpoint(const std::string& line, const EnemyKindCheck& isEnemyKind)
{
    const SPDataFields fields(line, " ");
    SPMissionCheckpoint checkpoint;
    checkpoint.firstValue = fields.Float(0);
    checkpoint.value2 = fields.Int(1);
    checkpoint.value3 = fields.Int(2);
    checkpoint.value4 = fields.Int(3);
    checkpoint.enemies = ReadPercentList(fields.Text(4), line, &isEnemyKind);
    checkpoint.bonusChance = fields.Int(5);
    checkpoint.bonuses = ReadPercentList(fields.Text(6), line, nullptr);
    m_checkpoints.push_back(std::move(checkpoint));
}

void CPMissionInfo::ReadSource(const std::string& line, const LevelSources& levelSources, const EnemyKindCheck& isEnemyKind)
{
    const SPDataFields fields(line, " ");
    const auto place = levelSources.find(fields.Text(0));
    if (place == levelSources.end()) {
        Say("NO SOURCE IN LEVEL: %s\n", line);
        return;
    }
    SPEnemySource source;
    source.position = place->second;
    // Only the exact text "0" clears the flag; "00" or "false" sets it.
    source.flag = fields.Text(2) != "0";
    source.number = fields.Float(3);
    source.enemies = ReadPercentList(fields.Text(4), line, &isEnemyKind);
    // The first source of a key creates its list; later lines with that key append in file order.
    m_sources[fields.Text(1)].push_back(std::move(source));
}

const SPMissionCheckpoint* CPMissionInfo::Checkpoint(std::int64_t index) const
{
    if (index < 0 || index >= static_cast<std::int64_t>(m_checkpoints.size()))
        return nullptr;
    return &m_checkpoints[static_cast<std::size_t>(index)];
}

const std::vector<SPEnemySource>& CPMissionInfo::Sources(const std::string& key) const
{
    const auto found = m_sources.find(key);
    return found == m_sources.end() ? kNoSources : found->second;
}
