/*
 * Keeps the result table in memory and loads or saves it as a whole. Entering a result takes two
 * calls: AddScore shifts the lower lines down and returns the freed index, then SetLine stores the
 * name and score there. In between, the freed line still holds its old entry.
 */
#include "World/ScoreTable.h"

#include <utility>

#include "Core/FileReader.h"
#include "Core/FileWriter.h"

CPScoreTable::CPScoreTable() : m_entries(Preset()) {}

CPScoreTable::Entries CPScoreTable::Preset()
{
    constexpr std::int32_t kScores[kLines] = {4000, 3500, 3000, 2500, 2000, 1800, 1600, 1400, 1200, 1000, 500, 200};
    Entries entries;
    for (int i = 0; i < kLines; ++i)
        entries[i] = {"PLAYER", kScores[i]};
    return entries;
}

bool CPScoreTable::Read(const std::string& path)
{
    CPFileReader reader(path, true);
    if (Failed(reader.Load()))
        return false;
    // Filled apart from the member, so a file that ends early cannot leave a mix of old and new
    // lines.
    Entries read;
    for (SPScoreEntry& entry : read) {
        entry.name = reader.ReadString();
        entry.score = reader.ReadInt();
    }
    if (reader.ReadPastEnd() || reader.Remaining() != 0)
        return false;
    m_entries = std::move(read);
    return true;
}

HResult CPScoreTable::Write(const std::string& path) const
{
    CPFileWriter writer(path, true);
    for (const SPScoreEntry& entry : m_entries) {
        writer.WriteString(entry.name);
        writer.WriteInt(entry.score);
    }
    return writer.Save();
}

int CPScoreTable::AddScore(std::int32_t score)
{
    if (m_entries[kLines - 1].score >= score)
        return -1;
    // Relies on descending scores. On the preset, 1900 moves the lines from 1800 to 500 down by
    // one, drops the 200, stops at 2000 and returns 5.
    int k = kLines - 2;
    for (; k >= 0 && m_entries[k].score < score; --k)
        m_entries[k + 1] = m_entries[k];
    return k + 1;
}

bool CPScoreTable::GetLine(int index, SPScoreEntry& out) const
{
    if (!IsLineIndex(index))
        return false;
    out = m_entries[index];
    return true;
}

bool CPScoreTable::SetLine(int index, const SPScoreEntry& entry)
{
    if (!IsLineIndex(index))
        return false;
    m_entries[index] = entry;
    return true;
}
