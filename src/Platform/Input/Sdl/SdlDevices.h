// Platform-internal: the SDL keyboard and mouse as DirectInput devices. Both read the shared
// SdlInputState; the exclusive mouse uses SDL's relative mode where the video driver has one.
// Without it (offscreen driver) motion still arrives as relative deltas, only the system pointer
// is not captured.
#pragma once

#include <memory>

#include "Platform/Input.h"
#include "Platform/Input/Sdl/SdlInputState.h"

namespace Platform {

// What the keyboard and the mouse share: cooperative level, acquisition and loss.
class SdlDevice : public InputDevice {
public:
    SdlDevice(std::shared_ptr<SdlInputState> state, SdlDeviceFlags& flags) : m_state(std::move(state)), m_flags(flags) {}
    ~SdlDevice() override { m_flags.acquired = false; }

    HResult SetCooperativeLevel(Window* window, unsigned flags) override;
    HResult Acquire() override;
    HResult Unacquire() override;
    HResult GetDeviceState(std::size_t size, void* state) override;

protected:
    virtual std::size_t StateSize() const = 0;
    virtual void CopyState(void* state) = 0;
    virtual void OnAcquired() {}
    virtual void OnUnacquired() {}

    std::shared_ptr<SdlInputState> m_state;
    SdlDeviceFlags& m_flags;
    bool m_exclusive = false;
};

class SdlKeyboard final : public SdlDevice {
public:
    explicit SdlKeyboard(std::shared_ptr<SdlInputState> state) : SdlDevice(state, state->keyboard) {}

private:
    std::size_t StateSize() const override { return kKeyboardStateSize; }
    void CopyState(void* state) override;
};

class SdlMouse final : public SdlDevice {
public:
    explicit SdlMouse(std::shared_ptr<SdlInputState> state) : SdlDevice(state, state->mouse) {}
    ~SdlMouse() override { LeaveRelativeMode(); }

private:
    std::size_t StateSize() const override { return sizeof(MouseState); }
    void CopyState(void* state) override;
    void OnAcquired() override;
    void OnUnacquired() override { LeaveRelativeMode(); }
    void LeaveRelativeMode();

    bool m_relativeMode = false;
};

}  // namespace Platform
