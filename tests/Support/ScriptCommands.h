// What a script was sent, for the tests that look at the commands the engine queues.
#pragma once

#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Script/LuaScript.h"

// The commands the script received since the last look, as "command params,...", and an empty
// queue after them.
inline std::vector<std::string> TakeCommands(const CPPtr<CPLuaScript>& script)
{
    std::vector<std::string> taken;
    for (const SPScriptCommand& command : script->Commands()) {
        std::string text = command.command;
        for (std::size_t i = 0; i < command.parameters.size(); ++i)
            text += (i ? "," : " ") + command.parameters[i];
        taken.push_back(text);
    }
    script->Commands().clear();
    return taken;
}
