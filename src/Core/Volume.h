// The volume curve shared by sound effects and music: a fraction from 0 to 1 becomes hundredths
// of a decibel as (1 - v)^4 x -7000, truncated toward zero (1 gives 0, 0.5 gives -437, 0 gives
// -7000). Fractions outside 0 to 1, and NaN, are clamped first so that the curve never mirrors.
#pragma once

// The fraction brought into 0 to 1; NaN counts as 0.
inline float ClampVolume(float volume)
{
    if (!(volume > 0.0f))
        return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

inline long VolumeToMillibels(float volume)
{
    const float quiet = 1.0f - ClampVolume(volume);
    return static_cast<long>(quiet * quiet * quiet * quiet * -7000.0f);
}
