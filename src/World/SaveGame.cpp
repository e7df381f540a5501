/*
 * Builds the names, titles and money values of save games and moves a whole record to and from its
 * file. Write and Read go through the fields in one order and share ConfigTexts for the
 * configuration's texts, so a change of order in one must be made in the other. The title comes
 * first, which lets ReadSaveTitle stop after one string.
 */
#include "World/SaveGame.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "Core/FileReader.h"
#include "Core/FileWriter.h"

namespace {
// "МИССИЯ" in code page 1251.
constexpr const char* kMissionWord = "\xCC\xC8\xD1\xD1\xC8\xDF";

// The configuration's texts in file order; the count and the mine follow them in the file.
template <class Config>
auto ConfigTexts(Config& c)
{
    // Deducing the array type needs members of one type. A const configuration yields pointers to
    // const for Write, a mutable one yields pointers Read can fill.
    return std::array{&c.weapon1,    &c.weapon2, &c.weapon3, &c.equipment1, &c.equipment2,
                      &c.bumper,     &c.engine,  &c.armor,   &c.superWeapon};
}
}  // namespace

bool IsSaveSlotName(const std::string& fileName)
{
    // Whole names are compared, so "save01.sav" or a name with a folder in front does not match.
    for (int slot = 1; slot <= kSaveSlots; ++slot)
        if (fileName == SaveSlotFileName(slot))
            return true;
    return false;
}

std::string SaveSlotFileName(int slot) { return "save" + std::to_string(slot) + ".sav"; }

std::string SaveSlotPath(const std::string& fileName) { return "DATA\\Saves\\" + fileName; }

std::string MissionSaveTitle(std::int32_t mission, const std::tm& localTime)
{
    char missionText[32];
    std::snprintf(missionText, sizeof missionText, "%s %02d", kMissionWord, mission);
    char title[96];
    // tm_mon counts from 0 and tm_year from 1900: 4 and 124 print as 05 and 2024.
    std::snprintf(title, sizeof title, "%s - %02d:%02d, %02d/%02d/%d", missionText, localTime.tm_hour,
                  localTime.tm_min, localTime.tm_mday, localTime.tm_mon + 1, localTime.tm_year + 1900);
    return title;
}

std::int32_t MoneyForSave(float money)
{
    // NaN compares false with both limits below and would reach the integer cast, which is
    // undefined for it.
    if (std::isnan(money))
        return 0;
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    // A double holds both 32-bit limits exactly, where a float would round 2147483647 up to
    // 2147483648. -2.7 becomes -2.
    const double truncated = std::trunc(static_cast<double>(money));
    if (truncated <= kLowest)
        return std::numeric_limits<std::int32_t>::min();
    if (truncated >= kHighest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(truncated);
}

void SPSaveRecord::Write(CPFileWriter& writer) const
{
    writer.WriteString(title);
    writer.WriteInt(money);
    writer.WriteInt(mission);
    for (const std::string* text : ConfigTexts(config))
        writer.WriteString(*text);
    writer.WriteInt(config.superWeaponCount);
    writer.WriteString(config.mine);
    writer.WriteInt(score);
    writer.WriteInt(difficult ? 1 : 0);
}

bool SPSaveRecord::Read(CPFileReader& reader, SPSaveRecord& out)
{
    SPSaveRecord record;
    record.title = reader.ReadString();
    record.money = reader.ReadInt();
    record.mission = reader.ReadInt();
    for (std::string* text : ConfigTexts(record.config))
        *text = reader.ReadString();
    record.config.superWeaponCount = reader.ReadInt();
    record.config.mine = reader.ReadString();
    record.score = reader.ReadInt();
    // Only 1 reads as true; any other number gives false.
    record.difficult = reader.ReadInt() == 1;
    if (reader.ReadPastEnd() || reader.Remaining() != 0)
        return false;
    out = std::move(record);
    return true;
}

std::string ReadSaveTitle(const std::string& path)
{
    CPFileReader reader(path, true);
    if (Failed(reader.Load()))
        return {};
    std::string title = reader.ReadString();
    // Bytes left over are expected here, since the rest of the record follows the title.
    return reader.ReadPastEnd() ? std::string() : title;
}
