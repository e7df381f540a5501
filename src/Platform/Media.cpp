#include "Platform/Media.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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
    // Written by the feeder thread only; read by the owner's thread as the graph's state.
    std::atomic<bool> running = false;
};

// ---------------------------------------------------------------------------------------------
// Feeder: the thread that owns the track once it is built, and what the callers hand over to it

struct MusicGraph::Feeder {
    explicit Feeder(std::chrono::microseconds feedInterval) : interval(feedInterval) {}
    ~Feeder()
    {
        {
            std::lock_guard lock(mutex);
            ending = true;
        }
        wake.notify_one();
        if (thread.joinable())
            thread.join();
    }

    std::mutex mutex;
    std::condition_variable wake;      // a command waits, or the graph is going
    std::condition_variable answered;  // the command was carried out
    HResult (*command)(void* context) = nullptr;
    void* commandContext = nullptr;
    HResult answer = HR_OK;
    bool ending = false;
    const std::chrono::microseconds interval;  // zero: fed on command only
    // Ends of the track the thread found and the owner has not taken yet.
    std::atomic<int> completions = 0;
    std::thread thread;
};

// ---------------------------------------------------------------------------------------------
// MusicGraph

MusicGraph::MusicGraph() : m_track(std::make_unique<Track>()) {}

// The feeder goes first (members are destroyed in reverse), so its thread ends before the track.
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
    const auto halfBlock = std::chrono::microseconds(500'000LL * MediaAudioDecoder::kBlockFrames / track.audio.Rate());
    built->m_feeder = std::make_unique<Feeder>(device->PlaysInRealTime() ? halfBlock : std::chrono::microseconds(0));
    try {
        built->m_feeder->thread = std::thread(&MusicGraph::Serve, built.get());
    } catch (const std::system_error&) {
        return HR_OUT_OF_MEMORY;
    }
    graph = std::move(built);
    return HR_OK;
}

template <class Command>
HResult MusicGraph::Ask(Command command)
{
    Feeder& feeder = *m_feeder;
    std::unique_lock lock(feeder.mutex);
    feeder.command = [](void* context) { return (*static_cast<Command*>(context))(); };
    feeder.commandContext = &command;
    feeder.wake.notify_one();
    feeder.answered.wait(lock, [&] { return feeder.command == nullptr; });
    return feeder.answer;
}

void MusicGraph::Serve()
{
    Feeder& feeder = *m_feeder;
    std::unique_lock lock(feeder.mutex);
    const auto called = [&] { return feeder.ending || feeder.command; };
    for (;;) {
        if (m_track->running && feeder.interval.count() > 0)
            feeder.wake.wait_for(lock, feeder.interval, called);
        else
            feeder.wake.wait(lock, called);
        if (feeder.ending) {
            LeaveSoundThread();
            return;
        }
        if (!feeder.command) {
            Feed();
            continue;
        }
        feeder.answer = feeder.command(feeder.commandContext);
        feeder.command = nullptr;
        feeder.answered.notify_one();
    }
}

HResult MusicGraph::Run()
{
    return Ask([this] {
        Track& track = *m_track;
        if (!track.running) {
            track.running = true;
            track.completed = false;
            Feed();
        }
        return HR_OK;
    });
}

HResult MusicGraph::Stop()
{
    return Ask([this] {
        m_track->running = false;
        return m_track->stream->Pause();
    });
}

HResult MusicGraph::SetPosition(double seconds)
{
    constexpr double kLongestTrack = 1e7;  // keeps the time-base arithmetic in range
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > kLongestTrack)
        return HR_INVALID_ARG;
    return Ask([this, seconds] {
        const HResult result = Rewind(seconds);
        if (Succeeded(result) && m_track->running)
            Feed();
        return result;
    });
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
    // Without the feeder's lock, which it holds while it decodes.
    state = m_track->running ? MediaState::Running : MediaState::Stopped;
    return HR_OK;
}

HResult MusicGraph::GetEvent(long& code, std::uint32_t)
{
    code = 0;
    int pending = m_feeder->completions.load();
    do {
        if (pending == 0)
            return HR_MEDIA_NO_EVENT;
    } while (!m_feeder->completions.compare_exchange_weak(pending, pending - 1));
    code = kMediaEventComplete;
    return HR_OK;
}

HResult MusicGraph::SetVolume(long millibels)
{
    return Ask([this, millibels] { return m_track->stream->SetVolume(millibels); });
}

void MusicGraph::Pump()
{
    Ask([this] {
        Feed();
        return HR_OK;
    });
}

// On the feeder thread, with the feeder's lock held.
void MusicGraph::Feed()
{
    Track& track = *m_track;
    if (!track.running || !track.format)
        return;
    int free = track.stream->ReclaimPlayed();
    while (free > 0 && FillBlock())
        --free;
    const int pending = track.stream->PendingBlocks();
    if (pending > 0) {
        // Also restarts a stream that ran dry because its feed came late.
        if (!track.stream->IsPlaying())
            track.stream->Play();
        return;
    }
    if (track.finished && !track.completed) {
        track.completed = true;
        ++m_feeder->completions;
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
