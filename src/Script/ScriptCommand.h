// SPScriptCommand: a command queued for a script: a command word and its text parameters.
#pragma once

#include <string>
#include <vector>

struct SPScriptCommand {
    std::string command;
    std::vector<std::string> parameters;
};
