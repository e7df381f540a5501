/*
 * Checks a complete set of listener parameters, sends it to OpenAL within one session, and
 * remembers it once no error is pending, so reads are answered from memory.
 */
#include "Platform/Audio/OpenAL/ALListener.h"

#include "Platform/Audio/OpenAL/ALChecks.h"
#include "Platform/Audio/OpenAL/ALConversions.h"

namespace Platform {
namespace {
constexpr float kSpeedOfSound = 343.3f;
}  // namespace

HResult ALListener::GetAllParameters(ListenerParams& params) const
{
    params = m_params;
    return HR_OK;
}

HResult ALListener::SetAllParameters(const ListenerParams& params)
{
    if (!ValidListener(params))
        return HR_INVALID_ARG;
    const ALSession session = m_output->MakeCurrent();
    const SPVector3& f = params.orientFront;
    const SPVector3& t = params.orientTop;
    // OpenAL takes the front vector first, then the top.
    const ALfloat orientation[6] = {f.x, f.y, -f.z, t.x, t.y, -t.z};
    alListener3f(AL_POSITION, params.position.x, params.position.y, -params.position.z);
    alListener3f(AL_VELOCITY, params.velocity.x, params.velocity.y, -params.velocity.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alDopplerFactor(params.dopplerFactor);
    // The speed is wanted in world units per second: a factor of 2 metres per unit gives 171.65.
    alSpeedOfSound(kSpeedOfSound / params.distanceFactor);
    m_output->SetRolloff(params.rolloffFactor);
    const HResult result = TakeALError();
    if (Succeeded(result))
        m_params = params;
    return result;
}

}  // namespace Platform
