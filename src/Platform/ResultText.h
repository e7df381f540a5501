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

// One piece's results, with the entry that stands for every code it does not list.
class ResultTable {
public:
    template <std::size_t N>
    constexpr ResultTable(const ResultText (&entries)[N], const ResultText& unknown)
        : m_entries(entries), m_count(N), m_unknown(unknown)
    {
    }

    // The table's entry for the code, or the unknown entry.
    constexpr const ResultText& Find(HResult code) const
    {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_entries[i].code == code)
                return m_entries[i];
        return m_unknown;
    }

private:
    const ResultText* m_entries;
    std::size_t m_count;
    const ResultText& m_unknown;
};

}  // namespace Platform
