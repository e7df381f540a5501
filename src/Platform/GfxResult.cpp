/*
 * Holds the names and descriptions of the general and graphics result codes as constant rows, and
 * hands them out through GfxResults as one table shared by all callers.
 */
#include "Platform/GfxResult.h"

#include "Platform/ResultText.h"

namespace Platform {
namespace {
// Each row pairs a code with its own name as text, so a code added to GfxResult.h needs a row here
// to have a text of its own.
constexpr ResultText kResults[] = {
    {HR_OK, "HR_OK", "The call succeeded."},
    {HR_FALSE, "HR_FALSE", "The call succeeded with nothing to do."},
    {HR_FAIL, "HR_FAIL", "An unspecified failure."},
    {HR_OUT_OF_MEMORY, "HR_OUT_OF_MEMORY", "Not enough memory to complete the call."},
    {HR_INVALID_ARG, "HR_INVALID_ARG", "An argument is not valid."},
    {HR_NOT_IMPLEMENTED, "HR_NOT_IMPLEMENTED", "The call is not implemented."},
    {HR_GFX_DEVICE_LOST, "HR_GFX_DEVICE_LOST", "The device is lost and cannot be reset at this time."},
    {HR_GFX_DEVICE_NOT_RESET, "HR_GFX_DEVICE_NOT_RESET", "The device is lost and can be reset now."},
    {HR_GFX_NOT_AVAILABLE, "HR_GFX_NOT_AVAILABLE", "The device does not support the queried technique."},
    {HR_GFX_NOT_FOUND, "HR_GFX_NOT_FOUND", "The requested item was not found."},
    {HR_GFX_INVALID_CALL, "HR_GFX_INVALID_CALL", "The call is invalid: a parameter may be wrong."},
    {HR_GFX_OUT_OF_VIDEO_MEMORY, "HR_GFX_OUT_OF_VIDEO_MEMORY", "Not enough graphics memory for the call."},
    {HR_GFX_DRIVER_INTERNAL_ERROR, "HR_GFX_DRIVER_INTERNAL_ERROR", "The graphics driver reported an internal error."},
    {HR_GFX_INVALID_DATA, "HR_GFX_INVALID_DATA", "The data is not valid and cannot be decoded."},
};

// Kept apart from the rows because it describes no particular code; the table receives it as a
// separate argument.
constexpr ResultText kUnknown{0, "HR_UNKNOWN", "An unknown result code."};
}  // namespace

const ResultTable& GfxResults()
{
    // Being constexpr, the table is built at compile time and is ready even for static
    // initialisers elsewhere.
    static constexpr ResultTable table(kResults, kUnknown);
    return table;
}

}  // namespace Platform
