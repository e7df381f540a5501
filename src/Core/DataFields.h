// The fields of one line of the game's text tables, split by CPTokenizer (separator, double
// quotes grouping, fields trimmed). A field beyond the end of the line reads as the empty text,
// so a short line gives empty keys and zero numbers. Numbers follow the C library's atoi and atof
// rule (the leading numeric part, 0 when there is none) in the "C" locale, bounded to the 32-bit
// range instead of overflowing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/NumberText.h"

class SPDataFields {
public:
    SPDataFields(const std::string& line, const std::string& separator);

    // Field `index` (0 is the first), or the empty text past the end.
    const std::string& Text(std::size_t index) const;
    std::int32_t Int(std::size_t index) const { return TextToInt(Text(index)); }
    float Float(std::size_t index) const { return TextToFloat(Text(index)); }
    std::size_t Count() const { return m_fields.size(); }
    const std::vector<std::string>& Fields() const { return m_fields; }

private:
    std::vector<std::string> m_fields;
};
