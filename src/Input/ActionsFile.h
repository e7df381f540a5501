// The lines of Actions.cfg: action name, label and key name, separated by ";" with double quotes
// grouping. Lines are written plain, "%s;%s;%s"; a field is quoted only where it must be to read
// back as it was: when it holds ";" or a double quote, where "//", "/*" or "*/" would make the
// line reader take the line for a comment, and where the line would read as a section line.
#pragma once

#include <string>

struct SPActionLine {
    std::string action;
    std::string label;
    std::string keyName;
};

// The three fields of a line; missing fields are empty, fields after the third are ignored.
SPActionLine ParseActionLine(const std::string& line);
// The line as written to the file, ending in "\r\n".
std::string FormatActionLine(const SPActionLine& line);
