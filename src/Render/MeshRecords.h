// The pieces that the binary mesh and animation files share, read through CPFileReader with
// every count checked against the bytes present: a 260-byte part name, a triangle mesh (a count
// and the 48-byte vertices, a count and the 16-bit indices), the 52-byte shape record and runs
// of floats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Math.h"
#include "Render/Vertex.h"

class CPFileReader;

// The bytes of a part name field, of a shape record and of a part's placement.
constexpr int kPartNameBytes = 260;
constexpr int kShapeRecordBytes = 52;
constexpr int kPlacementBytes = 28;

// A collision shape of a part, or the box record of a morph part.
struct SPShapeRecord {
    enum Kind : int {
        kBox = 0,
        kCylinder = 1,
    };

    int kind = kBox;
    float sizeX = 0;
    float height = 0;  // along z
    float sizeY = 0;
    SPVector3 position;  // a box's: the centre of its bottom face
    SPQuaternion rotation;
    float radius = 0;  // a cylinder's
    float mass = 0;    // in hundredths
};

// The text of a 260-byte name field up to its zero byte, lower-cased; false (and `name` empty)
// when the field has no zero byte or is cut short.
bool ReadPartName(CPFileReader& reader, std::string& name);
// A vertex count and its vertices, then an index count and its indices. False when a count does
// not fit the data or an index names a vertex the mesh does not have.
bool ReadMeshGeometry(CPFileReader& reader, std::vector<SPVertex>& vertices, std::vector<std::uint16_t>& indices);
SPShapeRecord ReadShapeRecord(CPFileReader& reader);
// `count` floats from the cursor into `values`.
void ReadFloats(CPFileReader& reader, float* values, int count);
