// The clocks the frame timer reads, in place of the performance counter and the multimedia
// millisecond timer. The steady clock (Clock/Steady) is the default; tests install a settable
// one (Clock/Manual).
#pragma once

#include <cstdint>

namespace Platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool QueryFrequency(std::int64_t& countsPerSecond) const = 0;
    virtual std::int64_t QueryCounter() const = 0;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual std::uint32_t Milliseconds() const = 0;

    // The clock in use; the steady clock unless a test installed another.
    static const Clock& Current();
    // Installs a clock (nullptr restores the steady clock) and returns the one it replaced
    // (nullptr: the steady clock). The caller keeps it alive.
    static const Clock* Install(const Clock* clock);
};

// The processor time the calling thread has used, in seconds: always the real one, whatever
// clock is installed, for measuring what a frame cost.
double ThreadCpuSeconds();

}  // namespace Platform
