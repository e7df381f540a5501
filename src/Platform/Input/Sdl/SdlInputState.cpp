/*
 * Turns SDL events into the state that the keyboard and mouse devices read. Observe updates
 * current keys and buttons, records presses separately and sums motion and wheel turns; TakeKeys
 * and TakeButtons merge current state with recorded presses and then forget the presses. A focus
 * loss clears keys and buttons and flags the affected devices, whose next read reports it.
 */
#include "Platform/Input/Sdl/SdlInputState.h"

#include <SDL.h>

#include <cstring>

#include "Platform/Input/Sdl/KeyCodes.h"
#include "Platform/WindowPicture.h"

namespace Platform {
namespace {
constexpr std::int32_t kWheelNotch = 120;

// SDL's buttons in the DirectInput order; -1 for the others.
int ButtonIndex(std::uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}
}  // namespace

void SdlInputState::Observe(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Code 0 means the scancode has no key code, so the event is dropped.
        if (const std::uint8_t code = KeyCodeFromScancode(event.key.keysym.scancode)) {
            const bool down = event.type == SDL_KEYDOWN;
            keys[code] = down ? kKeyDown : 0;
            // A held key's repeats are no new press: its release stays in the read it comes before.
            if (down && !event.key.repeat)
                m_keysPressed[code] = kKeyDown;
        }
        break;
    case SDL_MOUSEMOTION: {
        const MotionScale scale = WindowMotionScale(event.motion.windowID);
        // Scales window pixels to back buffer pixels: with a 640 wide back buffer in a 1280 wide
        // window, a move of 3 adds 1.5. The sum is a double to keep that half.
        motionX += static_cast<double>(event.motion.xrel) * scale.backBufferX / scale.windowX;
        motionY += static_cast<double>(event.motion.yrel) * scale.backBufferY / scale.windowY;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = ButtonIndex(event.button.button);
        if (index >= 0) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            buttons[index] = down ? kKeyDown : 0;
            if (down)
                m_buttonsPressed[index] = kKeyDown;
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        const std::int64_t notches = event.wheel.y;
        // A flipped wheel reports the opposite sign, so it is turned back: y = -2 flipped adds
        // 240, just as y = 2 does normally.
        wheel += (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches) * kWheelNotch;
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            OnFocusLost(event.window.windowID);
        break;
    default:
        break;
    }
}

void SdlInputState::TakeKeys(std::uint8_t* state)
{
    for (std::size_t code = 0; code < kKeyboardStateSize; ++code)
        state[code] = keys[code] | m_keysPressed[code];
    // A tap leaves the key up but its press recorded, so this read shows it down; clearing the
    // record lets the next read show it up.
    m_keysPressed.fill(0);
}

void SdlInputState::TakeButtons(std::uint8_t* state)
{
    for (std::size_t button = 0; button < kButtons; ++button)
        state[button] = buttons[button] | m_buttonsPressed[button];
    std::memset(m_buttonsPressed, 0, sizeof(m_buttonsPressed));
}

void SdlInputState::OnFocusLost(std::uint32_t windowId)
{
    // Releases that happen while another window has the focus may never arrive here, and the keys
    // would seem stuck down. This clearing happens whichever window lost the focus; only the
    // marking below compares windows.
    keys.fill(0);
    m_keysPressed.fill(0);
    std::memset(buttons, 0, sizeof(buttons));
    std::memset(m_buttonsPressed, 0, sizeof(m_buttonsPressed));
    for (SdlDeviceFlags* flags : {&keyboard, &mouse})
        if (flags->acquired && (flags->windowId == 0 || flags->windowId == windowId))
            flags->lost = true;
}

}  // namespace Platform
