// ManualClock: a clock for tests that moves only when told to, with an optional missing
// high-resolution counter. Install it with Clock::Install or a ScopedBackend<Clock>.
#pragma once

#include "Platform/Clock.h"

namespace Platform {

class ManualClock final : public Clock {
public:
    static constexpr std::int64_t kFrequency = 1000000;

    bool QueryFrequency(std::int64_t& countsPerSecond) const override;
    std::int64_t QueryCounter() const override { return m_micros; }
    std::uint32_t Milliseconds() const override { return static_cast<std::uint32_t>(m_micros / 1000); }

    void Advance(double seconds) { m_micros += static_cast<std::int64_t>(seconds * 1e6 + 0.5); }
    void SetHighResolution(bool available) { m_highResolution = available; }

private:
    std::int64_t m_micros = 0;
    bool m_highResolution = true;
};

}  // namespace Platform
