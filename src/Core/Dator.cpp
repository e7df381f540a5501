#include "Core/Dator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "Core/Utilities.h"

namespace {
// The text after leading blanks and an optional sign; `negative` tells which sign.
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

std::optional<std::int64_t> LeadingInteger(const std::string& text)
{
    bool negative = false;
    const char* p = SkipBlanksAndSign(text, negative);
    const char* end = text.c_str() + text.size();
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    if (p == digits)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [stop, error] = std::from_chars(digits, p, magnitude);
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() + std::int64_t{1};
    if (error == std::errc::result_out_of_range || magnitude > static_cast<std::uint64_t>(kLimit))
        magnitude = kLimit;
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

std::optional<float> LeadingFloat(const std::string& text)
{
    bool negative = false;
    const char* p = SkipBlanksAndSign(text, negative);
    const char* end = text.c_str() + text.size();
    if (*p == '-' || *p == '+')
        return std::nullopt;
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void CPIntDator::Set(const std::string& text)
{
    if (const auto number = LeadingInteger(text))
        *m_variable = ClampToInt32(*number);
}

void CPIntDator::Add(const std::string& text)
{
    if (const auto number = LeadingInteger(text))
        *m_variable = ClampToInt32(std::int64_t{*m_variable} + *number);
}

void CPIntDator::Subtract(const std::string& text)
{
    if (const auto number = LeadingInteger(text))
        *m_variable = ClampToInt32(std::int64_t{*m_variable} - *number);
}

std::string CPIntDator::ToString() const
{
    char buffer[16];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *m_variable);
    return std::string(buffer, end);
}

void CPFloatDator::Set(const std::string& text)
{
    if (const auto number = LeadingFloat(text))
        *m_variable = *number;
}

void CPFloatDator::Add(const std::string& text)
{
    if (const auto number = LeadingFloat(text))
        *m_variable += *number;
}

void CPFloatDator::Subtract(const std::string& text)
{
    if (const auto number = LeadingFloat(text))
        *m_variable -= *number;
}

std::string CPFloatDator::ToString() const
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(*m_variable), std::chars_format::general, 6);
    return std::string(buffer, end);
}
