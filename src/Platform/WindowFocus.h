// Platform-internal: whether a window is in the foreground, for the pieces that behave as the
// system does behind other windows (sound buffers fall silent). A window is in the foreground
// from its creation; it leaves it when it is deactivated or minimised and comes back when it is
// activated or restored, as each of those messages reaches it.
#pragma once

#include <functional>

namespace Platform {

class Window;

using FocusObserver = std::function<void(const Window* window, bool foreground)>;

// Registers an observer of every change; returns an id for RemoveFocusObserver.
int AddFocusObserver(FocusObserver observer);
void RemoveFocusObserver(int id);
// False only for a live window out of the foreground.
bool IsForeground(const Window* window);

}  // namespace Platform
