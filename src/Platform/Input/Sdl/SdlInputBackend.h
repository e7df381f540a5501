// SdlInputBackend: the real input backend, the keyboard and the mouse on SDL2.
//
// A system's state is built from the SDL events that the window layer drains
// (AddSdlEventObserver), so events posted with SDL_PushEvent drive it exactly like real ones.
// Nothing is queued per event, so any amount of motion within a frame is one read of its sum.
// The backend holds nothing: each system it makes observes the events on its own.
#pragma once

#include "Platform/Input.h"

namespace Platform {

class SdlInputBackend final : public InputBackend {
public:
    HResult CreateSystem(std::unique_ptr<InputSystem>& system) override;
};

}  // namespace Platform
