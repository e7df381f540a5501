#include "Platform/Clock.h"

#include <chrono>

namespace Platform {
namespace {
class SteadyClock : public Clock {
public:
    bool QueryFrequency(std::int64_t& countsPerSecond) const override
    {
        countsPerSecond = std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
        return true;
    }
    std::int64_t QueryCounter() const override
    {
        return std::chrono::steady_clock::now().time_since_epoch().count();
    }
    std::uint32_t Milliseconds() const override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
};

const SteadyClock g_steadyClock;
const Clock* g_installed = nullptr;
}  // namespace

const Clock& Clock::Current() { return g_installed ? *g_installed : g_steadyClock; }

void Clock::Install(const Clock* clock) { g_installed = clock; }

bool ManualClock::QueryFrequency(std::int64_t& countsPerSecond) const
{
    if (!m_highResolution)
        return false;
    countsPerSecond = kFrequency;
    return true;
}

}  // namespace Platform
