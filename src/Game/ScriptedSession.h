// CPScriptedSession: the game program's test switches, read from the environment at start-up.
// Without them nothing here runs and the game takes its input from SDL and its time from the
// steady clock.
//
//   KESTRAVA_PLAYBACK=<file>  the file of timed input and shots (PlaybackScript.h), played by
//                             CPInputPlayback through scripted device states and a settable clock
//   KESTRAVA_LOG=<file>       every log message, written to the file when the game has ended
//   KESTRAVA_FRAMES=<file>    with a playback: the steady clock and the main thread's CPU clock
//                             as each frame begins, "<frame> <seconds> <CPU seconds>" a line,
//                             written when the game has ended (what the benchmarks time by)
//
// The files are named relative to the working folder and cannot leave it; they are only read
// and written. A playback file that cannot be read or does not fit runs no frame at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Game/InputPlayback.h"
#include "Game/PlaybackScript.h"
#include "Platform/Clock.h"
#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/Input.h"
#include "Platform/Input/Scripted/ScriptedInput.h"
#include "Platform/ScopedBackend.h"

//==================================================================================================
// CPScriptedSession
//==================================================================================================
class CPScriptedSession {
public:
    static constexpr const char* kPlaybackVariable = "KESTRAVA_PLAYBACK";
    static constexpr const char* kLogVariable = "KESTRAVA_LOG";
    static constexpr const char* kFramesVariable = "KESTRAVA_FRAMES";
    // Room for the clocks of a long test run, so that noting them does not allocate in the loop.
    static constexpr std::size_t kReservedFrames = 1 << 14;

    // Catches the log and installs the scripted devices and the clock, as the switches ask.
    CPScriptedSession();
    // Puts the real devices and clock back and writes the files.
    ~CPScriptedSession();
    CPScriptedSession(const CPScriptedSession&) = delete;
    CPScriptedSession& operator=(const CPScriptedSession&) = delete;

    // False when a playback was asked for but its file could not be read or was refused.
    bool MayRun() const { return !m_refused; }
    // Adds the playback task to the kernel, when there is a playback.
    void AddPlayback();

private:
    void CatchLog(const char* path);
    void LoadPlayback(const char* path);
    void WriteFrameClocks() const;

    std::string m_logPath;
    std::string m_log;
    bool m_refused = false;
    std::vector<SPPlaybackEvent> m_events;
    std::string m_framesPath;
    std::vector<SPFrameClock> m_frameClocks;
    Platform::ScriptedInput m_devices;
    Platform::ManualClock m_clock;
    std::optional<Platform::ScopedBackend<Platform::InputBackend>> m_useDevices;
    std::optional<Platform::ScopedBackend<Platform::Clock>> m_useClock;
};
