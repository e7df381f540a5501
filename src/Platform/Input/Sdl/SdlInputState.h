// Platform-internal: what the SDL events have said of the keyboard and the mouse so far, shared
// by an SDL input system's event observer and its devices. Keys go by scancode (KeyCodes),
// relative motion (in the back buffer's pixels where a window shows one scaled) and wheel turns
// are summed until a read takes them, buttons are kept as they stand. Focus loss of a device's
// cooperative window releases every key and button and marks the acquired devices lost.
#pragma once

#include <array>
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
    std::array<std::uint8_t, kKeyboardStateSize> keys{};
    double motionX = 0;  // a read takes the whole pixels; the fractions of scaled motion wait
    double motionY = 0;
    std::int64_t wheel = 0;
    std::uint8_t buttons[4] = {};
    SdlDeviceFlags keyboard;
    SdlDeviceFlags mouse;

    void Observe(const SDL_Event& event);
    void ClearMotion() { motionX = motionY = wheel = 0; }

private:
    void OnFocusLost(std::uint32_t windowId);
};

}  // namespace Platform
