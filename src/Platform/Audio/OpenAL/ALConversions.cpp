/*
 * Stateless helpers that the listener and sound buffers call inside a session; TakeALError comes
 * last and reports the calls made since the session began.
 */
#include "Platform/Audio/OpenAL/ALConversions.h"

#include <cmath>

namespace Platform {

// 0 gives a gain of 1, -2000 gives 0.1.
float GainFromMillibels(long millibels) { return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f); }

void SetSourceVector(ALuint source, ALenum parameter, const SPVector3& v)
{
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

HResult TakeALError()
{
    // Reading the error also clears it, so a second call in a row returns HR_OK.
    switch (alGetError()) {
    case AL_NO_ERROR:
        return HR_OK;
    case AL_INVALID_VALUE:
    case AL_INVALID_ENUM:
        return HR_INVALID_ARG;
    case AL_OUT_OF_MEMORY:
        return HR_OUT_OF_MEMORY;
    case AL_INVALID_OPERATION:
        return HR_AUDIO_INVALID_CALL;
    default:
        return HR_FAIL;
    }
}

}  // namespace Platform
