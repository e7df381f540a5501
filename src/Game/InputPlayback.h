// CPInputPlayback: the task that plays a test's timed input into the running game. Each frame,
// between the frame timer and the input task, it moves a settable clock on by a fixed step (so
// that the game's time, videos included, depends on frames only), then does the frame's events:
// pointer moves, buttons and keys through scripted device states, typed characters through the
// window's message queue, shots of the picture the frame begins with (the frame before keeps the
// picture it presents for them), and drives of the player's car toward a point through the arrow
// keys, round what stands in the way; a key is down while a key event or the drive holds it.
// Asked to, it notes the clocks as each frame begins, before any of its events.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Core/Task.h"
#include "Game/PlaybackDrive.h"
#include "Game/PlaybackKeys.h"
#include "Game/PlaybackScript.h"

namespace Platform {
class ManualClock;
class ScriptedInput;
}  // namespace Platform

// The clocks as a frame begins: the steady clock, and the CPU time of the main thread alone (the
// graphics driver's own threads are not the game's cost).
struct SPFrameClock {
    double seconds = 0;
    double cpuSeconds = 0;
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

    // The devices and the clock are installed by the caller and outlive the task, as does the
    // list of frame clocks when one is given.
    CPInputPlayback(std::vector<SPPlaybackEvent> events, Platform::ScriptedInput& devices, Platform::ManualClock& clock,
                    std::vector<SPFrameClock>* frameClocks = nullptr);

    void Update() override;
    int Kind() const override { return 0; }

private:
    void Play(const SPPlaybackEvent& event);
    // Whether the next frame takes a shot, of the picture this frame presents.
    bool ShotNextFrame() const;
    // Relative motion that brings the input task's pointer to the pixel at its mouse speed.
    void MovePointerTo(int x, int y);
    // One frame of the drive under way: the arrow keys that bring the car toward its point.
    void SteerCar();

    std::vector<SPPlaybackEvent> m_events;
    std::size_t m_next = 0;
    int m_frame = 0;
    Platform::ScriptedInput& m_devices;
    Platform::ManualClock& m_clock;
    std::vector<SPFrameClock>* m_frameClocks;
    CPPlaybackKeys m_keys;
    std::optional<CPPlaybackDrive> m_drive;
};
