/*
 * Moves settings between text and the variables they are bound to. Set, Add and Subtract parse
 * first and touch the variable only when a number was found, so a bad line in the settings leaves
 * the old value. The bindings hold bare pointers, so each variable must outlive its binding.
 */
#include "Core/Dator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "Core/NumberText.h"

namespace {
std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void CPIntDator::Set(const std::string& text)
{
    if (const auto number = LeadingInt(text))
        *m_variable = ClampToInt32(*number);
}

void CPIntDator::Add(const std::string& text)
{
    // Summed in 64 bits: 2147483647 plus "1" stays at 2147483647 instead of wrapping to a negative
    // number.
    if (const auto number = LeadingInt(text))
        *m_variable = ClampToInt32(std::int64_t{*m_variable} + *number);
}

void CPIntDator::Subtract(const std::string& text)
{
    if (const auto number = LeadingInt(text))
        *m_variable = ClampToInt32(std::int64_t{*m_variable} - *number);
}

std::string CPIntDator::ToString() const
{
    // The longest value, -2147483648, takes 11 characters; to_chars writes no terminator, so the
    // string is built up to `end`.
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
