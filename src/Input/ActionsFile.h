// The lines of Actions.cfg: action name, label and key name, separated by ";" with double quotes
// grouping. Lines are written with every field quoted, so that a label holding ";" or the key
// named ";" reads back as it was written.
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
