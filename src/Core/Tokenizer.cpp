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
    const int length = static_cast<int>(m_text.size());
    if (m_cursor >= length)
        return false;

    const int separatorLength = static_cast<int>(m_separator.size());
    bool inQuote = false;
    int matched = 0;
    // Separator characters matched so far turn out to be field text after all.
    auto flushMatched = [&] {
        out.append(m_separator, 0, static_cast<std::size_t>(matched));
        matched = 0;
    };

    while (m_cursor < length) {
        const char c = m_text[m_cursor++];
        if (c == '"' && m_quotes) {
            if (!inQuote) {
                flushMatched();
                inQuote = true;
            } else if (m_cursor < length && m_text[m_cursor] == '"') {
                out += '"';
                ++m_cursor;
            } else {
                inQuote = false;
            }
        } else if (inQuote) {
            out += c;
        } else if (matched < separatorLength && c == m_separator[static_cast<std::size_t>(matched)]) {
            if (++matched == separatorLength)
                break;
        } else {
            flushMatched();
            out += c;
        }
    }
    if (matched < separatorLength)
        flushMatched();
    if (out != " ")
        Trim(out);
    return true;
}
