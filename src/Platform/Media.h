// Media: music files decoded with FFmpeg (libavformat, libavcodec, libswresample) and streamed
// into a sound stream of Platform/Audio, in place of the DirectShow filter graph.
//
// Each track has a feeder thread of its own that decodes just enough to keep the stream's few
// blocks queued and notices the end of the track, so the music plays on while the frame loop is
// held up. The calls below hand their work to that thread and wait for its answer; a feed never
// waits for the device. Files are opened from disk by game path, through the file protocol only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Result.h"
#include "Platform/ResultText.h"

namespace Platform {

class SoundDevice;

// ---------------------------------------------------------------------------------------------
// Results, in the DirectShow family

constexpr HResult HR_MEDIA_NO_EVENT = static_cast<HResult>(0x80004004u);  // E_ABORT: the queue is empty
constexpr HResult HR_MEDIA_NOT_FOUND = static_cast<HResult>(0x80040216u);
constexpr HResult HR_MEDIA_UNKNOWN_FILE_TYPE = static_cast<HResult>(0x80040240u);
constexpr HResult HR_MEDIA_NO_AUDIO_HARDWARE = static_cast<HResult>(0x80040256u);
constexpr HResult HR_MEDIA_UNSUPPORTED_STREAM = static_cast<HResult>(0x80040265u);

// Our names and descriptions of the media results, for the "DXError if ..." log line.
const ResultTable& MediaResults();

// Event codes.
constexpr long kMediaEventComplete = 1;  // the whole track has been heard

enum class MediaState { Stopped = 0, Paused = 1, Running = 2 };

// ---------------------------------------------------------------------------------------------
// MusicGraph: one track, from its file to the sound device

class MusicGraph {
public:
    // Builds the graph for the file at the game path: opens it, picks its best audio stream and
    // prepares the decoder and a stream on the device. Stopped at the start.
    static HResult RenderFile(SoundDevice* device, const std::string& gamePath, std::unique_ptr<MusicGraph>& graph);

    ~MusicGraph();
    MusicGraph(const MusicGraph&) = delete;
    MusicGraph& operator=(const MusicGraph&) = delete;

    // Starts playing from the current position; HR_OK once running.
    HResult Run();
    // Stops; the position stays.
    HResult Stop();
    // Moves to a time in seconds from the start (0 rewinds), running or not.
    HResult SetPosition(double seconds);
    HResult GetState(std::uint32_t timeoutMilliseconds, MediaState& state) const;
    // Takes the oldest event; HR_MEDIA_NO_EVENT when none came within the timeout.
    HResult GetEvent(long& code, std::uint32_t timeoutMilliseconds);
    // Hundredths of a decibel, -10000 to 0.
    HResult SetVolume(long millibels);

    // Feeds the stream now, as the feeder does by itself on a device that plays in real time (a
    // loopback device plays only when rendered, so its tests feed between their renders).
    void Pump();

private:
    struct Track;
    struct Feeder;
    MusicGraph();

    // Has the feeder thread carry out a command on the track; its answer.
    template <class Command>
    HResult Ask(Command command);
    // The feeder thread: carries out commands and, on a real-time device, feeds every half block.
    void Serve();
    void Feed();
    HResult Rewind(double seconds);
    bool FillBlock();

    std::unique_ptr<Track> m_track;
    std::unique_ptr<Feeder> m_feeder;
};

}  // namespace Platform
