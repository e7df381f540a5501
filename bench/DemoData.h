// The benchmarks' copy of the demo data: the Data folder beside the program, copied into the
// working folder (a TempWorkingFolder the caller stands in).
#pragma once

#include <filesystem>
#include <system_error>

#include "../tests/Support/ProgramFolder.h"

inline void CopyDemoDataBesideProgram()
{
    std::error_code error;
    std::filesystem::copy(ProgramFolder() / "Data", "Data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
}
