/*
 * Splits a text into tokens, one for each call of Next, with m_cursor keeping the place where the
 * following token begins. With quotes enabled, separators between quotes are ordinary text.
 */
#include "Core/Tokenizer.h"

#include "Core/Utilities.h"

CPTokenizer::CPTokenizer(const std::string& text, const std::string& separator, bool quotes)
    : m_text(text), m_separator(separator), m_quotes(quotes)
{
    Trim(m_text);
}

bool CPTokenizer::Next(std::string& out)
{
    out.clear();
    const std::size_t length = m_text.size();
    // A separator at the very end adds no empty token: with a comma, "a,b," gives two tokens, but
    // "a,,b" gives three, the middle one empty.
    if (static_cast<std::size_t>(m_cursor) >= length)
        return false;

    std::size_t cursor = static_cast<std::size_t>(m_cursor);
    bool inQuote = false;
    while (cursor < length) {
        const char c = m_text[cursor];
        if (c == '"' && m_quotes) {
            ++cursor;
            if (!inQuote) {
                inQuote = true;
            } else if (cursor < length && m_text[cursor] == '"') {
                // A doubled quote inside quotes stands for one quote character and does not close
                // them.
                out += '"';
                ++cursor;
            } else {
                inQuote = false;
            }
        } else if (!inQuote && SeparatorAt(cursor)) {
            cursor += m_separator.size();
            break;
        } else {
            out += c;
            ++cursor;
        }
    }
    m_cursor = static_cast<int>(cursor);
    // A token of exactly one space is kept; others are trimmed, even where their blanks were
    // quoted.
    if (out != " ")
        Trim(out);
    return true;
}

// A separator is found wherever its whole text starts, also right after a partial match.
bool CPTokenizer::SeparatorAt(std::size_t position) const
{
    return !m_separator.empty() && m_text.compare(position, m_separator.size(), m_separator) == 0;
}
