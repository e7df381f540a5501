#include "Core/TextReader.h"

#include "Core/Utilities.h"

CPTextReader::CPTextReader(const char* data, int size)
    : m_data(data), m_size(data && size > 0 ? size : 0)
{
}

void CPTextReader::TakeRawLine()
{
    while (m_cursor < m_size) {
        const char c = m_data[m_cursor++];
        if (c == '\0')
            return;
        if (c == '\n') {
            ++m_lineCount;
            return;
        }
        m_line += c;
    }
}

bool CPTextReader::NextLine(std::string& out)
{
    m_line.clear();
    do {
        TakeRawLine();
        // Each test sees the line as the earlier ones left it: a "//" line never opens or
        // closes a block comment.
        if (m_line.find("//") != std::string::npos)
            m_line.clear();
        if (m_line.find("/*") != std::string::npos)
            m_inComment = true;
        if (m_line.find("*/") != std::string::npos) {
            m_inComment = false;
            m_line.clear();
        }
        if (m_inComment)
            m_line.clear();
        Trim(m_line);
    } while (m_line.empty() && m_cursor < m_size);

    // Whether a line was found is settled before the brackets go: "[]" is an empty section
    // name, not the end of the data.
    const bool found = !m_line.empty();
    if (m_line.size() >= 2 && m_line.front() == '[' && m_line.back() == ']') {
        m_line = m_line.substr(1, m_line.size() - 2);
        m_plainLine = 0;
    } else {
        m_plainLine = 1;
    }
    out = m_line;
    return found;
}
