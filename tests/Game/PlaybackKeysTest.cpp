// The keys a playback holds on the scripted keyboard: a key event and the drive each hold the
// forward key for themselves, and it stays down as long as either of them holds it, however the
// two holds overlap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Game/PlaybackKeys.h"
#include "Input/KeyNames.h"
#include "Platform/Input/Scripted/ScriptedInput.h"

namespace {
// The holds of the forward key, one letter a step: E and e a key event's press and release, D the
// drive holding it for a frame, d the drive holding no key (turned to the side, or over); then
// whether the key is down after each step.
struct HoldCase {
    const char* steps;
    const char* down;
    const char* what;
};
const HoldCase kHoldCases[] = {
    {"DDEde", "11110", "the drive ends while a key event holds the key"},
    {"EDde", "1110", "the drive holds the key within a key event's hold"},
    {"DEeDd", "11110", "a key event's hold ends within the drive's"},
    {"EeDd", "1010", "one after the other"},
};

// Reads the scripted keyboard the way the input task does.
class PlaybackKeyboard {
public:
    explicit PlaybackKeyboard(Platform::ScriptedInput& devices)
    {
        EXPECT_EQ(devices.CreateSystem(m_system), HR_OK);
        EXPECT_EQ(m_system->CreateDevice(Platform::InputDeviceKind::Keyboard, m_device), HR_OK);
        EXPECT_EQ(m_device->Acquire(), HR_OK);
    }

    bool Down(std::uint8_t code)
    {
        std::array<std::uint8_t, Platform::kKeyboardStateSize> state{};
        EXPECT_EQ(m_device->GetDeviceState(state.size(), state.data()), HR_OK);
        return state[code] != 0;
    }

private:
    std::unique_ptr<Platform::InputSystem> m_system;
    std::unique_ptr<Platform::InputDevice> m_device;
};
}  // namespace

TEST(PlaybackKeysTest, AKeyStaysDownWhileAKeyEventOrTheDriveHoldsIt)
{
    const std::uint8_t up = FindKeyCode("Up").value_or(0);
    ASSERT_NE(up, 0);
    for (const HoldCase& hold : kHoldCases) {
        Platform::ScriptedInput devices;
        PlaybackKeyboard keyboard(devices);
        CPPlaybackKeys keys(devices);
        std::string down;
        for (const char* step = hold.steps; *step; ++step) {
            if (*step == 'E')
                keys.Press(up);
            else if (*step == 'e')
                keys.Release(up);
            else
                keys.Drive({.up = *step == 'D'});
            down += keyboard.Down(up) ? '1' : '0';
        }
        EXPECT_EQ(down, hold.down) << hold.what << ": " << hold.steps;
    }
}
