// The folder of the running program: the build puts the tests and benchmarks beside the game and
// its demo data (bin/Data, the generated models included).
#pragma once

#include <filesystem>
#include <system_error>

// The working folder when the program's own cannot be told.
inline std::filesystem::path ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}
