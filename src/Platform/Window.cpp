/*
 * Runs windows and a message queue in the Windows manner on top of SDL. PeekMessage and
 * WaitMessage poll SDL, whose events go to the observers and are translated into messages;
 * GetMessage takes the oldest one off the queue and DispatchMessage gives it to its window's
 * procedure. Queue, windows and observers are globals without a lock, so the calls belong on one
 * thread. Window state changes in two stages: m_minimized as an event is translated, m_foreground
 * when its message is dispatched.
 */
#include "Platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/CodePage.h"
#include "Platform/DriverModules.h"
#include "Platform/SdlEvents.h"
#include "Platform/WindowFocus.h"

namespace Platform {
namespace {
std::deque<Message> g_queue;
// Owns each window; the pointers handed out and those in queued messages stay good only until
// DestroyAll empties it.
std::vector<std::unique_ptr<Window>> g_windows;
std::map<int, SdlEventObserver> g_observers;
int g_nextObserverId = 1;
std::map<int, FocusObserver> g_focusObservers;
int g_nextFocusObserverId = 1;

Window* FindWindow(std::uint32_t nativeId)
{
    for (const auto& window : g_windows)
        if (window->NativeHandle() && SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle())) == nativeId)
            return window.get();
    return nullptr;
}

Window* MainWindow()
{
    for (const auto& window : g_windows)
        if (window->NativeHandle())
            return window.get();
    return nullptr;
}

// The window of an input event: its own, or the main window when SDL names none.
Window* InputWindow(std::uint32_t nativeId)
{
    Window* window = FindWindow(nativeId);
    return window ? window : MainWindow();
}

// The character Windows makes of a key with no text of its own: SDL sends no text for these.
std::uintptr_t ControlCharacter(SDL_Keycode key)
{
    // 0 stands for no character, and the caller then posts nothing. Keys with text arrive through
    // SDL_TEXTINPUT instead, so a letter is not posted twice.
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
    }
}

void Post(Window* window, std::uint32_t id, std::uintptr_t wParam = 0)
{
    if (window)
        g_queue.push_back({window, id, wParam, 0});
}

bool SdlVideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
bool SdlEventsUp() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }
}  // namespace

Window* Window::Create(const Desc& desc, HResult& result)
{
    result = HR_FAIL;
    // Events first: SIGINT and SIGTERM then arrive as SDL_QUIT even when video fails.
    if (!SdlEventsUp() && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return nullptr;
    if (!SdlVideoUp() && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // A window's close request is its own message; SDL_QUIT then only stands for the signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const Uint32 style = SDL_WINDOW_SHOWN | (desc.windowed ? 0u : static_cast<Uint32>(SDL_WINDOW_BORDERLESS));
    SDL_Window* native = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          desc.clientWidth, desc.clientHeight, style | SDL_WINDOW_OPENGL);
    if (!native)  // no GL behind the video driver: the window still serves the loop
        native = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  desc.clientWidth, desc.clientHeight, style);
    if (!native)
        return nullptr;
    PinGraphicsDriverModules();
    std::unique_ptr<Window> window(new Window);
    window->m_native = native;
    window->m_procedure = desc.procedure;
    g_windows.push_back(std::move(window));
    result = HR_OK;
    return g_windows.back().get();
}

Window* Window::CreateHeadless(WindowProcedure procedure)
{
    // No SDL window is made, so FindWindow and MainWindow pass this one over; its messages come
    // through PostMessage or a direct Dispatch.
    std::unique_ptr<Window> window(new Window);
    window->m_procedure = procedure;
    g_windows.push_back(std::move(window));
    return g_windows.back().get();
}

void Window::DestroyAll()
{
    // The order matters: queued messages hold pointers to the windows, and ~Window calls
    // SDL_DestroyWindow, which needs the video subsystem still up.
    g_queue.clear();
    g_windows.clear();
    if (SdlVideoUp())
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SdlEventsUp())
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

Window::~Window()
{
    if (m_native)
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_native));
}

std::intptr_t Window::Dispatch(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Done before the procedure runs, so that IsForeground already gives the new state inside it.
    FollowForeground(id, wParam);
    return m_procedure ? m_procedure(this, id, wParam, lParam) : DefWindowProc(this, id, wParam, lParam);
}

void Window::FollowForeground(std::uint32_t id, std::uintptr_t wParam)
{
    // Messages of other kinds leave the state as it is. Focus gained while minimised has bit 16
    // set in wParam, so it equals neither active value and does not count as foreground.
    bool foreground = m_foreground;
    if (id == MsgActivate)  // active only when not minimised (high word clear)
        foreground = wParam == ActivateActive || wParam == ActivateClickActive;
    else if (id == MsgSize)
        foreground = wParam != SizeMinimized && wParam != SizeMaxHide;
    // Observers hear of changes only: a restore followed by an activation calls them once.
    if (foreground == m_foreground)
        return;
    m_foreground = foreground;
    // An observer must not remove itself during this call, as the loop still stands on its map
    // entry.
    for (auto& [observerId, observer] : g_focusObservers)
        observer(this, foreground);
}

