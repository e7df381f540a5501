// Platform-internal: the one place that drains SDL's event queue. The window layer turns the
// events it knows into window messages; other platform pieces (input) observe the raw events
// they need (wheel, motion) as the queue is drained. The SDL event type is only named here, so
// including this header brings in no SDL header.
#pragma once

#include <functional>

union SDL_Event;

namespace Platform {

using SdlEventObserver = std::function<void(const SDL_Event& event)>;

// Registers an observer of every SDL event drained; returns an id for RemoveSdlEventObserver.
int AddSdlEventObserver(SdlEventObserver observer);
void RemoveSdlEventObserver(int id);
// Drains SDL's queue now (when SDL events are up), translating and observing every event.
void PumpSdlEvents();

}  // namespace Platform
