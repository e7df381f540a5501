/*
 * Decodes the shared pieces of the mesh files by reading sequentially from the caller's cursor, so
 * calls must follow the file's field order. Names and geometry report bad data through their
 * result; floats and shape records return no status.
 */
#include "Render/MeshRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Core/FileReader.h"
#include "Core/Utilities.h"

// Vertices and indices are taken from the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the mesh files are little-endian");

bool ReadPartName(CPFileReader& reader, std::string& name)
{
    char field[kPartNameBytes];
    reader.Read(field, kPartNameBytes);
    // The search stops at the field's end, so a length of 260 means no zero byte was found; the
    // longest accepted name has 259 characters.
    const std::size_t length = strnlen(field, sizeof field);
    if (length == sizeof field || reader.ReadPastEnd()) {
        name.clear();
        return false;
    }
    name.assign(field, length);
    ToLower(name);
    return true;
}

bool ReadMeshGeometry(CPFileReader& reader, std::vector<SPVertex>& vertices, std::vector<std::uint16_t>& indices)
{
    const int vertexCount = reader.ReadCount(static_cast<int>(sizeof(SPVertex)));
    if (vertexCount < 0)
        return false;
    // Sized only after the count has passed its check, so a bad count cannot cause a huge
    // allocation.
    vertices.resize(static_cast<std::size_t>(vertexCount));
    reader.Read(vertices.data(), vertexCount * static_cast<int>(sizeof(SPVertex)));
    const int indexCount = reader.ReadCount(2);
    if (indexCount < 0)
        return false;
    indices.resize(static_cast<std::size_t>(indexCount));
    reader.Read(indices.data(), indexCount * 2);
    // With 3 vertices, indices 0 to 2 pass and 3 fails. An empty index list passes. On failure
    // both vectors keep what was read.
    return std::all_of(indices.begin(), indices.end(),
                       [vertexCount](std::uint16_t index) { return index < vertexCount; });
}

void ReadFloats(CPFileReader& reader, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = reader.ReadFloat();
}

SPShapeRecord ReadShapeRecord(CPFileReader& reader)
{
    SPShapeRecord record;
    record.kind = reader.ReadInt();
    // The 4-byte kind and these 12 floats make up the 52 bytes of the record.
    float values[12];
    ReadFloats(reader, values, 12);
    record.sizeX = values[0];
    record.height = values[1];
    record.sizeY = values[2];
    record.position = {values[3], values[4], values[5]};
    record.rotation = {values[6], values[7], values[8], values[9]};
    record.radius = values[10];
    record.mass = values[11];
    return record;
}
