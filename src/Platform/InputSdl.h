// InputSdl: the keyboard and the mouse on SDL2.
//
// The state is built from the SDL events that the window layer drains (AddSdlEventObserver), so
// events posted with SDL_PushEvent drive it exactly like real ones: keys by scancode (KeyCodes),
// relative motion and wheel turns summed until the next read, buttons as they stand. Nothing is
// queued per event, so any amount of motion within a frame is one read of its sum. Focus loss of
// the cooperative window releases every key and button and loses acquired devices. The exclusive
// mouse uses SDL's relative mode where the video driver has one; without it (offscreen driver)
// motion still arrives as relative deltas, only the system pointer is not captured.
#pragma once

#include "Platform/Input.h"

namespace Platform {

InputBackend& SdlInputBackend();

}  // namespace Platform
