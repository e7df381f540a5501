// Input: the keyboard and the mouse, in place of DirectInput 8.
//
// An input system hands out the system keyboard and the system mouse as devices that are
// acquired, read through their immediate state and unacquired, like DirectInput devices. The
// keyboard state is 256 bytes indexed by DirectInput key code (bit 7 set = down); the mouse state
// is the 16-byte relative state: x, y and wheel movement since the last read, and buttons 0 left,
// 1 right, 2 middle, 3 first extra. A device whose window lost the focus reports HR_INPUT_LOST
// once and must be acquired again.
//
// Unlike a bare poll of the immediate state, the SDL devices lose no quick press: a key or button
// pressed and released again since the device's last read is down in the next read and up in the
// one after, so a tap within one frame still makes both edges.
//
// The real backend is SDL2 (Input/Sdl); tests install scripted device states (Input/Scripted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Platform/Result.h"
#include "Platform/ResultText.h"

namespace Platform {

class Window;

// Input results beside those of Result.h.
constexpr HResult HR_INPUT_LOST = static_cast<HResult>(0x8007001Eu);    // acquire again
constexpr HResult HR_NOT_ACQUIRED = static_cast<HResult>(0x8007000Cu);  // not acquired

// Cooperative-level flags.
constexpr unsigned kCoopExclusive = 0x1;     // the device is the game's alone (relative mouse)
constexpr unsigned kCoopNonExclusive = 0x2;  // shared with the system
constexpr unsigned kCoopForeground = 0x4;    // input only while the window has the focus

constexpr std::size_t kKeyboardStateSize = 256;
constexpr std::uint8_t kKeyDown = 0x80;  // bit 7 of a key or button byte

struct MouseState {
    std::int32_t x = 0;       // movement since the last read
    std::int32_t y = 0;
    std::int32_t wheel = 0;   // 120 per notch, positive away from the user
    std::uint8_t buttons[4] = {};
};
static_assert(sizeof(MouseState) == 16, "the mouse state is the 16-byte DirectInput layout");

enum class InputDeviceKind { Keyboard, Mouse };

// One acquired-or-not device.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    // Exclusive or non-exclusive, foreground, for the window (null: any window of the program).
    virtual HResult SetCooperativeLevel(Window* window, unsigned flags) = 0;
    // HR_OK, or HR_FALSE when already acquired.
    virtual HResult Acquire() = 0;
    // HR_OK, or HR_FALSE when not acquired.
    virtual HResult Unacquire() = 0;
    // Copies the immediate state: 256 bytes for the keyboard, a MouseState for the mouse. On a
    // failure nothing is written.
    virtual HResult GetDeviceState(std::size_t size, void* state) = 0;
};

// The DirectInput interface: creates the devices.
class InputSystem {
public:
    virtual ~InputSystem() = default;
    virtual HResult CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>& device) = 0;
};

// Where input systems come from: SDL unless a test installed another backend.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual HResult CreateSystem(std::unique_ptr<InputSystem>& system) = 0;

    static InputBackend& Current();
    // Installs a backend (nullptr restores SDL) and returns the one it replaced (nullptr: SDL).
    // The caller keeps it alive.
    static InputBackend* Install(InputBackend* backend);
};

// A new input system from the current backend.
HResult CreateInputSystem(std::unique_ptr<InputSystem>& system);

// Our names and descriptions of the input results, for the "DXError if ..." log line.
const ResultTable& InputResults();

}  // namespace Platform
