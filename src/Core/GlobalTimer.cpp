/*
 * Measures the time between successive updates and publishes it, scaled, through static members
 * that other code reads directly. Start picks the clock and takes the first reading; each Update
 * then measures from the reading before it. Start and Resume both renew that reading, so time
 * spent stopped or suspended is not counted.
 */
#include "Core/GlobalTimer.h"

#include "Platform/Clock.h"

float CPGlobalTimer::DeltaTime = 0.0f;
double CPGlobalTimer::TotalTime = 0.0;
int CPGlobalTimer::FrameCount = 0;
float CPGlobalTimer::TimeScale = 1.0f;
CPGlobalTimer* CPGlobalTimer::Instance = nullptr;

CPGlobalTimer::CPGlobalTimer() { Instance = this; }

CPGlobalTimer::~CPGlobalTimer()
{
    // A newer timer may have taken over Instance, which must then stay.
    if (Instance == this)
        Instance = nullptr;
}

std::int64_t CPGlobalTimer::ReadClock() const
{
    const Platform::Clock& clock = Platform::Clock::Current();
    return m_highResolution ? clock.QueryCounter() : static_cast<std::int64_t>(clock.Milliseconds());
}

bool CPGlobalTimer::Start()
{
    // Only the first start clears the totals; a restarted timer carries on counting.
    if (!m_startedOnce) {
        FrameCount = 0;
        TotalTime = 0.0;
    }
    m_startedOnce = true;
    std::int64_t frequency = 0;
    m_highResolution = Platform::Clock::Current().QueryFrequency(frequency) && frequency > 0;
    if (m_highResolution)
        m_frequency = frequency;
    // Read after the mode is chosen, because counter counts and milliseconds cannot be subtracted
    // from each other.
    m_lastReading = ReadClock();
    DeltaTime = 0.0f;
    m_stopped = false;
    return StartRule();
}

void CPGlobalTimer::Update()
{
    ++FrameCount;
    const std::int64_t reading = ReadClock();
    double step = 0.0;
    if (m_highResolution) {
        step = static_cast<double>(reading - m_lastReading) / static_cast<double>(m_frequency);
    } else {
        // The 32-bit millisecond clock wraps; the unsigned difference stays right across it.
        const auto elapsed = static_cast<std::uint32_t>(reading) - static_cast<std::uint32_t>(m_lastReading);
        // From 0xFFFFFFF0 to 0x10 is 32 ms, a step of 0.032 seconds.
        step = static_cast<double>(elapsed) * 0.001;
    }
    m_lastReading = reading;
    const double scaled = static_cast<double>(TimeScale) * step;
    DeltaTime = static_cast<float>(scaled);
    // Adds the double, not the rounded DeltaTime, so float rounding does not build up in the
    // total.
    TotalTime += scaled;
}

void CPGlobalTimer::Resume() { m_lastReading = ReadClock(); }

void CPGlobalTimer::Stop()
{
    SetStarted(false);
    m_stopped = true;
    SetKill(true);
}
