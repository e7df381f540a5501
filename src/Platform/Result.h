// Result codes of the platform layer, in the family the engine expects of the Windows calls it
// stands in for: zero is success, negative values are failures.
#pragma once

#include <cstdint>

using HResult = std::int32_t;

constexpr HResult HR_OK = 0;
constexpr HResult HR_FALSE = 1;
constexpr HResult HR_FAIL = static_cast<HResult>(0x80004005u);
constexpr HResult HR_OUT_OF_MEMORY = static_cast<HResult>(0x8007000Eu);
constexpr HResult HR_INVALID_ARG = static_cast<HResult>(0x80070057u);
constexpr HResult HR_NOT_IMPLEMENTED = static_cast<HResult>(0x80004001u);

constexpr bool Succeeded(HResult hr) { return hr >= 0; }
constexpr bool Failed(HResult hr) { return hr < 0; }
