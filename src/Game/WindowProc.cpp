/*
 * Creates the main window and translates its messages into engine state. Losing the screen
 * suspends the frame timer and clears CPApplication::Active; regaining it resumes the timer,
 * restores the render device and sets the flag. Size and activation messages still go on to the
 * default handling, while close, destroy and cursor messages end here.
 */
#include "Game/WindowProc.h"

#include <string>

#include "Core/Application.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Render/PRender.h"
#include "Script/ScriptManager.h"

HResult CreateMainWindow(Platform::Window*& window, bool windowed, int clientWidth, int clientHeight,
                         const char* title)
{
    Platform::Window::Desc desc;
    desc.title = title;
    desc.clientWidth = clientWidth;
    desc.clientHeight = clientHeight;
    desc.windowed = windowed;
    desc.procedure = WindowProc;
    HResult result = HR_FAIL;
    window = Platform::Window::Create(desc, result);
    // Only the pointer decides the outcome; the result Create filled in is not passed on.
    return window ? HR_OK : HR_FAIL;
}

namespace {
CPPtr<CPTask> FrameTimer() { return CPPtr<CPTask>(CPGlobalTimer::Instance); }

void Pause()
{
    CPKernel::Instance->SuspendTask(FrameTimer());
    CPApplication::Active = false;
}

void ResumeTimer() { CPKernel::Instance->ResumeTask(FrameTimer()); }

void RestoreDevice()
{
    // Size and activation messages can be handled without a renderer, in which case nothing is
    // restored.
    if (CPRender::Instance)
        CPRender::Instance->RestoreDevice();
}

void OnSize(std::uintptr_t kind)
{
    if (kind == Platform::SizeMinimized || kind == Platform::SizeMaxHide) {
        Pause();
        return;
    }
    RestoreDevice();
    ResumeTimer();
    CPApplication::Active = true;
}

void OnActivate(std::uintptr_t state)
{
    // Only a plain activation counts: the high word is set while the window is minimised.
    if (state == Platform::ActivateActive || state == Platform::ActivateClickActive) {
        ResumeTimer();
        RestoreDevice();
        CPApplication::Active = true;
        return;
    }
    Pause();
}
}  // namespace

std::intptr_t WindowProc(Platform::Window* window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam)
{
    // The window outlives the engine; late messages get the default handling only.
    if (!CPKernel::Instance || !CPScriptManager::Instance)
        return Platform::DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case Platform::MsgClose:
    case Platform::MsgDestroy:
        Platform::PostQuitMessage(0);
        CPKernel::Instance->KillAllTasks();
        return 0;
    case Platform::MsgSize:
        OnSize(wParam);
        break;
    case Platform::MsgActivate:
        // During shutdown a focus change leaves the timer and the Active flag as they are.
        if (!CPApplication::ShuttingDown)
            OnActivate(wParam);
        break;
    case Platform::MsgSetCursor:
        Platform::ShowSystemCursor(false);
        // Returning 1 skips DefWindowProc, whose own cursor handling would otherwise follow.
        return 1;
    case Platform::MsgChar:
        // The script receives the character code as decimal text: "A" arrives as "65".
        CPScriptManager::Instance->SendCommandByCategory("interface", "key", std::to_string(static_cast<int>(wParam)));
        break;
    default:
        break;
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}
