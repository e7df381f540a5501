#include "Platform/VideoStream.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <array>
#include <cmath>

#include "Platform/Clock.h"
#include "Platform/Files.h"
#include "Platform/MediaFile.h"

namespace Platform {
namespace {

// How far ahead of the clock the file is read, so that the pictures due have their packets.
constexpr double kReadAhead = 0.75;
// The most work one Update does: packets read and pictures decoded.
constexpr int kMaxReadsPerUpdate = 48;
constexpr int kMaxPicturesPerUpdate = 4;
// Video packets read ahead and not yet decoded.
constexpr std::size_t kPacketQueue = 64;
// A decoder that keeps failing ends the video.
constexpr int kMaxDecodeErrors = 16;

double Seconds(std::int64_t timestamp, const AVStream& stream)
{
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    return static_cast<double>(timestamp - start) * av_q2d(stream.time_base);
}

double ClockSeconds()
{
    const Clock& clock = Clock::Current();
    std::int64_t frequency = 0;
    if (!clock.QueryFrequency(frequency) || frequency <= 0)
        return static_cast<double>(clock.Milliseconds()) * 1e-3;
    return static_cast<double>(clock.QueryCounter()) / static_cast<double>(frequency);
}

AVPixelFormat ToFFmpeg(VideoPixelFormat format)
{
    return format == VideoPixelFormat::X8R8G8B8 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGB565LE;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// File: the demuxer, the decoders and the queue of video packets read ahead

struct VideoStream::File {
    ~File() { Close(); }

    HResult Open(const std::string& hostPath)
    {
        const HResult opened = OpenMediaFile(hostPath, format);
        if (Failed(opened))
            return opened;
        videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex < 0)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        const HResult video = OpenVideo(*format->streams[videoIndex]);
        if (Failed(video))
            return video;
        packet = av_packet_alloc();
        if (!packet)
            return HR_OUT_OF_MEMORY;
        for (AVPacket*& queued : queue) {
            queued = av_packet_alloc();
            if (!queued)
                return HR_OUT_OF_MEMORY;
        }
        return HR_OK;
    }

    HResult OpenVideo(const AVStream& stream)
    {
        width = stream.codecpar->width;
        height = stream.codecpar->height;
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
        if (!decoder)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        video = avcodec_alloc_context3(decoder);
        pending = av_frame_alloc();
        shown = av_frame_alloc();
        if (!video || !pending || !shown)
            return HR_OUT_OF_MEMORY;
        if (avcodec_parameters_to_context(video, stream.codecpar) < 0 || avcodec_open2(video, decoder, nullptr) < 0)
            return HR_MEDIA_UNSUPPORTED_STREAM;
        return HR_OK;
    }

    // The sound is a bonus: a video whose audio cannot be decoded or played plays silent (the
    // failed graph leaves none). It is a track of its own, read from the file apart from the
    // pictures and fed from its own thread.
    void OpenSound(SoundDevice* device, const std::string& gamePath) { MusicGraph::RenderFile(device, gamePath, sound); }

    void Close()
    {
        sound.reset();
        sws_freeContext(scaler);
        scaler = nullptr;
        for (AVPacket*& queued : queue)
            av_packet_free(&queued);
        av_packet_free(&packet);
        av_frame_free(&pending);
        av_frame_free(&shown);
        avcodec_free_context(&video);
        avformat_close_input(&format);
    }

    double Now() const { return running ? position + ClockSeconds() - runStart : position; }

    // Reads packets until the file is `until` seconds ahead, the queue is full or the call's share
    // of reads is spent; pictures wait in the queue, the rest is passed over.
    void ReadAhead(double until)
    {
        for (int reads = 0; reads < kMaxReadsPerUpdate && !readEnded && queued < kPacketQueue && readTime < until;
             ++reads) {
            if (av_read_frame(format, packet) < 0) {
                readEnded = true;
                return;
            }
            touched = true;
            if (packet->stream_index != videoIndex) {
                av_packet_unref(packet);
                continue;
            }
            const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (stamp != AV_NOPTS_VALUE)
                readTime = Seconds(stamp, *format->streams[videoIndex]);
            av_packet_move_ref(queue[(first + queued) % kPacketQueue], packet);
            ++queued;
        }
    }

    // Decodes the next picture into `pending`; false when none can be had now (more packets are
    // needed, or the video is over).
    bool DecodeNext()
    {
        for (;;) {
            const int received = avcodec_receive_frame(video, pending);
            if (received == 0)
                return true;
            if (received == AVERROR_EOF) {
                pictureEnded = true;
                return false;
            }
            if (received != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrors) {
                pictureEnded = true;
                return false;
            }
            if (!SendNextPacket())
                return false;
        }
    }

    bool SendNextPacket()
    {
        if (queued > 0) {
            AVPacket* next = queue[first];
            first = (first + 1) % kPacketQueue;
            --queued;
            // A damaged packet is refused and counted; the decoder carries on with the next one.
            if (avcodec_send_packet(video, next) < 0)
                ++errors;
            av_packet_unref(next);
            return true;
        }
        if (!readEnded)
            return false;
        if (flushed) {
            pictureEnded = true;
            return false;
        }
        flushed = true;
        avcodec_send_packet(video, nullptr);
        return true;
    }

    double PendingTime()
    {
        const std::int64_t stamp = pending->best_effort_timestamp;
        if (stamp != AV_NOPTS_VALUE)
            lastPictureTime = Seconds(stamp, *format->streams[videoIndex]);
        return lastPictureTime;
    }

    // The newest picture due by now becomes the one shown; true when it changed.
    bool TakeDuePictures(double now)
    {
        bool fresh = false;
        for (int decoded = 0; decoded < kMaxPicturesPerUpdate;) {
            if (!hasPending) {
                if (!DecodeNext())
                    break;
                hasPending = true;
                ++decoded;
            }
            if (PendingTime() > now)
                break;
            std::swap(pending, shown);
            av_frame_unref(pending);
            hasPending = false;
            hasShown = true;
            fresh = true;
        }
        return fresh;
    }

    // The clock and the sound go back to the start with the pictures.
    HResult Rewind()
    {
        if (touched && !RewindPictures())
            return HR_FAIL;
        position = 0.0;
        runStart = ClockSeconds();
        if (sound)
            sound->SetPosition(0.0);
        return HR_OK;
    }

    bool RewindPictures()
    {
        for (std::size_t i = 0; i < queued; ++i)
            av_packet_unref(queue[(first + i) % kPacketQueue]);
        first = queued = 0;
        if (!SeekMediaStream(format, videoIndex, 0.0))
            return false;
        avcodec_flush_buffers(video);
        av_frame_unref(pending);
        hasPending = readEnded = flushed = pictureEnded = touched = false;
        readTime = lastPictureTime = 0.0;
        errors = 0;
        return true;
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVPacket* packet = nullptr;
    std::array<AVPacket*, kPacketQueue> queue{};
    std::size_t first = 0;
    std::size_t queued = 0;
    AVFrame* pending = nullptr;  // decoded, not due yet
    AVFrame* shown = nullptr;    // the picture CopyFrame writes
    SwsContext* scaler = nullptr;
    int videoIndex = -1;
    int width = 0;
    int height = 0;
    std::unique_ptr<MusicGraph> sound;

    bool running = false;
    double position = 0.0;  // stream seconds when the clock last stopped
    double runStart = 0.0;  // the clock when it last started
    double readTime = 0.0;  // stream seconds of the last packet read
    double lastPictureTime = 0.0;
    bool touched = false;  // something was read since the start
    bool readEnded = false;
    bool flushed = false;
    bool pictureEnded = false;
    bool hasPending = false;
    bool hasShown = false;
    int errors = 0;
};

// ---------------------------------------------------------------------------------------------
// VideoStream

VideoStream::VideoStream() : m_file(std::make_unique<File>()) {}

VideoStream::~VideoStream() = default;

HResult VideoStream::Open(SoundDevice* device, const std::string& gamePath, std::unique_ptr<VideoStream>& stream)
{
    stream.reset();
    const std::optional<std::string> hostPath = ResolvePath(gamePath);
    if (!hostPath)
        return HR_MEDIA_NOT_FOUND;
    std::unique_ptr<VideoStream> opened(new VideoStream);
    const HResult result = opened->m_file->Open(*hostPath);
    if (Failed(result))
        return result;
    opened->m_file->OpenSound(device, gamePath);
    stream = std::move(opened);
    return HR_OK;
}

int VideoStream::Width() const { return m_file->width; }
int VideoStream::Height() const { return m_file->height; }
bool VideoStream::HasSound() const { return m_file->sound != nullptr; }

HResult VideoStream::Run()
{
    File& file = *m_file;
    if (file.running)
        return HR_OK;
    if (file.sound)
        file.sound->Run();
    file.running = true;
    file.runStart = ClockSeconds();
    return HR_OK;
}

HResult VideoStream::Stop()
{
    File& file = *m_file;
    file.position = file.Now();
    file.running = false;
    return file.sound ? file.sound->Stop() : HR_OK;
}

HResult VideoStream::Rewind() { return m_file->Rewind(); }

HResult VideoStream::SetVolume(long millibels) { return m_file->sound ? m_file->sound->SetVolume(millibels) : HR_OK; }

void VideoStream::PumpSound()
{
    if (m_file->sound)
        m_file->sound->Pump();
}

HResult VideoStream::Update()
{
    File& file = *m_file;
    if (!file.running)
        return HR_FALSE;
    const double now = file.Now();
    file.ReadAhead(now + kReadAhead);
    if (file.TakeDuePictures(now))
        return HR_OK;
    return file.pictureEnded && !file.hasPending ? HR_MEDIA_END_OF_STREAM : HR_FALSE;
}

HResult VideoStream::CopyFrame(void* bits, std::int32_t pitch, VideoPixelFormat format)
{
    File& file = *m_file;
    const AVFrame* picture = file.shown;
    if (!file.hasShown || !bits || pitch <= 0 || picture->width <= 0 || picture->height <= 0)
        return HR_FALSE;
    // A picture of another size than the stream's (a damaged file) is scaled to the stream's.
    file.scaler = sws_getCachedContext(file.scaler, picture->width, picture->height,
                                       static_cast<AVPixelFormat>(picture->format), file.width, file.height,
                                       ToFFmpeg(format), SWS_POINT, nullptr, nullptr, nullptr);
    if (!file.scaler)
        return HR_MEDIA_UNSUPPORTED_STREAM;
    std::uint8_t* const planes[4] = {static_cast<std::uint8_t*>(bits), nullptr, nullptr, nullptr};
    const int strides[4] = {pitch, 0, 0, 0};
    const int rows = sws_scale(file.scaler, picture->data, picture->linesize, 0, picture->height, planes, strides);
    return rows > 0 ? HR_OK : HR_MEDIA_UNSUPPORTED_STREAM;
}

}  // namespace Platform
