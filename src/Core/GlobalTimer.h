// CPGlobalTimer: the first task of every frame. It publishes the scaled frame step, the running
// total and the frame count, from the high-resolution counter or the millisecond clock.
#pragma once

#include <cstdint>

#include "Core/Task.h"

class CPGlobalTimer : public CPTask {
public:
    static float DeltaTime;
    static double TotalTime;
    static int FrameCount;
    static float TimeScale;
    static CPGlobalTimer* Instance;

    CPGlobalTimer();
    ~CPGlobalTimer() override;

    MANAGED_CLASS(CPGlobalTimer, "CPGlobalTimer")
    bool Start() override;
    void Update() override;
    void Resume() override;
    void Stop() override;
    int Kind() const override { return 3; }

    bool IsStopped() const { return m_stopped; }
    bool IsHighResolution() const { return m_highResolution; }

private:
    // The clock in the current mode: counter counts, or milliseconds.
    std::int64_t ReadClock() const;

    bool m_highResolution = true;
    std::int64_t m_frequency = 1;
    std::int64_t m_lastReading = 0;
    bool m_startedOnce = false;
    bool m_stopped = false;
};
