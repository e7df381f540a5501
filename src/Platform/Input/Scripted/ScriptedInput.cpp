/*
 * Implements the scripted backend, whose systems and devices hold no input of their own and work
 * directly on the ScriptedInput that made them. Each device kind has one DeviceScript there, so
 * the results a test sets apply to existing and later devices alike, and the test can still read
 * flags and counts after a device is gone. Reads copy the scripted keys or mouse state once the
 * argument, scripted-failure and acquisition checks have passed.
 */
#include "Platform/Input/Scripted/ScriptedInput.h"

#include <cstring>

namespace Platform {

class ScriptedDevice final : public InputDevice {
public:
    ScriptedDevice(ScriptedInput& script, InputDeviceKind kind) : m_script(script), m_kind(kind)
    {
        ++Script().liveDevices;
    }
    ~ScriptedDevice() override
    {
        --Script().liveDevices;
        Script().acquired = false;
    }

    HResult SetCooperativeLevel(Window* window, unsigned flags) override
    {
        // A scripted failure returns before the flags are stored, so CooperativeFlags keeps
        // reporting the last level that was accepted.
        if (Failed(Script().cooperativeResult))
            return Script().cooperativeResult;
        Script().cooperativeFlags = flags;
        return HR_OK;
    }

    HResult Acquire() override
    {
        if (Failed(Script().acquireResult))
            return Script().acquireResult;
        if (Script().acquired)
            return HR_FALSE;
        Script().acquired = true;
        return HR_OK;
    }

    HResult Unacquire() override
    {
        if (!Script().acquired)
            return HR_FALSE;
        Script().acquired = false;
        return HR_OK;
    }

    HResult GetDeviceState(std::size_t size, void* state) override
    {
        const std::size_t expected = m_kind == InputDeviceKind::Keyboard ? kKeyboardStateSize : sizeof(MouseState);
        if (!state || size != expected)
            return HR_INVALID_ARG;
        // The scripted result is cleared as it is taken, so it affects one read; a call rejected
        // above for its size or null pointer leaves it pending. It is handled before the
        // acquisition check, so a scripted loss is reported even by an unacquired device. After
        // HR_INPUT_LOST the next read gives HR_NOT_ACQUIRED until Acquire succeeds.
        const HResult scripted = Script().nextReadResult;
        Script().nextReadResult = HR_OK;
        if (scripted == HR_INPUT_LOST)
            Script().acquired = false;
        if (Failed(scripted))
            return scripted;
        if (!Script().acquired)
            return HR_NOT_ACQUIRED;
        m_script.ReadState(m_kind, state);
        return HR_OK;
    }

private:
    ScriptedInput::DeviceScript& Script() { return m_script.Device(m_kind); }

    ScriptedInput& m_script;
    InputDeviceKind m_kind;
};

class ScriptedSystem final : public InputSystem {
public:
    explicit ScriptedSystem(ScriptedInput& script) : m_script(script) { ++m_script.m_liveSystems; }
    ~ScriptedSystem() override { --m_script.m_liveSystems; }

    HResult CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>& device) override
    {
        const HResult result = m_script.Device(kind).createResult;
        if (Failed(result))
            return result;
        device = std::make_unique<ScriptedDevice>(m_script, kind);
        return HR_OK;
    }

private:
    ScriptedInput& m_script;
};

HResult ScriptedInput::CreateSystem(std::unique_ptr<InputSystem>& system)
{
    if (Failed(m_createSystemResult))
        return m_createSystemResult;
    system = std::make_unique<ScriptedSystem>(*this);
    return HR_OK;
}

void ScriptedInput::SetKey(int code, bool down)
{
    // Codes outside 0 to 255 are ignored, which keeps the write inside the array.
    if (code >= 0 && code < static_cast<int>(kKeyboardStateSize))
        m_keys[static_cast<std::size_t>(code)] = down ? kKeyDown : 0;
}

void ScriptedInput::SetButton(int button, bool down)
{
    if (button >= 0 && button < 4)
        m_mouseState.buttons[button] = down ? kKeyDown : 0;
}

void ScriptedInput::Move(std::int32_t x, std::int32_t y)
{
    m_mouseState.x += x;
    m_mouseState.y += y;
}

void ScriptedInput::TurnWheel(std::int32_t wheel) { m_mouseState.wheel += wheel; }

void ScriptedInput::ReadState(InputDeviceKind kind, void* state)
{
    if (kind == InputDeviceKind::Keyboard) {
        std::memcpy(state, m_keys.data(), kKeyboardStateSize);
        return;
    }
    std::memcpy(state, &m_mouseState, sizeof(m_mouseState));
    // Only the relative values restart; buttons stay as set. Move(3, 0) and Move(4, 0) read as x =
    // 7, then as 0. Presses are not remembered, so a key set down and up between two reads is
    // never seen.
    m_mouseState.x = m_mouseState.y = m_mouseState.wheel = 0;
}

}  // namespace Platform
