// CPApplication: the game program's start-up, main loop and shutdown, in their fixed orders, and
// the window procedure that turns window events into engine actions.
#pragma once

#include <cstdint>

#include "Platform/Result.h"
#include "Platform/Window.h"

class CPApplication {
public:
    static CPApplication* Instance;
    // True while the window is active and not minimised; tasks run only then.
    static bool Active;
    // Set once Run has returned; activation messages are ignored from then on.
    static bool ShuttingDown;

    CPApplication();
    virtual ~CPApplication();
    CPApplication(const CPApplication&) = delete;
    CPApplication& operator=(const CPApplication&) = delete;

    // Brings the engine up, runs the main loop until it ends and takes the engine down.
    void Run();
};

// Creates and shows the main window centred on the screen; `window` receives it.
HResult CreateMainWindow(Platform::Window*& window, bool windowed, int clientWidth, int clientHeight,
                         const char* title);

std::intptr_t WindowProc(Platform::Window* window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam);
