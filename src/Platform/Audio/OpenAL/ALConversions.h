// Platform-internal: DirectSound's values in OpenAL's terms. Volumes in hundredths of a decibel
// become gains (10^(mB/2000)); the engine's left-handed world crosses into OpenAL's right-handed
// one with z negated; OpenAL errors become the results of Audio.h.
#pragma once

#include <AL/al.h>

#include "Platform/Audio.h"

namespace Platform {

float GainFromMillibels(long millibels);
// Sets a source's position, velocity or direction from a left-handed vector.
void SetSourceVector(ALuint source, ALenum parameter, const SPVector3& v);
// Takes the pending OpenAL error as a result (HR_OK when none).
HResult TakeALError();

}  // namespace Platform
