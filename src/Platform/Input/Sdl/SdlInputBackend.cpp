/*
 * Creates input systems that each register an SDL event observer and feed its events into a state
 * of their own. Devices hold that state jointly with the system, so they may outlive it, but the
 * state then stops changing because the observer is removed.
 */
#include "Platform/Input/Sdl/SdlInputBackend.h"

#include "Platform/Input/Sdl/SdlDevices.h"
#include "Platform/SdlEvents.h"

namespace Platform {
namespace {
// The devices of one system share the state its observer keeps.
class SdlInputSystem final : public InputSystem {
public:
    SdlInputSystem() : m_state(std::make_shared<SdlInputState>())
    {
        // The observer holds only a weak reference, so its registration does not keep the state
        // alive.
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
}  // namespace

HResult SdlInputBackend::CreateSystem(std::unique_ptr<InputSystem>& system)
{
    system = std::make_unique<SdlInputSystem>();
    return HR_OK;
}

}  // namespace Platform