int AddFocusObserver(FocusObserver observer)
{
    const int id = g_nextFocusObserverId++;
    g_focusObservers.emplace(id, std::move(observer));
    return id;
}

void RemoveFocusObserver(int id) { g_focusObservers.erase(id); }

bool IsForeground(const Window* window)
{
    // The pointer is compared before it is followed, so one to a destroyed window may be passed.
    // Null and unknown windows count as in the foreground.
    const bool live = std::any_of(g_windows.begin(), g_windows.end(),
                                  [&](const auto& known) { return known.get() == window; });
    return !live || window->m_foreground;
}

// An SDL event with a window meaning becomes a message; every event reaches the observers.
void TranslateSdlEvent(const SDL_Event& event)
{
    for (auto& [id, observer] : g_observers)
        observer(event);
    switch (event.type) {
    case SDL_QUIT:  // SIGINT/SIGTERM
        Post(MainWindow(), MsgClose);
        break;
    case SDL_TEXTINPUT:
        // One message for each CP1251 byte. The cast keeps bytes above 127 positive: the Cyrillic
        // capital A is 0xC0 and must arrive as 192, not sign-extended to a huge wParam.
        for (const char c : Utf8ToCp1251(event.text.text))
            Post(InputWindow(event.text.windowID), MsgChar, static_cast<unsigned char>(c));
        break;
    case SDL_KEYDOWN:  // held keys repeat, as they do on Windows
        if (const std::uintptr_t character = ControlCharacter(event.key.keysym.sym))
            Post(InputWindow(event.key.windowID), MsgChar, character);
        break;
    case SDL_WINDOWEVENT: {
        // Unlike key input, a window event for an unknown id is dropped rather than given to the
        // main window.
        Window* window = FindWindow(event.window.windowID);
        if (!window)
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            window->m_minimized = true;
            Post(window, MsgSize, SizeMinimized);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            window->m_minimized = false;
            Post(window, MsgSize, SizeMaximized);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            // Cleared now, not when the message is dispatched: the focus that comes with the
            // restore in the same batch is not an activation while minimised.
            window->m_minimized = false;
            Post(window, MsgSize, SizeRestored);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Post(window, MsgActivate, ActivateActive | (window->m_minimized ? (1u << 16) : 0u));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Post(window, MsgActivate, ActivateInactive);
            break;
        case SDL_WINDOWEVENT_ENTER:
            Post(window, MsgSetCursor);
            break;
        case SDL_WINDOWEVENT_CLOSE:  // the title bar's button, Alt+F4, the window manager
            Post(window, MsgClose);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void TranslateSdlEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        TranslateSdlEvent(event);
}

void PumpSdlEvents()
{
    if (SdlEventsUp())
        TranslateSdlEvents();
}

int AddSdlEventObserver(SdlEventObserver observer)
{
    const int id = g_nextObserverId++;
    g_observers.emplace(id, std::move(observer));
    return id;
}

void RemoveSdlEventObserver(int id) { g_observers.erase(id); }

bool PeekMessage(Message& message)
{
    PumpSdlEvents();
    if (g_queue.empty())
        return false;
    message = g_queue.front();
    return true;
}

bool WaitMessage(std::uint32_t timeoutMs)
{
    PumpSdlEvents();
    if (!g_queue.empty())
        return true;
    // Nothing can arrive from SDL, so the whole timeout is slept through, which keeps a waiting
    // loop from spinning.
    if (!SdlEventsUp()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    SDL_Event event;
    // The wait takes one event out of SDL's queue, so that one is translated first and those
    // behind it after, in order.
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs)) == 1) {
        TranslateSdlEvent(event);
        TranslateSdlEvents();
    }
    // Can be false before the timeout is over, when the event that ended the wait made no message,
    // such as a mouse move.
    return !g_queue.empty();
}

bool GetMessage(Message& message)
{
    // False stands for MsgQuit alone. An empty queue gives true and leaves message untouched, so
    // PeekMessage or WaitMessage has to show first that one is there.
    if (g_queue.empty())
        return true;
    message = g_queue.front();
    g_queue.pop_front();
    return message.id != MsgQuit;
}

std::intptr_t DispatchMessage(const Message& message)
{
    // The caller's copy of a message can outlive its window, and a quit message has none; both
    // give 0 without following the pointer.
    const bool known = std::any_of(g_windows.begin(), g_windows.end(),
                                   [&](const auto& window) { return window.get() == message.window; });
    return known ? message.window->Dispatch(message.id, message.wParam, message.lParam) : 0;
}

void PostMessage(const Message& message) { g_queue.push_back(message); }

void PostQuitMessage(int exitCode)
{
    // Queued behind what is already there, so earlier messages are still handled before GetMessage
    // reports the end; the exit code travels in wParam.
    g_queue.push_back({nullptr, MsgQuit, static_cast<std::uintptr_t>(exitCode), 0});
}

std::intptr_t DefWindowProc(Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

void ShowSystemCursor(bool show)
{
    if (SdlVideoUp())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void ClearMessages() { g_queue.clear(); }

}  // namespace Platform
