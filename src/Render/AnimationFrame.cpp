#include "Render/AnimationFrame.h"

#include <cmath>

int AnimationFrameAt(float elapsed, float duration, float frameTime, int frameCount)
{
    if (frameCount <= 0)
        return -1;
    double t = elapsed;
    // "While t > duration, t -= duration", in one step: 2.5 durations give 0.5 of one, and a
    // whole number of durations stops at the duration itself.
    if (std::isfinite(t) && std::isfinite(duration) && duration > 0 && t > duration) {
        t = std::fmod(t, static_cast<double>(duration));
        if (t == 0.0)
            t = duration;
    }
    if (!(frameTime > 0) || !std::isfinite(frameTime) || !(t >= 0))
        return 0;
    const double frame = std::trunc(t / frameTime);
    if (!(frame < frameCount))
        return frameCount - 1;
    return static_cast<int>(frame);
}
