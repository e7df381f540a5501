// KeyCodes: SDL scancodes onto DirectInput key codes, the index of the keyboard state. Every key
// that has a name in the game's key list has a scancode, except the PC-98 and J-3100 keys "Ax"
// and "Unlabeled", which no SDL scancode stands for. Keys without a code are not reported.
#pragma once

#include <cstdint>

namespace Platform {

// The DirectInput key code of an SDL scancode; 0 (no key) when it has none or is out of range.
std::uint8_t KeyCodeFromScancode(int scancode);

}  // namespace Platform
