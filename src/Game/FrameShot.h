// FrameShot: the picture the renderer last presented, read back from its render target and
// written as a binary PPM ("P6", 8-bit RGB, top row first) for a test to compare.
#pragma once

#include <string>

#include "Platform/Result.h"

// HR_OK, or HR_FAIL (and nothing written) without a renderer, with a target that cannot be read
// or of a format other than 32-bit or R5G6B5, or when the path cannot be written.
HResult WriteFrameShot(const std::string& path);
