// The lines of the four particle tables, read into plain records:
//   particles.dat and spots.dat  one template a line, fields split at " ":
//       name texture effect columns rows frame-rate flag order [keys]
//     keys: comma-separated, each alpha:red:green:blue:size (colours 0 to 1);
//   particlesystems.dat  one record a line, 17 fields split at " ":
//       name emitter life size growth fade speed cone direction(3) acceleration(3) spread(3);
//   flames.dat  one flame system a line, fields split at ";":
//       record names (comma-separated); interval; lifetime; spare value.
// Double quotes group a field. A field missing at the end of a line reads as the empty text, and
// the empty text, like any text without a leading number, as 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Math.h"

// One key of a template's key list: colour components from 0 to 1 and a half edge.
struct SPParticleKey {
    float alpha = 0;
    float red = 0;
    float green = 0;
    float blue = 0;
    float size = 0;
};

// One particlesystems.dat record, the start values a particle system gives its particles.
struct SPParticleSystemRecord {
    float life = 0;
    float growth = 0;
    SPVector3 direction;  // the axis of the emission cone
    float speed = 0;
    SPVector3 acceleration;
    float size = 0;
    bool fade = false;
    std::string emitter;  // the template that receives the particles
    std::int32_t cone = 0;  // full opening angle in degrees
    SPVector3 spread;       // half extents of the random start offset
};

// One particles.dat or spots.dat line.
struct SPTemplateLine {
    std::string name;
    std::string texture;
    std::string effect;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t frameRate = 0;
    bool flag = false;
    std::int32_t order = 0;
    std::vector<SPParticleKey> keys;  // empty when the line has no keys field
};

// One particlesystems.dat line: the record and the name it is kept under.
struct SPRecordLine {
    std::string name;
    SPParticleSystemRecord record;
};

// One flames.dat line.
struct SPFlameLine {
    std::vector<std::string> names;
    float interval = 0;
    float lifetime = 0;
    float spare = 0;
};

// The fields of a template line; never fails.
SPTemplateLine ParseTemplateLine(const std::string& line);
// The fields of a particle-system line, in table order; never fails.
SPRecordLine ParseRecordLine(const std::string& line);
// The fields of a flame line; never fails.
SPFlameLine ParseFlameLine(const std::string& line);
