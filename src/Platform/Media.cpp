#include "Platform/Media.h"

#include <cmath>

#include "Platform/Audio.h"
#include "Platform/Files.h"
#include "Platform/MediaFile.h"
#include "Platform/ResultText.h"

namespace Platform {
namespace {

constexpr ResultText kErrors[] = {
    {HR_OK, "S_OK", "Success."},
    {HR_FAIL, "E_FAIL", "Unspecified error."},
    {HR_INVALID_ARG, "E_INVALIDARG", "An invalid parameter was passed to the returning function."},
    {HR_OUT_OF_MEMORY, "E_OUTOFMEMORY", "Insufficient memory."},
    {HR_MEDIA_NO_EVENT, "E_ABORT", "The operation was aborted."},
    {HR_MEDIA_NOT_FOUND, "VFW_E_NOT_FOUND", "An object or name was not found."},
    {HR_MEDIA_UNKNOWN_FILE_TYPE, "VFW_E_UNKNOWN_FILE_TYPE", "The media type of this file is not recognized."},
    {HR_MEDIA_NO_AUDIO_HARDWARE, "VFW_E_NO_AUDIO_HARDWARE",
     "Cannot play back the audio stream: no audio hardware is available, or the hardware is not responding."},
    {HR_MEDIA_UNSUPPORTED_STREAM, "VFW_E_UNSUPPORTED_STREAM",
     "Cannot play back the file. The format is not supported."},
};
constexpr ResultText kUnknownError{0, "E_UNEXPECTED", "Catastrophic failure."};

// A decoder that keeps failing is given up as if the track had ended.
constexpr int kMaxDecodeErrors = 64;

}  // namespace

const ResultTable& MediaResults()
{
    static constexpr ResultTable table(kErrors, kUnknownError);
    return table;
}

// ---------------------------------------------------------------------------------------------
// Track: the demuxer, decoder and resampler of one file, and the stream they feed

struct MusicGraph::Track {
    ~Track() { Close(); }

    HResult Open(const std::string& path)
    {
        const HResult opened = OpenMediaFile(path, format);
        if (Failed(opened))
            return opened;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (streamIndex < 0)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        packet = av_packet_alloc();
        if (!packet)
            return HR_OUT_OF_MEMORY;
        return audio.Open(*format->streams[streamIndex]);
    }

    void Close()
    {
        audio.Close();
        av_packet_free(&packet);
        avformat_close_input(&format);
    }

    // Adds the samples of the next decoded frame to the waiting ones; false once the track has
    // no more.
    bool DecodeFrame()
    {
        int errors = 0;
        for (;;) {
            const int received = audio.Receive();
            if (received == 0)
                return true;
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrors)
                return false;
            if (draining)
                return false;
            SendNextPacket();
        }
    }

    void SendNextPacket()
    {
        if (av_read_frame(format, packet) < 0) {
            draining = true;
            audio.Send(nullptr);
            return;
        }
        if (packet->stream_index == streamIndex)
            audio.Send(packet);
        av_packet_unref(packet);
    }

    // Back to a time; decoded but unqueued samples are dropped.
    bool Seek(double seconds)
    {
        if (!SeekMediaStream(format, streamIndex, seconds) || !audio.Restart())
            return false;
        ResetDecodeState();
        return true;
    }

    void ResetDecodeState()
    {
        draining = false;
        finished = false;
        completed = false;
    }

    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    int streamIndex = -1;
    MediaAudioDecoder audio;

    std::string hostPath;
    std::unique_ptr<SoundStream> stream;
    bool draining = false;   // the demuxer is done, the decoder is giving out what it holds
    bool finished = false;   // nothing more will be decoded
    bool completed = false;  // the end was reported
    bool running = false;
    int pendingCompletions = 0;
};

// ---------------------------------------------------------------------------------------------
// MusicGraph

MusicGraph::MusicGraph() : m_track(std::make_unique<Track>()) {}

