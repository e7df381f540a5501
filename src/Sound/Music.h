// CPMusic: the music task. It plays one track at a time from Data\Music at the music volume and,
// once per frame, rewinds a track that ended and starts a looping track again; the track feeds
// its sound stream on its own thread, so the music plays on while the frame loop is held up. A
// track that cannot be played is logged and leaves no music until the next Play. Music files are
// opened from disk, never from the game archives.
#pragma once

#include <memory>
#include <string>

#include "Core/Task.h"
#include "Platform/Result.h"

namespace Platform { class MusicGraph; }

class CPMusic : public CPTask {
public:
    MANAGED_CLASS(CPMusic, "CPMusic")

    static CPMusic* Instance;

    // Priority 5000, no track.
    CPMusic();

    // Replaces the current track by "Data\Music\<fileName>", stopped at its start; a looping
    // track starts at the next update. The name is kept even when the file cannot be played.
    HResult Play(const std::string& fileName, bool loop);
    // Runs the track when one is ready and applies the volume. True without a track or when the
    // track is running.
    bool Start() override;
    // Handles the end of the track and looping.
    void Update() override;
    // Stops the track and rewinds it.
    void Stop() override;
    int Kind() const override { return 3; }

    // Stores the volume (clamped to 0..1) and applies it to the track.
    void SetVolume(float volume);
    // Drops the current track.
    void ReleaseGraph();

    // The name last given to Play, as given.
    const std::string& FileName() const { return m_fileName; }
    bool IsReady() const { return m_ready; }
    float Volume() const { return m_volume; }
    // The current track, for the tests; null without one.
    Platform::MusicGraph* Graph() const { return m_graph.get(); }

protected:
    ~CPMusic() override;

private:
    // Stops and rewinds; false (logged) when either fails.
    bool StopAndRewind();

    std::unique_ptr<Platform::MusicGraph> m_graph;
    bool m_loop = false;
    std::string m_fileName;
    bool m_ready = false;
    float m_volume = 0.5f;
};
