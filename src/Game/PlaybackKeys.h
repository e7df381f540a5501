// CPPlaybackKeys: the keys a playback holds down on the scripted keyboard. Its key events and its
// drive each hold keys of their own, and a key is down while either holds it: a drive that ends
// releases only the arrow keys it held, never one that a key event still holds for its frames.
#pragma once

#include <bitset>
#include <cstdint>

#include "Game/PlaybackDrive.h"
#include "Platform/Input.h"

namespace Platform {
class ScriptedInput;
}  // namespace Platform

//==================================================================================================
// CPPlaybackKeys
//==================================================================================================
class CPPlaybackKeys {
public:
    // The devices outlive the keys.
    explicit CPPlaybackKeys(Platform::ScriptedInput& devices);

    // A key event's hold of the key with this code begins or ends.
    void Press(int code);
    void Release(int code);
    // The drive holds these arrow keys from now on and no others; all up once it is over.
    void Drive(const SPDriveKeys& keys);

private:
    void HoldForDrive(std::uint8_t code, bool held);
    // The key down on the devices while anyone holds it.
    void Show(int code);

    Platform::ScriptedInput& m_devices;
    // The arrow keys a drive holds, looked up once.
    std::uint8_t m_upKey, m_downKey, m_leftKey, m_rightKey;
    std::bitset<Platform::kKeyboardStateSize> m_pressed;  // by key events
    std::bitset<Platform::kKeyboardStateSize> m_driven;   // by the drive
};
