/*
 * Splits a line once, at construction, into strings of its own that the lookups then index.
 */
#include "Core/DataFields.h"

#include "Core/Tokenizer.h"

SPDataFields::SPDataFields(const std::string& line, const std::string& separator)
{
    CPTokenizer tokenizer(line, separator, true);
    std::string field;
    while (tokenizer.Next(field))
        m_fields.push_back(field);
}

const std::string& SPDataFields::Text(std::size_t index) const
{
    // Static because the caller receives a reference.
    static const std::string kEmpty;
    return index < m_fields.size() ? m_fields[index] : kEmpty;
}
