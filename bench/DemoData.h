// The benchmarks' copy of the demo data: the Data folder beside the program, copied into the
// working folder (a TempWorkingFolder the caller stands in).
#pragma once

#include <filesystem>
#include <system_error>

inline void CopyDemoDataBesideProgram()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path() : self.parent_path();
    std::filesystem::copy(folder / "Data", "Data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
}
