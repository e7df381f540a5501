// FrameShot: the picture the renderer last presented, read back from its render target and
// written as a binary PPM ("P6", 8-bit RGB, top row first) for a test to compare. The back buffer
// is undefined after a present unless the device was asked before it to keep the picture.
#pragma once

#include <string>

#include "Platform/Result.h"

// HR_OK, or HR_FAIL (and nothing written) without a renderer, with a target that cannot be read
// or of a format other than 32-bit or R5G6B5, or when the path cannot be written.
HResult WriteFrameShot(const std::string& path);

// Asks the renderer's device to keep the picture of its next present for a shot after it;
// nothing without a renderer.
void KeepPictureForFrameShot();
