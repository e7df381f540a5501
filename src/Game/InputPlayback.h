// CPInputPlayback: the task that plays a test's timed input into the running game. Each frame,
// between the frame timer and the input task, it moves a settable clock on by a fixed step (so
// that the game's time, videos included, depends on frames only), then does the frame's events:
// pointer moves, buttons and keys through scripted device states, typed characters through the
// window's message queue, shots of the picture the frame begins with, and drives of the player's
// car toward a point through the arrow keys. It also keeps the longest frame's cost in processor
// time of the main thread, for the session to report.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Core/Task.h"
#include "Game/PlaybackScript.h"

namespace Platform {
class ManualClock;
class ScriptedInput;
}  // namespace Platform

// The costliest frame played so far: its number and the main thread's processor time it took.
struct SPFrameCost {
    int frame = 0;
    double milliseconds = 0.0;
};

//==================================================================================================
// CPInputPlayback
//==================================================================================================
class CPInputPlayback : public CPTask {
public:
    MANAGED_CLASS(CPInputPlayback, "CPInputPlayback")

    // After the frame timer (10), before the input task (12).
    static constexpr int kPriority = 11;
    // The game time of one frame.
    static constexpr double kFrameSeconds = 0.02;

    // The devices, the clock and the cost record are the caller's and outlive the task.
    CPInputPlayback(std::vector<SPPlaybackEvent> events, Platform::ScriptedInput& devices, Platform::ManualClock& clock,
                    SPFrameCost& longestFrame);

    void Update() override;
    int Kind() const override { return 0; }

private:
    void Play(const SPPlaybackEvent& event);
    // Relative motion that brings the input task's pointer to the pixel at its mouse speed.
    void MovePointerTo(int x, int y);
    // One frame of the drive under way: the arrow keys that bring the car toward its point.
    void SteerCar();
    void EndDrive();
    void MeasureFrame();

    struct SPDrive {
        float x = 0.0f;
        float y = 0.0f;
        int lastFrame = 0;
        int turn = 0;  // 1 with the Left key, -1 with the Right key
    };

    std::vector<SPPlaybackEvent> m_events;
    std::size_t m_next = 0;
    int m_frame = 0;
    Platform::ScriptedInput& m_devices;
    Platform::ManualClock& m_clock;
    SPFrameCost& m_longestFrame;
    double m_frameStartMs = -1.0;
    std::optional<SPDrive> m_drive;
};
