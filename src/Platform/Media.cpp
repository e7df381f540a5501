#include "Platform/Media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Audio.h"
#include "Platform/ResultText.h"
#include "Platform/Files.h"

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

// A stream of this many blocks of this many frames keeps about 0.75 s queued at 44.1 kHz.
constexpr int kStreamBlocks = 8;
constexpr std::uint32_t kBlockFrames = 4096;
constexpr int kMaxSampleRate = 384000;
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

    HResult Open(const std::string& hostPath)
    {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const std::string url = "file:" + hostPath;
        const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            format = nullptr;
            return HR_MEDIA_UNKNOWN_FILE_TYPE;
        }
        if (avformat_find_stream_info(format, nullptr) < 0)
            return HR_MEDIA_UNKNOWN_FILE_TYPE;
        const AVCodec* audioCodec = nullptr;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &audioCodec, 0);
        if (streamIndex < 0 || !audioCodec)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        codec = avcodec_alloc_context3(audioCodec);
        if (!codec)
            return HR_OUT_OF_MEMORY;
        if (avcodec_parameters_to_context(codec, format->streams[streamIndex]->codecpar) < 0 ||
            avcodec_open2(codec, audioCodec, nullptr) < 0)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!packet || !frame)
            return HR_OUT_OF_MEMORY;
        return OpenResampler();
    }

    // 16-bit output at the file's own rate: mono stays mono, everything else becomes stereo.
    HResult OpenResampler()
    {
        rate = codec->sample_rate;
        const int inputChannels = codec->ch_layout.nb_channels;
        if (rate <= 0 || rate > kMaxSampleRate || inputChannels <= 0)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        AVChannelLayout input{};
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&input, inputChannels);
        else if (av_channel_layout_copy(&input, &codec->ch_layout) < 0)
            return HR_OUT_OF_MEMORY;
        channels = inputChannels == 1 ? 1 : 2;
        AVChannelLayout output{};
        av_channel_layout_default(&output, channels);
        const int made = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_S16, rate, &input,
                                             codec->sample_fmt, rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        av_channel_layout_uninit(&output);
        if (made < 0 || swr_init(resampler) < 0)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        return HR_OK;
    }

    void Close()
    {
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Appends the samples of the next decoded frame to pcm; false once the track has no more.
    bool DecodeFrame()
    {
        int errors = 0;
        for (;;) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) {
                AppendConverted(frame->extended_data, frame->nb_samples);
                av_frame_unref(frame);
                return true;
            }
            if (received == AVERROR_EOF) {
                AppendConverted(nullptr, 0);  // what the resampler still holds
                return false;
            }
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
            avcodec_send_packet(codec, nullptr);
            return;
        }
        // A damaged packet is skipped; the decoder carries on with the next one.
        if (packet->stream_index == streamIndex)
            avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
    }

    void AppendConverted(const std::uint8_t* const* input, int inputFrames)
    {
        const int room = swr_get_out_samples(resampler, inputFrames);
        if (room <= 0)
            return;
        const std::size_t needed = (pcmFrames + static_cast<std::size_t>(room)) * static_cast<std::size_t>(channels);
        if (pcm.size() < needed)
            pcm.resize(needed);
        auto* output = reinterpret_cast<std::uint8_t*>(pcm.data() + pcmFrames * channels);
        const int converted = swr_convert(resampler, &output, room, const_cast<const std::uint8_t**>(input), inputFrames);
        if (converted > 0)
            pcmFrames += static_cast<std::size_t>(converted);
    }

    // Back to a time; decoded but unqueued samples are dropped.
    bool Seek(double seconds)
    {
        const AVStream* stream = format->streams[streamIndex];
        const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const std::int64_t target =
            start + av_rescale_q(static_cast<std::int64_t>(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
        if (av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        avcodec_flush_buffers(codec);
        swr_close(resampler);
        if (swr_init(resampler) < 0)
            return false;
        ResetDecodeState();
        return true;
    }

    void ResetDecodeState()
    {
        pcmFrames = 0;
        draining = false;
        finished = false;
        completed = false;
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    int channels = 2;
    int rate = 0;

    std::string hostPath;
    std::unique_ptr<SoundStream> stream;
    std::vector<std::int16_t> pcm;  // decoded, not yet queued; grows to a steady size
    std::size_t pcmFrames = 0;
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
    result = device->CreateStream(track.channels, track.rate, kStreamBlocks, kBlockFrames, track.stream);
    if (Failed(result))
        return HR_MEDIA_NO_AUDIO_HARDWARE;
    track.hostPath = *hostPath;
    track.pcm.reserve(static_cast<std::size_t>(kBlockFrames) * 2 * static_cast<std::size_t>(track.channels));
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
    const int channels = track.channels;
    const int rate = track.rate;
    track.Close();
    track.ResetDecodeState();
    const HResult reopened = track.Open(track.hostPath);
    if (Failed(reopened))
        return reopened;
    if (track.channels != channels || track.rate != rate)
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
    while (track.pcmFrames < kBlockFrames && !track.finished)
        if (!track.DecodeFrame())
            track.finished = true;
    if (track.pcmFrames == 0)
        return false;
    const std::uint32_t frames = static_cast<std::uint32_t>(std::min<std::size_t>(track.pcmFrames, kBlockFrames));
    if (Failed(track.stream->Queue(track.pcm.data(), frames)))
        return false;
    const std::size_t channels = static_cast<std::size_t>(track.channels);
    std::memmove(track.pcm.data(), track.pcm.data() + frames * channels,
                 (track.pcmFrames - frames) * channels * sizeof(std::int16_t));
    track.pcmFrames -= frames;
    return true;
}

}  // namespace Platform
