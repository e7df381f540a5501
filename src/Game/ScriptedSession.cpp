#include "Game/ScriptedSession.h"

#include <cstdlib>

#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Game/InputPlayback.h"

CPScriptedSession::CPScriptedSession()
{
    if (const char* path = std::getenv(kLogVariable))
        CatchLog(path);
    if (const char* path = std::getenv(kPlaybackVariable))
        LoadPlayback(path);
}

CPScriptedSession::~CPScriptedSession()
{
    m_useClock.reset();
    m_useDevices.reset();
    if (m_logPath.empty())
        return;
    if (m_played)
        CPLog::Print(CPLog::Instance(), CPLog::kProgress, "Playback: the longest frame, %d, took %.1f ms of the main thread\n",
                     m_longestFrame.frame, m_longestFrame.milliseconds);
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
    if (m_useDevices && CPKernel::Instance) {
        CPKernel::Instance->AddTask(MakeManaged<CPInputPlayback>(std::move(m_events), m_devices, m_clock, m_longestFrame));
        m_played = true;
    }
}
