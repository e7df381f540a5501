/*
 * Checks the values callers pass to the audio layer against the DirectSound limits and picks the
 * OpenAL sample format for a buffer. The functions keep no state and change nothing but the format
 * that ChooseBufferFormat hands back. Where a result code is returned, the first failing test
 * decides it, so the order of the tests is part of the behaviour.
 */
#include "Platform/Audio/OpenAL/ALChecks.h"

#include <AL/alext.h>

#include <cmath>

namespace Platform {
namespace {
constexpr float kMaxFactor = 10.0f;  // the DirectSound limit of rolloff and Doppler factors

bool IsFinite(const SPVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The cross product's length is both lengths times the sine of the angle, so comparing it with
// their product makes the limit independent of scale. Doubles are needed because squares of large
// floats overflow: 1e30 squared is beyond a float's range.
bool ValidOrientation(const SPVector3& front, const SPVector3& top)
{
    const double cx = double(top.y) * front.z - double(top.z) * front.y;
    const double cy = double(top.z) * front.x - double(top.x) * front.z;
    const double cz = double(top.x) * front.y - double(top.y) * front.x;
    const double frontLength = std::sqrt(double(front.x) * front.x + double(front.y) * front.y + double(front.z) * front.z);
    const double topLength = std::sqrt(double(top.x) * top.x + double(top.y) * top.y + double(top.z) * top.z);
    const double crossLength = std::sqrt(cx * cx + cy * cy + cz * cz);
    return frontLength > 0.0 && topLength > 0.0 && crossLength > 1e-6 * frontLength * topLength;
}
}  // namespace

bool ValidMillibels(long millibels) { return millibels >= kSoundVolumeMin && millibels <= kSoundVolumeMax; }

// kSoundFrequencyOriginal is 0 and fails here, so a caller that accepts it must handle it first.
bool ValidFrequency(std::uint32_t rate) { return rate >= kSoundFrequencyMin && rate <= kSoundFrequencyMax; }

HResult CheckPrimaryFormat(const WaveFormat& format)
{
    // Compares the raw tag, not SampleTag, so an extensible format is refused even if it holds
    // PCM.
    if (format.formatTag != kWaveFormatPcm || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || !ValidFrequency(format.samplesPerSec))
        return HR_AUDIO_BAD_FORMAT;
    if (format.blockAlign != format.channels * format.bitsPerSample / 8 ||
        format.avgBytesPerSec != format.samplesPerSec * format.blockAlign)
        return HR_INVALID_ARG;
    return HR_OK;
}

HResult CheckBufferDesc(const SoundBufferDesc& desc)
{
    if (!desc.format || (desc.flags & kSoundPrimaryBuffer))
        return HR_INVALID_ARG;
    // The buffer must also hold at least one whole frame.
    if (desc.bufferBytes < kSoundBufferMinBytes || desc.bufferBytes > kSoundBufferMaxBytes ||
        desc.bufferBytes < desc.format->blockAlign)
        return HR_INVALID_ARG;
    if (!(desc.flags & kSoundCtrl3D) && desc.algorithm != Sound3DAlgorithm::Default)
        return HR_INVALID_ARG;
    return HR_OK;
}

// alFormat is written only on success. `floatSamples` tells whether 32-bit float data may be used;
// without it such a format is refused.
HResult ChooseBufferFormat(const WaveFormat& format, bool is3D, bool floatSamples, ALenum& alFormat)
{
    const bool mono = format.channels == 1;
    if (format.channels != 1 && format.channels != 2)
        return HR_AUDIO_BAD_FORMAT;
    if (is3D && !mono)
        return HR_INVALID_ARG;
    if (!ValidFrequency(format.samplesPerSec))
        return HR_AUDIO_BAD_FORMAT;
    // Integer division lets 12-bit mono with an alignment of 1 through here (12 / 8 = 1); the
    // switch below refuses it.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return HR_INVALID_ARG;
    switch (format.SampleTag()) {
    case kWaveFormatPcm:
        if (format.bitsPerSample == 8)
            alFormat = mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
        else if (format.bitsPerSample == 16)
            alFormat = mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        else
            return HR_AUDIO_BAD_FORMAT;
        return HR_OK;
    case kWaveFormatIeeeFloat:
        if (format.bitsPerSample != 32 || !floatSamples)
            return HR_AUDIO_BAD_FORMAT;
        alFormat = mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
        return HR_OK;
    default:
        return HR_AUDIO_BAD_FORMAT;
    }
}

// The range tests on distances would let an infinite maximum pass, hence the explicit finite
// checks. Equal distances and equal cone angles are allowed.
bool Valid3DParams(const Sound3DParams& p)
{
    return IsFinite(p.position) && IsFinite(p.velocity) && IsFinite(p.coneOrientation) &&
           std::isfinite(p.minDistance) && std::isfinite(p.maxDistance) && p.minDistance > 0.0f &&
           p.maxDistance >= p.minDistance && p.insideConeAngle <= 360 && p.outsideConeAngle <= 360 &&
           p.insideConeAngle <= p.outsideConeAngle && ValidMillibels(p.coneOutsideVolume) &&
           p.mode <= kSound3DModeDisable;
}

// Rolloff and Doppler need no finite check: NaN fails every comparison and infinity exceeds
// kMaxFactor. The distance factor has no upper limit, so it does need one.
bool ValidListener(const ListenerParams& p)
{
    return IsFinite(p.position) && IsFinite(p.velocity) && IsFinite(p.orientFront) && IsFinite(p.orientTop) &&
           ValidOrientation(p.orientFront, p.orientTop) && std::isfinite(p.distanceFactor) &&
           p.distanceFactor > 0.0f && p.rolloffFactor >= 0.0f && p.rolloffFactor <= kMaxFactor &&
           p.dopplerFactor >= 0.0f && p.dopplerFactor <= kMaxFactor;
}

}  // namespace Platform
