// The clocks the frame timer reads, in place of the performance counter and the multimedia
// millisecond timer. The steady clock is the default; tests install a settable one.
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
    // Installs a clock (nullptr restores the steady clock). The caller keeps it alive.
    static void Install(const Clock* clock);
};

// A clock that moves only when told to, with an optional missing high-resolution counter.
class ManualClock : public Clock {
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
