/*
 * Keeps the one slot that holds the current input backend and the texts for the input results.
 * CreateInputSystem goes through the slot at the time of the call, so Install affects only systems
 * created afterwards; those already handed out stay with the backend that made them.
 */
#include "Platform/Input.h"

#include "Platform/BackendSlot.h"
#include "Platform/Input/Sdl/SdlInputBackend.h"
#include "Platform/ResultText.h"

namespace Platform {
namespace {
// constinit makes the compiler reject an initializer that has to run at startup, so static
// constructors elsewhere can already use the slot.
constinit BackendSlot<InputBackend, SdlInputBackend> g_backend;

constexpr ResultText kResults[] = {
    {HR_OK, "HR_OK", "The operation completed successfully."},
    {HR_FALSE, "HR_FALSE", "The device was already in the requested state."},
    {HR_INPUT_LOST, "HR_INPUT_LOST", "Access to the input device has been lost. It must be acquired again."},
    {HR_NOT_ACQUIRED, "HR_NOT_ACQUIRED", "The operation cannot be performed unless the device is acquired."},
    {HR_INVALID_ARG, "HR_INVALID_ARG", "An invalid parameter was passed to the function."},
    {HR_OUT_OF_MEMORY, "HR_OUT_OF_MEMORY", "There is not enough memory to perform the operation."},
    {HR_NOT_IMPLEMENTED, "HR_NOT_IMPLEMENTED", "The function is not supported."},
    {HR_FAIL, "HR_FAIL", "An undetermined error occurred."},
};
constexpr ResultText kUnknown{0, "unknown result", "An unknown error occurred."};
}  // namespace

InputBackend& InputBackend::Current() { return g_backend.Current(); }

InputBackend* InputBackend::Install(InputBackend* backend) { return g_backend.Install(backend); }

HResult CreateInputSystem(std::unique_ptr<InputSystem>& system) { return InputBackend::Current().CreateSystem(system); }

const ResultTable& InputResults()
{
    // Static because callers receive a reference, which must outlive the call.
    static constexpr ResultTable table(kResults, kUnknown);
    return table;
}

}  // namespace Platform
