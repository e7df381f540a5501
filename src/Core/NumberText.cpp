/*
 * Reads the number at the start of a text: blanks and one sign are skipped, std::from_chars parses
 * the rest, and the sign is applied last. Whatever follows the number is ignored. TextToInt and
 * TextToFloat turn a missing result into zero.
 */
#include "Core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Core/Utilities.h"

namespace {
// The text after leading blanks and one sign; `negative` tells which sign it was.
const char* SkipBlanksAndSign(const std::string& text, bool& negative)
{
    const char* p = text.c_str();
    while (IsSpace(*p))
        ++p;
    negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    return p;
}
}  // namespace

std::optional<std::int32_t> LeadingInt(const std::string& text)
{
    bool negative = false;
    const char* digits = SkipBlanksAndSign(text, negative);
    const char* p = digits;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits)
        return std::nullopt;
    // 2^31 is the magnitude of the lowest 32-bit integer, one above the highest, so the sign picks
    // the final bound: "3000000000" gives 2147483647 and "-3000000000" gives -2147483648.
    constexpr std::uint64_t kMagnitudeLimit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    const auto [stop, error] = std::from_chars(digits, p, magnitude);
    // When the digits overflow even 64 bits, from_chars leaves magnitude at 0, so the error must
    // be tested too.
    if (error == std::errc::result_out_of_range || magnitude > kMagnitudeLimit)
        magnitude = kMagnitudeLimit;
    if (negative)
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    return static_cast<std::int32_t>(std::min<std::uint64_t>(magnitude, kMagnitudeLimit - 1));
}

std::optional<float> LeadingFloat(const std::string& text)
{
    bool negative = false;
    const char* p = SkipBlanksAndSign(text, negative);
    const char* end = text.c_str() + text.size();
    // from_chars takes a minus sign itself, so without this test "--5" would read as 5.
    if (*p == '-' || *p == '+')
        return std::nullopt;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which are refused here.
    if (error != std::errc() || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(negative ? -value : value);
}

std::int32_t TextToInt(const std::string& text) { return LeadingInt(text).value_or(0); }

float TextToFloat(const std::string& text) { return LeadingFloat(text).value_or(0.0f); }
