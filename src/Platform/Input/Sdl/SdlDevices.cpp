/*
 * Implements the acquire, read and unacquire cycle that the SDL keyboard and mouse share, and the
 * way each copies its state out. The event side fills the shared SdlInputState and sets the lost
 * flag; GetDeviceState turns that flag into one HR_INPUT_LOST and unacquires the device. The mouse
 * also switches SDL's relative mode on and off with its acquisition when it is exclusive.
 */
#include "Platform/Input/Sdl/SdlDevices.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Window.h"

namespace Platform {
namespace {
std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The whole pixels of the motion, which keeps its fraction.
std::int32_t TakeWholePixels(double& motion)
{
    // Truncation goes toward zero, so both directions behave alike: 2.75 returns 2 and leaves
    // 0.75, -2.75 returns -2 and leaves -0.75. Slow scaled motion thus adds up over several reads
    // instead of vanishing.
    const double whole = std::trunc(motion);
    motion -= whole;
    return static_cast<std::int32_t>(std::clamp<double>(whole, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

HResult SdlDevice::SetCooperativeLevel(Window* window, unsigned flags)
{
    const bool exclusive = (flags & kCoopExclusive) != 0;
    const bool nonExclusive = (flags & kCoopNonExclusive) != 0;
    // Exactly one of exclusive and non-exclusive must be set, and foreground is required. A
    // rejected call changes nothing.
    if (exclusive == nonExclusive || (flags & kCoopForeground) == 0)
        return HR_INVALID_ARG;
    m_exclusive = exclusive;
    SDL_Window* native = window ? static_cast<SDL_Window*>(window->NativeHandle()) : nullptr;
    m_flags.windowId = native ? SDL_GetWindowID(native) : 0;
    return HR_OK;
}

HResult SdlDevice::Acquire()
{
    if (m_flags.acquired)
        return HR_FALSE;
    m_flags.acquired = true;
    m_flags.lost = false;
    OnAcquired();
    return HR_OK;
}

HResult SdlDevice::Unacquire()
{
    if (!m_flags.acquired)
        return HR_FALSE;
    m_flags.acquired = false;
    OnUnacquired();
    return HR_OK;
}

HResult SdlDevice::GetDeviceState(std::size_t size, void* state)
{
    if (!state || size != StateSize())
        return HR_INVALID_ARG;
    // Checked before acquisition because a lost device still counts as acquired until this read.
    // Until then Acquire returns HR_FALSE and leaves the loss pending.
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

void SdlKeyboard::CopyState(void* state) { m_state->TakeKeys(static_cast<std::uint8_t*>(state)); }

void SdlMouse::CopyState(void* state)
{
    MouseState mouse;
    mouse.x = TakeWholePixels(m_state->motionX);
    mouse.y = TakeWholePixels(m_state->motionY);
    mouse.wheel = Saturate(m_state->wheel);
    m_state->wheel = 0;
    m_state->TakeButtons(mouse.buttons);
    std::memcpy(state, &mouse, sizeof(mouse));
}

// Relative data starts at acquisition: earlier motion is not the game's.
void SdlMouse::OnAcquired()
{
    m_state->ClearMotion();
    // Remembers whether the switch worked, so that LeaveRelativeMode only undoes a mode this
    // device turned on.
    if (m_exclusive && SDL_WasInit(SDL_INIT_VIDEO))
        m_relativeMode = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
}

void SdlMouse::LeaveRelativeMode()
{
    // The device may be destroyed after SDL's video subsystem has shut down, hence the check
    // before the call.
    if (m_relativeMode && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetRelativeMouseMode(SDL_FALSE);
    m_relativeMode = false;
}

}  // namespace Platform
