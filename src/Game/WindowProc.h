// The main window: its creation and the window procedure that turns window events into engine
// actions (closing ends the game, minimising and deactivating pause it, restoring and activating
// resume it and restore the graphics device, typed characters go to the interface scripts).
#pragma once

#include <cstdint>

#include "Platform/Result.h"
#include "Platform/Window.h"

// Creates and shows the main window centred on the screen; `window` receives it.
HResult CreateMainWindow(Platform::Window*& window, bool windowed, int clientWidth, int clientHeight,
                         const char* title);

std::intptr_t WindowProc(Platform::Window* window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam);
