// The failures of the graphics device, in the result family of Result.h, with the name and
// description the engine writes into its "DXError if ..." log line (LogDXError).
#pragma once

#include "Platform/Result.h"
#include "Platform/ResultText.h"

namespace Platform {

// The device is lost and cannot be reset yet; drawing does nothing and Present reports this.
constexpr HResult HR_GFX_DEVICE_LOST = static_cast<HResult>(0x88760868u);
// The device is lost and can be reset now.
constexpr HResult HR_GFX_DEVICE_NOT_RESET = static_cast<HResult>(0x88760869u);
// The format, mode or feature is not available on this device.
constexpr HResult HR_GFX_NOT_AVAILABLE = static_cast<HResult>(0x8876086Au);
// The call is invalid: a bad argument, a resource of another device, or the wrong moment.
constexpr HResult HR_GFX_INVALID_CALL = static_cast<HResult>(0x8876086Cu);
// Memory for the resource could not be had.
constexpr HResult HR_GFX_OUT_OF_VIDEO_MEMORY = static_cast<HResult>(0x8876017Cu);
// The object asked for does not exist (no depth-stencil surface is set).
constexpr HResult HR_GFX_NOT_FOUND = static_cast<HResult>(0x88760866u);
// The driver failed (a shader did not compile, the context went wrong).
constexpr HResult HR_GFX_DRIVER_INTERNAL_ERROR = static_cast<HResult>(0x88760827u);
// A file in memory could not be decoded.
constexpr HResult HR_GFX_INVALID_DATA = static_cast<HResult>(0x88760B59u);

// Our names and descriptions of the graphics results, for the "DXError if ..." log line.
const ResultTable& GfxResults();

}  // namespace Platform
