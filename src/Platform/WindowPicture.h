// Platform-internal: how a device's back buffer shows in its window. A window of another size shows
// it at its own proportions, as large as fits and centred, with black bars beside it or above and
// below, as a full-screen game on a flat panel does; motion of the mouse over that window counts
// in the back buffer's pixels, where the game keeps its pointer.
#pragma once

#include <cstdint>

namespace Platform {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest rectangle of the picture's proportions in the area, centred; the whole area when
// either is empty.
PictureRect FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

// The size of the back buffer a device shows in the window (SDL's window id); 0 x 0 when none does
// any more.
void SetWindowPicture(std::uint32_t windowId, int width, int height);

// Motion over a window in back-buffer pixels: the window's units times `backBuffer` over
// `window`, on each axis. One to one for a window that shows no back buffer.
struct MotionScale {
    int backBufferX = 1, windowX = 1;
    int backBufferY = 1, windowY = 1;
};
MotionScale WindowMotionScale(std::uint32_t windowId);

}  // namespace Platform
