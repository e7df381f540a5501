// The frame a morph animation shows at a time: the wrap by durations, truncation and the clamp,
// and data that would loop for ever or divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Render/AnimationFrame.h"

namespace {

struct FrameCase {
    const char* what;
    float elapsed, duration, frameTime;
    int frameCount, frame;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Ten frames of 0.1 s: a duration of 1 s.
const FrameCase kCases[] = {
    {"start", 0.0f, 1.0f, 0.1f, 10, 0},
    {"inside the first run", 0.55f, 1.0f, 0.1f, 10, 5},
    {"2.55 durations show the frame of 0.55", 2.55f, 1.0f, 0.1f, 10, 5},
    {"a whole number of durations stops at the duration: the last frame", 3.0f, 1.0f, 0.1f, 10, 9},
    {"a time far beyond the duration wraps at once", 1.0e30f, 1.0f, 0.1f, 10, 9},
    {"a frame time shorter than the duration's share clamps to the last frame", 0.9f, 1.0f, 0.05f, 10, 9},
    {"a negative time shows the first frame", -3.0f, 1.0f, 0.1f, 10, 0},
    {"no duration: no wrap, clamped", 7.0f, 0.0f, 0.1f, 10, 9},
    {"negative duration: no wrap, clamped", 0.25f, -1.0f, 0.1f, 10, 2},
    {"a frame time of 0 shows the first frame", 0.5f, 0.0f, 0.0f, 10, 0},
    {"a NaN time shows the first frame", kNaN, 1.0f, 0.1f, 10, 0},
    {"an infinite time shows a frame", kInfinity, 1.0f, 0.1f, 10, 9},
    {"an infinite duration does not wrap", 0.35f, kInfinity, 0.1f, 10, 3},
    {"no frames", 0.5f, 1.0f, 0.1f, 0, -1},
};

TEST(AnimationFrame, WrapsTruncatesAndClampsWithoutEverLooping)
{
    for (const FrameCase& c : kCases)
        EXPECT_EQ(AnimationFrameAt(c.elapsed, c.duration, c.frameTime, c.frameCount), c.frame) << c.what;
}

}  // namespace
