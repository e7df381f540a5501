#include "Platform/Shell.h"

#include <algorithm>
#include <utility>

#include "Platform/BackendSlot.h"
#include "Platform/Shell/Spawn/SpawnShell.h"

namespace Platform {
namespace {
constinit BackendSlot<Shell, SpawnShell> g_shell;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Adds the run of backslashes at `at` (and the quote it escapes, if any); returns where it ends.
std::size_t TakeBackslashes(std::string_view text, std::size_t at, std::string& argument)
{
    const std::size_t end = std::min(text.find_first_not_of('\\', at), text.size());
    const std::size_t count = end - at;
    const bool beforeQuote = end < text.size() && text[end] == '"';
    argument.append(beforeQuote ? count / 2 : count, '\\');
    if (!beforeQuote || count % 2 == 0)
        return end;  // a quote that follows keeps its meaning
    argument += '"';
    return end + 1;
}

// Opens or closes quotes at `at`, or adds one quote for a doubled one inside them.
std::size_t TakeQuote(std::string_view text, std::size_t at, bool& quoted, std::string& argument)
{
    if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
        argument += '"';
        return at + 2;
    }
    quoted = !quoted;
    return at + 1;
}
}  // namespace

Shell& Shell::Current() { return g_shell.Current(); }

Shell* Shell::Install(Shell* shell) { return g_shell.Install(shell); }

std::vector<std::string> SplitCommandLine(std::string_view parameters)
{
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false, quoted = false;
    for (std::size_t at = 0; at < parameters.size();) {
        const char c = parameters[at];
        if (IsBlank(c) && !quoted) {
            if (inArgument)
                arguments.push_back(std::exchange(argument, {}));
            inArgument = false;
            ++at;
            continue;
        }
        inArgument = true;
        if (c == '\\')
            at = TakeBackslashes(parameters, at, argument);
        else if (c == '"')
            at = TakeQuote(parameters, at, quoted, argument);
        else
            argument += parameters[at++];
    }
    if (inArgument)
        arguments.push_back(argument);
    return arguments;
}

}  // namespace Platform
