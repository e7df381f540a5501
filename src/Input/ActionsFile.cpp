#include "Input/ActionsFile.h"

#include "Core/Tokenizer.h"

namespace {
constexpr char kSeparator = ';';
constexpr char kQuote = '"';

// Two characters the line reader would take for the start or end of a comment.
bool IsCommentPair(char first, char second)
{
    return (first == '/' && (second == '/' || second == '*')) || (first == '*' && second == '/');
}

// Appends one field so that the tokenizer gives it back. Inside quotes a quote is doubled; a
// comment pair is broken by a quote boundary: an empty quoted group outside quotes, a closing
// quote inside them (the character after it, '/' or '*', needs none).
void AppendField(std::string& out, const std::string& field, bool quoteAll)
{
    // A field of one blank is kept by the tokenizer but would be trimmed off the ends of a line.
    bool open = quoteAll || field == " " || field.find_first_of(";\"") != std::string::npos;
    if (open)
        out += kQuote;
    for (const char c : field) {
        if (!out.empty() && IsCommentPair(out.back(), c)) {
            if (open)
                out += kQuote;
            else
                out += "\"\"";
            open = false;
        }
        if (!open && (c == kSeparator || c == kQuote)) {
            out += kQuote;
            open = true;
        }
        out += c;
        if (c == kQuote)
            out += kQuote;
    }
    if (open)
        out += kQuote;
}

// A line "[...]" would be read as a section name with its brackets removed.
bool WouldReadAsSection(const SPActionLine& line)
{
    return !line.action.empty() && line.action.front() == '[' && !line.keyName.empty() && line.keyName.back() == ']';
}
}  // namespace

SPActionLine ParseActionLine(const std::string& line)
{
    SPActionLine fields;
    CPTokenizer tokenizer(line, std::string(1, kSeparator), true);
    tokenizer.Next(fields.action);
    tokenizer.Next(fields.label);
    tokenizer.Next(fields.keyName);
    return fields;
}

std::string FormatActionLine(const SPActionLine& line)
{
    std::string out;
    AppendField(out, line.action, WouldReadAsSection(line));
    out += kSeparator;
    AppendField(out, line.label, false);
    out += kSeparator;
    AppendField(out, line.keyName, false);
    out += "\r\n";
    return out;
}
