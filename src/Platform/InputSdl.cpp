#include "Platform/InputSdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "Platform/KeyCodes.h"
#include "Platform/SdlEvents.h"
#include "Platform/Window.h"

namespace Platform {
namespace {

constexpr std::int32_t kWheelNotch = 120;

struct DeviceFlags {
    bool acquired = false;
    bool lost = false;
    std::uint32_t windowId = 0;  // the cooperative window; 0 for any
};

std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// SDL's buttons in the DirectInput order; -1 for the others.
int ButtonIndex(std::uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

// What the events have said so far; shared by the system's observer and its devices.
struct SdlInputState {
    std::array<std::uint8_t, kKeyboardStateSize> keys{};
    std::int64_t motionX = 0;
    std::int64_t motionY = 0;
    std::int64_t wheel = 0;
    std::uint8_t buttons[4] = {};
    DeviceFlags keyboard;
    DeviceFlags mouse;

    void Observe(const SDL_Event& event);
    void ClearMotion() { motionX = motionY = wheel = 0; }

private:
    void OnFocusLost(std::uint32_t windowId);
};

void SdlInputState::Observe(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const std::uint8_t code = KeyCodeFromScancode(event.key.keysym.scancode))
            keys[code] = event.type == SDL_KEYDOWN ? kKeyDown : 0;
        break;
    case SDL_MOUSEMOTION:
        motionX += event.motion.xrel;
        motionY += event.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = ButtonIndex(event.button.button);
        if (index >= 0)
            buttons[index] = event.type == SDL_MOUSEBUTTONDOWN ? kKeyDown : 0;
        break;
    }
    case SDL_MOUSEWHEEL: {
        const std::int64_t notches = event.wheel.y;
        wheel += (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches) * kWheelNotch;
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            OnFocusLost(event.window.windowID);
        break;
    default:
        break;
    }
}

void SdlInputState::OnFocusLost(std::uint32_t windowId)
{
    keys.fill(0);
    std::memset(buttons, 0, sizeof(buttons));
    for (DeviceFlags* flags : {&keyboard, &mouse})
        if (flags->acquired && (flags->windowId == 0 || flags->windowId == windowId))
            flags->lost = true;
}

class SdlDevice : public InputDevice {
public:
    SdlDevice(std::shared_ptr<SdlInputState> state, DeviceFlags& flags) : m_state(std::move(state)), m_flags(flags) {}

    HResult SetCooperativeLevel(Window* window, unsigned flags) override
    {
        const bool exclusive = (flags & kCoopExclusive) != 0;
        const bool nonExclusive = (flags & kCoopNonExclusive) != 0;
        if (exclusive == nonExclusive || (flags & kCoopForeground) == 0)
            return HR_INVALID_ARG;
        m_exclusive = exclusive;
        SDL_Window* native = window ? static_cast<SDL_Window*>(window->NativeHandle()) : nullptr;
        m_flags.windowId = native ? SDL_GetWindowID(native) : 0;
        return HR_OK;
    }

    HResult Acquire() override
    {
        if (m_flags.acquired)
            return HR_FALSE;
        m_flags.acquired = true;
        m_flags.lost = false;
        OnAcquired();
        return HR_OK;
    }

    HResult Unacquire() override
    {
        if (!m_flags.acquired)
            return HR_FALSE;
        m_flags.acquired = false;
        OnUnacquired();
        return HR_OK;
    }

    HResult GetDeviceState(std::size_t size, void* state) override
    {
        if (!state || size != StateSize())
            return HR_INVALID_ARG;
        if (m_flags.lost) {
            m_flags.lost = false;
            m_flags.acquired = false;
            OnUnacquired();
            return HR_INPUT_LOST;
        }
        if (!m_flags.acquired)
            return HR_NOT_ACQUIRED;
        CopyState(state);
        return HR_OK;
    }

    ~SdlDevice() override { m_flags.acquired = false; }

protected:
    virtual std::size_t StateSize() const = 0;
    virtual void CopyState(void* state) = 0;
    virtual void OnAcquired() {}
    virtual void OnUnacquired() {}

    std::shared_ptr<SdlInputState> m_state;
    DeviceFlags& m_flags;
    bool m_exclusive = false;
};

class SdlKeyboard final : public SdlDevice {
public:
    explicit SdlKeyboard(std::shared_ptr<SdlInputState> state) : SdlDevice(state, state->keyboard) {}

private:
    std::size_t StateSize() const override { return kKeyboardStateSize; }
    void CopyState(void* state) override { std::memcpy(state, m_state->keys.data(), kKeyboardStateSize); }
};

class SdlMouse final : public SdlDevice {
public:
    explicit SdlMouse(std::shared_ptr<SdlInputState> state) : SdlDevice(state, state->mouse) {}
    ~SdlMouse() override { LeaveRelativeMode(); }

private:
    std::size_t StateSize() const override { return sizeof(MouseState); }

    void CopyState(void* state) override
    {
        MouseState mouse;
        mouse.x = Saturate(m_state->motionX);
        mouse.y = Saturate(m_state->motionY);
        mouse.wheel = Saturate(m_state->wheel);
        std::memcpy(mouse.buttons, m_state->buttons, sizeof(mouse.buttons));
        m_state->ClearMotion();
        std::memcpy(state, &mouse, sizeof(mouse));
    }

    // Relative data starts at acquisition: earlier motion is not the game's.
    void OnAcquired() override
    {
        m_state->ClearMotion();
        if (m_exclusive && SDL_WasInit(SDL_INIT_VIDEO))
            m_relativeMode = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    }

    void OnUnacquired() override { LeaveRelativeMode(); }

    void LeaveRelativeMode()
    {
        if (m_relativeMode && SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetRelativeMouseMode(SDL_FALSE);
        m_relativeMode = false;
    }

    bool m_relativeMode = false;
};

class SdlInputSystem final : public InputSystem {
public:
    SdlInputSystem() : m_state(std::make_shared<SdlInputState>())
    {
        std::weak_ptr<SdlInputState> state = m_state;
        m_observer = AddSdlEventObserver([state](const SDL_Event& event) {
            if (auto live = state.lock())
                live->Observe(event);
        });
    }

    ~SdlInputSystem() override { RemoveSdlEventObserver(m_observer); }

    HResult CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>& device) override
    {
        if (kind == InputDeviceKind::Keyboard)
            device = std::make_unique<SdlKeyboard>(m_state);
        else
            device = std::make_unique<SdlMouse>(m_state);
        return HR_OK;
    }

private:
    std::shared_ptr<SdlInputState> m_state;
    int m_observer = 0;
};

class SdlBackend final : public InputBackend {
public:
    HResult CreateSystem(std::unique_ptr<InputSystem>& system) override
    {
        system = std::make_unique<SdlInputSystem>();
        return HR_OK;
    }
};

}  // namespace

InputBackend& SdlInputBackend()
{
    static SdlBackend backend;
    return backend;
}

}  // namespace Platform
