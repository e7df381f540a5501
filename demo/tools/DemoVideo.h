// The demo's video, encoded at build time with FFmpeg's own encoders (MPEG-4 Visual pictures,
// 16-bit PCM sound, in an AVI file) so that no media file is kept in the repository: two seconds
// at 25 pictures a second, 320 x 240, the upper half red for the first second and blue for the
// next, a white bar moving across the grey lower half, and a 440 Hz tone.
#pragma once

#include "Platform/Result.h"

constexpr int kDemoVideoWidth = 320;
constexpr int kDemoVideoHeight = 240;
constexpr int kDemoVideoPictures = 50;
constexpr int kDemoVideoRate = 25;

// Writes Data\Video\intro.avi; HR_FAIL when it cannot be encoded or written.
HResult WriteDemoVideo();
