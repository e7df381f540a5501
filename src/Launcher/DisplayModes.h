// The display modes the options dialog offers: the full-screen modes of the first display of at
// least 1024 x 768, in 32 bits, each size once (modes that differ only in refresh rate are one),
// in the order the graphics layer lists them. The graphics layer in use (the recording backend in
// tests) is asked once at start-up; without graphics the list is empty.
#pragma once

#include <vector>

struct SPDisplayMode {
    int height = 0;
    int width = 0;
    int bitsPerPixel = 32;

    bool operator==(const SPDisplayMode&) const = default;
};

// Empties the list and fills it from the graphics layer.
void FillDisplayModes(std::vector<SPDisplayMode>& modes);
