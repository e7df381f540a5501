/*
 * Merges two independent holds on the scripted keyboard into one key state. Key events and the
 * drive each write their own bitset, and every change then goes through Show, which sends the
 * key's combined state to the devices.
 */
#include "Game/PlaybackKeys.h"

#include "Input/KeyNames.h"
#include "Platform/Input/Scripted/ScriptedInput.h"

namespace {
std::uint8_t KeyCode(const char* name) { return FindKeyCode(name).value_or(0); }
}  // namespace

CPPlaybackKeys::CPPlaybackKeys(Platform::ScriptedInput& devices)
    : m_devices(devices), m_upKey(KeyCode("Up")), m_downKey(KeyCode("Down")), m_leftKey(KeyCode("Left")),
      m_rightKey(KeyCode("Right"))
{
}

void CPPlaybackKeys::Press(int code)
{
    m_pressed.set(static_cast<std::uint8_t>(code));
    Show(code);
}

void CPPlaybackKeys::Release(int code)
{
    m_pressed.reset(static_cast<std::uint8_t>(code));
    Show(code);
}

void CPPlaybackKeys::Drive(const SPDriveKeys& keys)
{
    HoldForDrive(m_upKey, keys.up);
    HoldForDrive(m_downKey, keys.down);
    HoldForDrive(m_leftKey, keys.left);
    HoldForDrive(m_rightKey, keys.right);
}

void CPPlaybackKeys::HoldForDrive(std::uint8_t code, bool held)
{
    m_driven.set(code, held);
    Show(code);
}

void CPPlaybackKeys::Show(int code)
{
    const std::uint8_t key = static_cast<std::uint8_t>(code);
    // With Up held by both, the drive's end clears m_driven[200] while m_pressed[200] keeps the
    // key down.
    m_devices.SetKey(key, m_pressed[key] || m_driven[key]);
}
