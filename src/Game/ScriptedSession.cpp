/*
 * Reads up to three environment variables at construction, keeps the log, the playback events and
 * the frame clocks in memory while the game runs, and writes the log and clock files at
 * destruction. A loaded playback also replaces the input and clock backends until then;
 * AddPlayback later hands its events to a kernel task.
 */
#include "Game/ScriptedSession.h"

#include <cstdio>
#include <cstdlib>

#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Game/InputPlayback.h"

CPScriptedSession::CPScriptedSession()
{
    // The log is caught first so that a refused playback's error message reaches the file.
    if (const char* path = std::getenv(kLogVariable))
        CatchLog(path);
    if (const char* path = std::getenv(kPlaybackVariable))
        LoadPlayback(path);
    if (const char* path = std::getenv(kFramesVariable)) {
        m_framesPath = path;
        m_frameClocks.reserve(kReservedFrames);
    }
}

CPScriptedSession::~CPScriptedSession()
{
    m_useClock.reset();
    m_useDevices.reset();
    WriteFrameClocks();
    if (m_logPath.empty())
        return;
    // The sink captures this, so it must go before the object does.
    CPLog::SetSink({});
    CPFileWriter file(m_logPath, false);
    file.Write(m_log.data(), static_cast<int>(m_log.size()));
    file.Save();
}

void CPScriptedSession::CatchLog(const char* path)
{
    m_logPath = path;
    CPLog::SetSink([this](int, const std::string& message) {
        m_log += message;
        if (message.empty() || message.back() != '\n')
            m_log += '\n';
    });
}

void CPScriptedSession::LoadPlayback(const char* path)
{
    CPFileReader reader(path, false);
    // Stands when the load fails; ReadPlaybackEvents is given the same string for its own reason.
    std::string error = "cannot be read";
    std::optional<std::vector<SPPlaybackEvent>> events;
    if (Succeeded(reader.Load()))
        events = ReadPlaybackEvents(reader.Data(), reader.Size(), error);
    if (!events) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Playback - %s: %s\n", path, error.c_str());
        m_refused = true;
        return;
    }
    m_events = std::move(*events);
    m_useDevices.emplace(&m_devices);
    m_useClock.emplace(&m_clock);
}

void CPScriptedSession::AddPlayback()
{
    // The events are moved out, so one call uses them up. The task gets the address of
    // m_frameClocks only when a frames file is wanted.
    if (m_useDevices && CPKernel::Instance)
        CPKernel::Instance->AddTask(MakeManaged<CPInputPlayback>(std::move(m_events), m_devices, m_clock,
                                                                 m_framesPath.empty() ? nullptr : &m_frameClocks));
}

// Written before the log, so that a refused path still reaches it.
void CPScriptedSession::WriteFrameClocks() const
{
    if (m_framesPath.empty())
        return;
    std::string text;
    char line[96];
    for (std::size_t i = 0; i < m_frameClocks.size(); ++i) {
        const SPFrameClock& clock = m_frameClocks[i];
        const int n = std::snprintf(line, sizeof line, "%zu %.6f %.6f\n", i + 1, clock.seconds, clock.cpuSeconds);
        text.append(line, static_cast<std::size_t>(n));
    }
    CPFileWriter file(m_framesPath, false);
    file.Write(text.data(), static_cast<int>(text.size()));
    file.Save();
}
