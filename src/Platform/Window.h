// The main window and its message queue, in place of the Win32 window and message loop.
// SDL events become window messages in our own queue; the application takes at most one per
// main-loop iteration and never waits. Tests post scripted messages to headless windows.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Result.h"

union SDL_Event;

namespace Platform {

class Window;

// Window messages, with the meaning of their Win32 counterparts.
enum MessageId : std::uint32_t {
    MsgNone = 0,
    MsgDestroy,    // the window is going away
    MsgSize,       // wParam: one of the Size* values
    MsgActivate,   // wParam: low word one of the Activate* values, high word non-zero when minimised
    MsgClose,      // the user (or SIGINT/SIGTERM) asks to close
    MsgQuit,       // posted by PostQuitMessage; wParam is the exit code
    MsgSetCursor,  // the pointer entered the window
    MsgChar,       // wParam: a typed character in code page 1251; Backspace, Tab, Enter, Escape: 8, 9, 13, 27
};

constexpr std::uintptr_t SizeRestored = 0;
constexpr std::uintptr_t SizeMinimized = 1;
constexpr std::uintptr_t SizeMaximized = 2;
constexpr std::uintptr_t SizeMaxHide = 4;

constexpr std::uintptr_t ActivateInactive = 0;
constexpr std::uintptr_t ActivateActive = 1;
constexpr std::uintptr_t ActivateClickActive = 2;

struct Message {
    Window* window = nullptr;
    std::uint32_t id = MsgNone;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

using WindowProcedure = std::intptr_t (*)(Window* window, std::uint32_t id, std::uintptr_t wParam,
                                          std::intptr_t lParam);

class Window {
public:
    struct Desc {
        std::string title;
        int clientWidth = 640;
        int clientHeight = 480;
        bool windowed = true;
        WindowProcedure procedure = nullptr;
    };

    // Creates and shows an SDL window with the client size, centred on the screen; a windowed
    // one has a frame, a full-screen one is a borderless popup. Null on failure.
    static Window* Create(const Desc& desc, HResult& result);
    // A window without SDL whose messages come only from PostMessage (tests).
    static Window* CreateHeadless(WindowProcedure procedure);
    // Destroys every window and shuts SDL's video down.
    static void DestroyAll();

    std::intptr_t Dispatch(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam);

    // The SDL_Window behind it (null for a headless window); for the platform layer only.
    void* NativeHandle() const { return m_native; }

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

private:
    Window() = default;
    friend void TranslateSdlEvent(const SDL_Event& event);
    friend bool IsForeground(const Window* window);
    // Activation and minimise messages move the window in and out of the foreground.
    void FollowForeground(std::uint32_t id, std::uintptr_t wParam);

    void* m_native = nullptr;
    WindowProcedure m_procedure = nullptr;
    bool m_minimized = false;  // as SDL's events last told, ahead of the messages waiting
    bool m_foreground = true;  // as the messages taken so far told
};

// Whether a message is waiting; fills `message` without removing it. Never waits.
bool PeekMessage(Message& message);
// Waits until a message is there or the time is up; true when one is waiting. For a loop with
// nothing to do between messages.
bool WaitMessage(std::uint32_t timeoutMs);
// Removes the next message; false when it is the quit message. Only call after PeekMessage.
bool GetMessage(Message& message);
// Hands the message to its window's procedure (nothing for the quit message).
std::intptr_t DispatchMessage(const Message& message);
void PostMessage(const Message& message);
void PostQuitMessage(int exitCode);
// The default handling: nothing.
std::intptr_t DefWindowProc(Window* window, std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam);
// Shows or hides the system pointer over the game's windows.
void ShowSystemCursor(bool show);
// Empties the message queue (tests).
void ClearMessages();

}  // namespace Platform
