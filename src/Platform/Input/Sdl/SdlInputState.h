// Platform-internal: what the SDL events have said of the keyboard and the mouse so far, shared
// by an SDL input system's event observer and its devices. Keys go by scancode (KeyCodes),
// relative motion (in the back buffer's pixels where a window shows one scaled) and wheel turns
// are summed until a read takes them, keys and buttons are kept as they stand. A press is also
// kept until the next read of its device, which shows it down even when its release came too, so
// that a tap between two reads is down for one read and up the next: a plain poll of the state
// would lose it. Focus loss of a device's cooperative window releases every key and button,
// forgets their presses and marks the acquired devices lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Platform/Input.h"

union SDL_Event;

namespace Platform {

// One device's acquisition, as the events and the device calls leave it.
struct SdlDeviceFlags {
    bool acquired = false;
    bool lost = false;
    std::uint32_t windowId = 0;  // the cooperative window; 0 for any
};

struct SdlInputState {
    static constexpr std::size_t kButtons = 4;

    std::array<std::uint8_t, kKeyboardStateSize> keys{};
    double motionX = 0;  // a read takes the whole pixels; the fractions of scaled motion wait
    double motionY = 0;
    std::int64_t wheel = 0;
    std::uint8_t buttons[kButtons] = {};
    SdlDeviceFlags keyboard;
    SdlDeviceFlags mouse;

    void Observe(const SDL_Event& event);
    void ClearMotion() { motionX = motionY = wheel = 0; }
    // The keyboard's and the mouse's reads: the keys or buttons down now or pressed since that
    // device's last read. The two take their own presses, for they read at their own times.
    void TakeKeys(std::uint8_t* state);
    void TakeButtons(std::uint8_t* state);

private:
    void OnFocusLost(std::uint32_t windowId);

    std::array<std::uint8_t, kKeyboardStateSize> m_keysPressed{};
    std::uint8_t m_buttonsPressed[kButtons] = {};
};

}  // namespace Platform
