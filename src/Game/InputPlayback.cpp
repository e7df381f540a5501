/*
 * Plays a list of events by frame number. Update counts the frame and moves the clock on, then
 * plays the events that are due, looks ahead for a shot in the next frame and last lets a drive
 * set its keys. One cursor walks the list and never goes back, so the events must be sorted by
 * frame.
 */
#include "Game/InputPlayback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "Core/Config.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Game/FrameShot.h"
#include "Input/NInput.h"
#include "Level/Level.h"
#include "Platform/Clock.h"
#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/Input/Scripted/ScriptedInput.h"
#include "Platform/Window.h"

namespace {
SPFrameClock ReadFrameClock()
{
    const std::chrono::duration<double> now = std::chrono::steady_clock::now().time_since_epoch();
    return {now.count(), Platform::ThreadCpuSeconds()};
}
}  // namespace

CPInputPlayback::CPInputPlayback(std::vector<SPPlaybackEvent> events, Platform::ScriptedInput& devices,
                                 Platform::ManualClock& clock, std::vector<SPFrameClock>* frameClocks)
    : m_events(std::move(events)), m_devices(devices), m_clock(clock), m_frameClocks(frameClocks),
      m_keys(devices)
{
    SetPriority(kPriority);
}

void CPInputPlayback::Update()
{
    if (m_frameClocks)
        m_frameClocks->push_back(ReadFrameClock());
    ++m_frame;
    m_clock.Advance(kFrameSeconds);
    // The first Update is frame 1, so events marked 0 play in it too.
    for (; m_next < m_events.size() && m_events[m_next].frame <= m_frame; ++m_next)
        Play(m_events[m_next]);
    if (ShotNextFrame())
        KeepPictureForFrameShot();
    SteerCar();
}

bool CPInputPlayback::ShotNextFrame() const
{
    // The cursor already stands past this frame's events, so the scan covers just the next frame's
    // run and stops at the first later event.
    for (std::size_t i = m_next; i < m_events.size() && m_events[i].frame == m_frame + 1; ++i)
        if (m_events[i].kind == SPPlaybackEvent::Kind::Shot)
            return true;
    return false;
}

void CPInputPlayback::SteerCar()
{
    if (!m_drive)
        return;
    SPDriveKeys keys;
    const bool going = m_drive->Steer(CPLevel::Instance, m_frame, keys);
    // Steer clears the keys before it ends a drive, so this call also lets go of the arrows on the
    // last step.
    m_keys.Drive(keys);
    if (!going)
        m_drive.reset();
}

void CPInputPlayback::Play(const SPPlaybackEvent& event)
{
    using Kind = SPPlaybackEvent::Kind;
    switch (event.kind) {
    case Kind::Move:
        MovePointerTo(event.x, event.y);
        break;
    case Kind::ButtonDown:
    case Kind::ButtonUp:
        m_devices.SetButton(event.code, event.kind == Kind::ButtonDown);
        break;
    case Kind::KeyDown:
        m_keys.Press(event.code);
        break;
    case Kind::KeyUp:
        m_keys.Release(event.code);
        break;
    case Kind::Char:
        if (CPKernel::Instance)
            Platform::PostMessage({CPKernel::Instance->MainWindow(), Platform::MsgChar,
                                   static_cast<std::uintptr_t>(event.code), 0});
        break;
    case Kind::Drive:
        // The code is a length in frames: 50 played in frame 100 steers through frame 150. A drive
        // already under way is replaced.
        m_drive.emplace(static_cast<float>(event.x), static_cast<float>(event.y), m_frame + event.code);
        break;
    case Kind::Shot:
        if (Failed(WriteFrameShot(event.path)))
            CPLog::Print(CPLog::Instance(), CPLog::kError, "Playback: no shot of frame %d to %s\n", m_frame,
                         event.path.c_str());
        break;
    }
}

void CPInputPlayback::MovePointerTo(int x, int y)
{
    if (!CNInput::Instance)
        return;
    int pointerX = 0, pointerY = 0;
    CNInput::Instance->GetMousePosition(pointerX, pointerY);
    const float speed = CPConfig::mouse + 1.0f;
    if (!(speed > 0.0f))  // a pointer that does not move is left where it is
        return;
    const auto step = [speed](int from, int to) {
        // At speed 2, going from 100 to 300 takes 100 counts, and 100 to 105 gives 2.5, rounded to
        // 3, one pixel too far. The clamp keeps a tiny speed from overflowing the 32-bit count.
        const float counts = std::clamp(static_cast<float>(to - from) / speed, -1e6f, 1e6f);
        return static_cast<std::int32_t>(std::lround(counts));
    };
    m_devices.Move(step(pointerX, x), step(pointerY, y));
}
