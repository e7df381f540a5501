/*
 * Parses a level file in one forward pass: header, lights, then object records, each step starting
 * where the last one left the reader. Each step returns false with a message at the first value
 * that does not hold, and ReadLevelFile stops there. The file structure may then be partly filled,
 * so callers use it only after success. The name and number helpers at the end split record names
 * for the reader and for the level's check points.
 */
#include "Level/LevelFile.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Core/FileReader.h"
#include "Core/Utilities.h"
#include "Platform/Physics.h"

namespace {

static_assert(SPLevelFile::kMaxPlace <= Platform::kPhysicsMaxDistance &&
                  SPLevelFile::kMaxHalfSize <= Platform::kPhysicsMaxDistance,
              "the physics takes every place of a level as it stands");

// The smallest object record: an empty name and its ten numbers.
constexpr int kMinRecordBytes = 4 + SPLevelFile::kRecordNumbers * 4;

bool AllFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool ReadHeader(CPFileReader& reader, SPLevelFile& file, std::string& error)
{
    // The first two numbers are not kept, but must be read to reach the half sizes.
    reader.ReadFloat();
    reader.ReadFloat();
    file.halfX = reader.ReadFloat();
    file.halfY = reader.ReadFloat();
    if (reader.ReadPastEnd()) {
        error = "the header is cut short";
        return false;
    }
    // The negated test also refuses NaN. The limits allow extents from 10 to 2000, which is 1 to
    // 200 cells along each axis.
    for (const float half : {file.halfX, file.halfY})
        if (!(half >= SPLevelFile::kMinHalfSize && half <= SPLevelFile::kMaxHalfSize)) {
            error = "a level size is out of range";
            return false;
        }
    return true;
}

bool ReadLights(CPFileReader& reader, SPLevelFile& file, std::string& error)
{
    const std::int32_t count = reader.ReadCount(SPLevelFile::kOtherLightBytes);
    if (count < 0 || reader.ReadPastEnd()) {
        error = "the light count does not fit the file";
        return false;
    }
    if (count == 0)
        return true;
    // The count was checked at 28 bytes a light, but the first takes 52: 4 for the colour and 48
    // for the matrix. Three lights need 52 + 2 * 28 = 108 bytes.
    const int bytes = SPLevelFile::kLightBytes + (count - 1) * SPLevelFile::kOtherLightBytes;
    if (reader.Remaining() < bytes) {
        error = "the light records are cut short";
        return false;
    }
    file.hasLight = true;
    file.lightColour = static_cast<std::uint32_t>(reader.ReadInt());
    for (float& e : file.lightMatrix)
        e = reader.ReadFloat();
    // Passes over the remaining lights, which are not kept, so that the object count is read next.
    reader.Read(nullptr, (count - 1) * SPLevelFile::kOtherLightBytes);
    if (!AllFinite(file.lightMatrix, 12)) {
        error = "the light matrix is not finite";
        return false;
    }
    return true;
}

bool ReadRecord(CPFileReader& reader, SPLevelRecord& record, std::string& error)
{
    const std::string name = reader.ReadString();
    float numbers[SPLevelFile::kRecordNumbers];
    for (float& number : numbers)
        number = reader.ReadFloat();
    if (reader.ReadPastEnd()) {
        error = "an object record is cut short";
        return false;
    }
    // The cut name is what gets checked and stored; messages use the full one, so the record can
    // be found in the file.
    record.name = CutTrailingDigits(name);
    // A name of digits only cuts to nothing: its model falls back as any missing one does.
    if (!record.name.empty() && !IsPlainFileName(record.name)) {
        error = "an object name is not a plain name: " + name;
        return false;
    }
    // Only the seven numbers that are kept are tested; the last three are read just to reach the
    // next record. This must precede the distance test, which NaN would pass.
    if (!AllFinite(numbers, 7)) {
        error = "an object's place is not finite: " + name;
        return false;
    }
    record.position = {numbers[0], numbers[1], numbers[2]};
    record.rotation = {numbers[3], numbers[4], numbers[5], numbers[6]};
    // Outside the level an object is parked in the border cell; only a place no physics or query
    // can hold refuses the file.
    for (const float at : {record.position.x, record.position.y, record.position.z})
        if (std::fabs(at) > SPLevelFile::kMaxPlace) {
            error = "an object lies too far from the level: " + name;
            return false;
        }
    return true;
}

}  // namespace

std::string CutTrailingDigits(const std::string& name)
{
    std::size_t end = name.size();
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold for letters outside ASCII.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    return name.substr(0, end);
}

std::string CheckpointNumberText(const std::string& cutName)
{
    std::string text;
    // Expects a name that is already cut: chk3_1 arrives as chk3_ and gives 3, while chk12 arrives
    // as chk and gives an empty text, which CheckpointNumber reads as 0.
    for (std::size_t i = 3; i < cutName.size() && IsInteger(text + cutName[i]); ++i)
        text += cutName[i];
    return text;
}

bool ReadLevelFile(CPFileReader& reader, SPLevelFile& file, std::string& error)
{
    // Starts from defaults, so a structure used before carries no light or records over.
    file = SPLevelFile{};
    if (!ReadHeader(reader, file, error) || !ReadLights(reader, file, error))
        return false;
    // A record takes at least 44 bytes, so 4400 remaining bytes allow at most 100 records, which
    // bounds the resize below.
    const std::int32_t count = reader.ReadCount(kMinRecordBytes);
    if (count < 0 || reader.ReadPastEnd()) {
        error = "the object count does not fit the file";
        return false;
    }
    file.records.resize(static_cast<std::size_t>(count));
    for (SPLevelRecord& record : file.records)
        if (!ReadRecord(reader, record, error))
            return false;
    return true;
}

int CheckpointNumber(const std::string& numberText)
{
    // Held within int: a long run of digits must not overflow the cast.
    const double number = std::atof(numberText.c_str());
    if (!(number > INT_MIN))
        return INT_MIN;
    // A text of 99999999999 gives INT_MAX.
    return number < INT_MAX ? static_cast<int>(number) : INT_MAX;
}
