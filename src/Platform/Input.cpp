#include "Platform/Input.h"

#include "Platform/InputSdl.h"

namespace Platform {
namespace {
InputBackend* g_installed = nullptr;
}  // namespace

InputBackend& InputBackend::Current() { return g_installed ? *g_installed : SdlInputBackend(); }

void InputBackend::Install(InputBackend* backend) { g_installed = backend; }

HResult CreateInputSystem(std::unique_ptr<InputSystem>& system) { return InputBackend::Current().CreateSystem(system); }

const char* InputResultName(HResult result)
{
    switch (result) {
    case HR_OK: return "HR_OK";
    case HR_FALSE: return "HR_FALSE";
    case HR_INPUT_LOST: return "HR_INPUT_LOST";
    case HR_NOT_ACQUIRED: return "HR_NOT_ACQUIRED";
    case HR_INVALID_ARG: return "HR_INVALID_ARG";
    case HR_OUT_OF_MEMORY: return "HR_OUT_OF_MEMORY";
    case HR_NOT_IMPLEMENTED: return "HR_NOT_IMPLEMENTED";
    case HR_FAIL: return "HR_FAIL";
    default: return "unknown result";
    }
}

const char* InputResultDescription(HResult result)
{
    switch (result) {
    case HR_OK: return "The operation completed successfully.";
    case HR_FALSE: return "The device was already in the requested state.";
    case HR_INPUT_LOST: return "Access to the input device has been lost. It must be acquired again.";
    case HR_NOT_ACQUIRED: return "The operation cannot be performed unless the device is acquired.";
    case HR_INVALID_ARG: return "An invalid parameter was passed to the function.";
    case HR_OUT_OF_MEMORY: return "There is not enough memory to perform the operation.";
    case HR_NOT_IMPLEMENTED: return "The function is not supported.";
    case HR_FAIL: return "An undetermined error occurred.";
    default: return "An unknown error occurred.";
    }
}

}  // namespace Platform
