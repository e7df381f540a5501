// The name and description of a result code, for the "DXError if ..." log line. Each platform
// piece keeps its own table in the words of the interface it stands in for.
#pragma once

#include <cstddef>

#include "Platform/Result.h"

namespace Platform {

struct ResultText {
    HResult code;
    const char* name;
    const char* description;
};

// The table's entry for the code, or `unknown` when the table has none.
template <std::size_t N>
constexpr const ResultText& FindResultText(const ResultText (&table)[N], HResult code, const ResultText& unknown)
{
    for (const ResultText& entry : table)
        if (entry.code == code)
            return entry;
    return unknown;
}

}  // namespace Platform
