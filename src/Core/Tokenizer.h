// CPTokenizer: splits a text into fields at a separator text, for every text format and for the
// parameter text of script commands. With the quote flag set, double quotes group characters
// (a separator inside them does not split, "" inside them is one quote, the quotes themselves
// are dropped). Two adjacent separators give an empty field; a separator at the very end gives
// none. Fields are trimmed, except a field of exactly one blank.
#pragma once

#include <cstddef>
#include <string>

class CPTokenizer {
public:
    // The text is stored trimmed. An empty separator never splits.
    CPTokenizer(const std::string& text, const std::string& separator, bool quotes);
    virtual ~CPTokenizer() = default;

    // The next field into `out`; false, with `out` empty, when no field is left.
    bool Next(std::string& out);

private:
    bool SeparatorAt(std::size_t position) const;

    std::string m_text;
    std::string m_separator;
    bool m_quotes;
    int m_cursor = 0;
};
