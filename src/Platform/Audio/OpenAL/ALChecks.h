// Platform-internal: what the DirectSound interface refuses, checked before anything reaches
// OpenAL, in DirectSound's results: volumes, rates, primary and secondary formats, buffer
// descriptions, 3D and listener parameters. A refused value leaves the old one in force.
#pragma once

#include <AL/al.h>

#include "Platform/Audio.h"

namespace Platform {

bool ValidMillibels(long millibels);
bool ValidFrequency(std::uint32_t rate);
// A primary format the mixer can take: PCM, 1 or 2 channels, 8 or 16 bits, consistent sizes.
HResult CheckPrimaryFormat(const WaveFormat& format);
HResult CheckBufferDesc(const SoundBufferDesc& desc);
// The OpenAL sample format of a secondary buffer, or a refusal in DirectSound's terms.
HResult ChooseBufferFormat(const WaveFormat& format, bool is3D, bool floatSamples, ALenum& alFormat);
bool Valid3DParams(const Sound3DParams& params);
bool ValidListener(const ListenerParams& params);

}  // namespace Platform
