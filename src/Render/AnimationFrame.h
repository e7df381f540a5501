// The frame of a morph animation to show after `elapsed` seconds: the time wraps by whole
// durations, the frame is the elapsed time over the frame time, truncated, and kept within the
// frames. The render block and the frame drawing choose frames of animated bodies by this rule.
//
// Data that would make the wrap endless or divide by zero (a duration that is not positive, a
// frame time of 0, times that are not finite) gives a frame all the same, never a hang.
#pragma once

// The frame index, 0 to frameCount - 1; -1 when the animation has no frames.
int AnimationFrameAt(float elapsed, float duration, float frameTime, int frameCount);
