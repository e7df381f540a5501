// SteadyClock: the real clock, std::chrono::steady_clock read as the high-resolution counter
// and as the millisecond timer.
#pragma once

#include "Platform/Clock.h"

namespace Platform {

class SteadyClock final : public Clock {
public:
    bool QueryFrequency(std::int64_t& countsPerSecond) const override;
    std::int64_t QueryCounter() const override;
    std::uint32_t Milliseconds() const override;
};

}  // namespace Platform
