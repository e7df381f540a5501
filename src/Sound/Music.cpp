/*
 * Drives one track through a media graph that Play builds, Start runs and Update watches. Start,
 * Update and Stop touch the graph only while m_ready is set, which happens once a file has been
 * rendered and ends when the graph is dropped. A looping track needs no Start, since Update runs
 * it when it finds it not running.
 */
#include "Sound/Music.h"

#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/Volume.h"
#include "Platform/Media.h"
#include "Sound/Audio.h"

CPMusic* CPMusic::Instance = nullptr;

namespace {
constexpr const char* kSourceFile = "PMusic";
constexpr const char* kMusicFolder = "Data\\Music";
constexpr std::uint32_t kStateTimeoutMs = 1;

// Logs a failed graph call at the caller's line; true when it succeeded.
bool Check(HResult result, int line = static_cast<int>(std::source_location::current().line()))
{
    return CheckDXResult(kSourceFile, result, Platform::MediaResults(), line);
}
}  // namespace

CPMusic::CPMusic() : m_volume(ClampVolume(CPConfig::musicVolume)) { Instance = this; }

CPMusic::~CPMusic()
{
    ReleaseGraph();
    if (Instance == this)
        Instance = nullptr;
}

HResult CPMusic::Play(const std::string& fileName, bool loop)
{
    ReleaseGraph();
    m_fileName = fileName;
    m_loop = loop;
    Platform::SoundDevice* device = CNAudio::Instance ? CNAudio::Instance->Device() : nullptr;
    const std::string path = std::string(kMusicFolder) + "\\" + fileName;
    const HResult result = Platform::MusicGraph::RenderFile(device, path, m_graph);
    if (!Check(result))
        return result;
    m_ready = true;
    // A new graph has not yet been given the stored volume, so it is applied again for each track.
    SetVolume(m_volume);
    return HR_OK;
}

bool CPMusic::Start()
{
    SetStarted(true);
    bool running = true;
    if (m_ready) {
        const HResult result = m_graph->Run();
        // A success code other than HR_OK passes Check without a log entry but still counts as not
        // running.
        running = Check(result) && result == HR_OK;
    }
    SetVolume(m_volume);
    return running;
}

void CPMusic::Update()
{
    if (!m_ready)
        return;
    long event = 0;
    // After the end event the track is stopped and rewound, so the state read below is no longer
    // Running: a looping track restarts in this same update, a single one stays at its start.
    if (Succeeded(m_graph->GetEvent(event, 0)) && event == Platform::kMediaEventComplete && !StopAndRewind())
        return;
    Platform::MediaState state = Platform::MediaState::Stopped;
    if (!Check(m_graph->GetState(kStateTimeoutMs, state)))
        return;
    if (state == Platform::MediaState::Running || !m_loop)
        return;
    if (Check(m_graph->SetPosition(0.0)))
        Check(m_graph->Run());
}

void CPMusic::Stop()
{
    SetStarted(false);
    if (m_ready)
        StopAndRewind();
}

bool CPMusic::StopAndRewind()
{
    // A failed stop skips the rewind.
    return Check(m_graph->Stop()) && Check(m_graph->SetPosition(0.0));
}

void CPMusic::SetVolume(float volume)
{
    m_volume = ClampVolume(volume);
    if (m_graph)
        Check(m_graph->SetVolume(VolumeToMillibels(m_volume)));
}

void CPMusic::ReleaseGraph()
{
    m_ready = false;
    m_graph.reset();
}
