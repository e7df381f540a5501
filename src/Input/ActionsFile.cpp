#include "Input/ActionsFile.h"

#include "Core/Tokenizer.h"

namespace {
constexpr const char* kSeparator = ";";

// A field in double quotes, its own quotes doubled as the tokenizer reads them.
void AppendQuoted(std::string& out, const std::string& field)
{
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}
}  // namespace

SPActionLine ParseActionLine(const std::string& line)
{
    SPActionLine fields;
    CPTokenizer tokenizer(line, kSeparator, true);
    tokenizer.Next(fields.action);
    tokenizer.Next(fields.label);
    tokenizer.Next(fields.keyName);
    return fields;
}

std::string FormatActionLine(const SPActionLine& line)
{
    std::string out;
    AppendQuoted(out, line.action);
    out += kSeparator;
    AppendQuoted(out, line.label);
    out += kSeparator;
    AppendQuoted(out, line.keyName);
    out += "\r\n";
    return out;
}
