// Opening pages and files in their default program and starting programs, in place of the
// Windows shell. Targets are passed as argv entries to posix_spawnp, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace Platform::Shell {

// Opens a web page or a file with xdg-open. False when the opener could not be started.
bool Open(const std::string& target);
// Starts a program with arguments, in the given working folder (empty: the current one).
bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder);

// Tests: record the requests ("open <target>", "start <program> <args...>") instead of running them.
void SetRecorder(std::vector<std::string>* recorder);

}  // namespace Platform::Shell