MusicGraph::~MusicGraph() = default;

HResult MusicGraph::RenderFile(SoundDevice* device, const std::string& gamePath, std::unique_ptr<MusicGraph>& graph)
{
    graph.reset();
    if (!device)
        return HR_MEDIA_NO_AUDIO_HARDWARE;
    const std::optional<std::string> hostPath = ResolvePath(gamePath);
    if (!hostPath)
        return HR_MEDIA_NOT_FOUND;
    std::unique_ptr<MusicGraph> built(new MusicGraph);
    Track& track = *built->m_track;
    HResult result = track.Open(*hostPath);
    if (Failed(result))
        return result;
    result = device->CreateStream(track.audio.Channels(), track.audio.Rate(), MediaAudioDecoder::kStreamBlocks,
                                  MediaAudioDecoder::kBlockFrames, track.stream);
    if (Failed(result))
        return HR_MEDIA_NO_AUDIO_HARDWARE;
    track.hostPath = *hostPath;
    graph = std::move(built);
    return HR_OK;
}

HResult MusicGraph::Run()
{
    Track& track = *m_track;
    if (track.running)
        return HR_OK;
    track.running = true;
    track.completed = false;
    Pump();
    return HR_OK;
}

HResult MusicGraph::Stop()
{
    m_track->running = false;
    return m_track->stream->Pause();
}

HResult MusicGraph::SetPosition(double seconds)
{
    constexpr double kLongestTrack = 1e7;  // keeps the time-base arithmetic in range
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > kLongestTrack)
        return HR_INVALID_ARG;
    const HResult result = Rewind(seconds);
    if (Succeeded(result) && m_track->running)
        Pump();
    return result;
}

// Seeks, or opens the file again when its format cannot seek.
HResult MusicGraph::Rewind(double seconds)
{
    Track& track = *m_track;
    track.stream->Flush();
    if (track.Seek(seconds))
        return HR_OK;
    const int channels = track.audio.Channels();
    const int rate = track.audio.Rate();
    track.Close();
    track.ResetDecodeState();
    const HResult reopened = track.Open(track.hostPath);
    if (Failed(reopened))
        return reopened;
    if (track.audio.Channels() != channels || track.audio.Rate() != rate)
        return HR_MEDIA_UNSUPPORTED_STREAM;
    return seconds == 0.0 || track.Seek(seconds) ? HR_OK : HR_FAIL;
}

HResult MusicGraph::GetState(std::uint32_t, MediaState& state) const
{
    state = m_track->running ? MediaState::Running : MediaState::Stopped;
    return HR_OK;
}

HResult MusicGraph::GetEvent(long& code, std::uint32_t)
{
    code = 0;
    if (m_track->pendingCompletions == 0)
        return HR_MEDIA_NO_EVENT;
    --m_track->pendingCompletions;
    code = kMediaEventComplete;
    return HR_OK;
}

HResult MusicGraph::SetVolume(long millibels) { return m_track->stream->SetVolume(millibels); }

void MusicGraph::Pump()
{
    Track& track = *m_track;
    if (!track.running || !track.format)
        return;
    int free = track.stream->ReclaimPlayed();
    while (free > 0 && FillBlock())
        --free;
    const int pending = track.stream->PendingBlocks();
    if (pending > 0) {
        // Also restarts a stream that ran dry while the frame loop was held up.
        if (!track.stream->IsPlaying())
            track.stream->Play();
        return;
    }
    if (track.finished && !track.completed) {
        track.completed = true;
        ++track.pendingCompletions;
    }
}

// Queues one block of decoded samples; false when the track has nothing left to queue.
bool MusicGraph::FillBlock()
{
    Track& track = *m_track;
    while (track.audio.WaitingFrames() < MediaAudioDecoder::kBlockFrames && !track.finished)
        if (!track.DecodeFrame())
            track.finished = true;
    return track.audio.QueueBlock(*track.stream);
}

}  // namespace Platform
