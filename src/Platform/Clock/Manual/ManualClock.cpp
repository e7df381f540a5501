/*
 * Reports the fixed counter frequency, or returns false and leaves the output untouched.
 */
#include "Platform/Clock/Manual/ManualClock.h"

namespace Platform {

bool ManualClock::QueryFrequency(std::int64_t& countsPerSecond) const
{
    if (!m_highResolution)
        return false;
    countsPerSecond = kFrequency;
    return true;
}

}  // namespace Platform
