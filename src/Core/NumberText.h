// Numbers read from the text of data and settings files, the way the C library's atoi and atof
// read them (the leading numeric part after blanks and a sign), in the "C" locale, and bounded
// to the 32-bit range instead of overflowing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The leading decimal integer of the text, clamped to 32 bits; nothing when there is none.
std::optional<std::int32_t> LeadingInt(const std::string& text);
// The leading decimal floating-point number; nothing for a value that is not a finite float.
std::optional<float> LeadingFloat(const std::string& text);

// atoi: the leading integer, or 0.
std::int32_t TextToInt(const std::string& text);
// atof: the leading number, or 0.
float TextToFloat(const std::string& text);
