// ScriptedInput: scripted device states for tests, in place of the SDL keyboard and mouse.
//
// Installed as the input backend (InputBackend::Install or a ScopedBackend<InputBackend>), it
// makes systems and devices that read the keys, buttons, motion and wheel turns the test sets,
// and fail where the test says. The scripted object must outlive the devices created from it.
#pragma once

#include <array>
#include <cstdint>

#include "Platform/Input.h"

namespace Platform {

class ScriptedInput final : public InputBackend {
public:
    ScriptedInput() = default;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    HResult CreateSystem(std::unique_ptr<InputSystem>& system) override;

    // The key with this DirectInput code (0 to 255) is down or up from now on.
    void SetKey(int code, bool down);
    // Mouse button 0 to 3 is down or up from now on.
    void SetButton(int button, bool down);
    // Relative motion and wheel turns, summed until a read returns them.
    void Move(std::int32_t x, std::int32_t y);
    void TurnWheel(std::int32_t wheel);

    // The result of every later CreateSystem (HR_OK restores success).
    void SetCreateSystemResult(HResult result) { m_createSystemResult = result; }
    // The results of every later call of that kind on the device (HR_OK restores success).
    void SetCreateResult(InputDeviceKind kind, HResult result) { Device(kind).createResult = result; }
    void SetCooperativeLevelResult(InputDeviceKind kind, HResult result) { Device(kind).cooperativeResult = result; }
    void SetAcquireResult(InputDeviceKind kind, HResult result) { Device(kind).acquireResult = result; }
    // The next read of the device fails with the result; HR_INPUT_LOST also unacquires it.
    void FailNextRead(InputDeviceKind kind, HResult result) { Device(kind).nextReadResult = result; }
    // The window lost the focus: the next read reports HR_INPUT_LOST.
    void LoseInput(InputDeviceKind kind) { FailNextRead(kind, HR_INPUT_LOST); }

    bool IsAcquired(InputDeviceKind kind) const { return Device(kind).acquired; }
    unsigned CooperativeFlags(InputDeviceKind kind) const { return Device(kind).cooperativeFlags; }
    // Devices of the kind that exist now.
    int LiveDevices(InputDeviceKind kind) const { return Device(kind).liveDevices; }
    int LiveSystems() const { return m_liveSystems; }

private:
    friend class ScriptedDevice;
    friend class ScriptedSystem;

    struct DeviceScript {
        HResult createResult = HR_OK;
        HResult cooperativeResult = HR_OK;
        HResult acquireResult = HR_OK;
        HResult nextReadResult = HR_OK;
        bool acquired = false;
        unsigned cooperativeFlags = 0;
        int liveDevices = 0;
    };

    DeviceScript& Device(InputDeviceKind kind) { return kind == InputDeviceKind::Keyboard ? m_keyboard : m_mouse; }
    const DeviceScript& Device(InputDeviceKind kind) const
    {
        return kind == InputDeviceKind::Keyboard ? m_keyboard : m_mouse;
    }
    // Fills the state of the kind; for the mouse, hands over the summed motion.
    void ReadState(InputDeviceKind kind, void* state);

    std::array<std::uint8_t, kKeyboardStateSize> m_keys{};
    MouseState m_mouseState;
    DeviceScript m_keyboard;
    DeviceScript m_mouse;
    HResult m_createSystemResult = HR_OK;
    int m_liveSystems = 0;
};

}  // namespace Platform
