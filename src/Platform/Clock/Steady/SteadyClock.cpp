/*
 * Reads std::chrono::steady_clock as raw ticks with their frequency, and as a wrapping millisecond
 * count.
 */
#include "Platform/Clock/Steady/SteadyClock.h"

#include <chrono>

namespace Platform {

bool SteadyClock::QueryFrequency(std::int64_t& countsPerSecond) const
{
    // One tick lasts num/den seconds, so den/num is ticks per second: 1/1000000000 gives
    // 1000000000.
    countsPerSecond = std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
    return true;
}

std::int64_t SteadyClock::QueryCounter() const { return std::chrono::steady_clock::now().time_since_epoch().count(); }

std::uint32_t SteadyClock::Milliseconds() const
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace Platform
