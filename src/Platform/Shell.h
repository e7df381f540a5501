// Opening pages and files in their default program and starting programs, in place of the
// Windows shell's "open". The real shell (Shell/Spawn) starts a program with posix_spawn and
// anything else through xdg-open, arguments as argv entries and never through a command
// interpreter; tests install a recorder (Shell/Recording).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens `file` as the Windows shell's "open" does. A program (an executable file; a relative
    // name is found from `folder`) is started with `arguments` after its name; anything else, a
    // web address or a document, goes to its default program with the file alone. Both start in
    // `folder` as their working folder (the current one when empty). False for an empty file or
    // when nothing could be started.
    virtual bool Open(const std::string& file, const std::vector<std::string>& arguments,
                      const std::string& folder) = 0;

    // The shell in use; the spawning one unless a test installed another.
    static Shell& Current();
    // Installs a shell (nullptr restores the spawning one) and returns the one it replaced
    // (nullptr: the spawning one). The caller keeps it alive.
    static Shell* Install(Shell* shell);
};

// Splits parameter text into arguments as a Windows program's command line is split: blanks and
// tabs separate, double quotes group (a doubled quote inside them is one quote), and backslashes
// are plain characters except before a quote: 2n of them and a quote give n and the quote's
// meaning, 2n + 1 give n and a plain quote.
std::vector<std::string> SplitCommandLine(std::string_view parameters);

}  // namespace Platform
