// Platform-internal: what music and video share of a media file. Opening it through the file
// protocol only, seeking one of its streams, and the audio half: one audio stream's decoder and
// its resampler to 16-bit samples at the file's own rate (mono stays mono, everything else becomes
// stereo), with the decoded samples that wait for the sound stream. The owner reads the file's
// packets and hands the audio stream's ones in.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Result.h"

namespace Platform {

class SoundStream;

// Opens the file at a host path with its stream information; HR_MEDIA_UNKNOWN_FILE_TYPE when it
// is no media file FFmpeg reads. `format` is null after a failed open, to be closed otherwise.
HResult OpenMediaFile(const std::string& hostPath, AVFormatContext*& format);
// Moves the file to a time in seconds from the stream's start (at the key frame before it).
bool SeekMediaStream(AVFormatContext* format, int streamIndex, double seconds);

class MediaAudioDecoder {
public:
    // A sound stream of this many blocks of this many frames keeps about 0.75 s queued at 44.1 kHz.
    static constexpr int kStreamBlocks = 8;
    static constexpr std::uint32_t kBlockFrames = 4096;

    MediaAudioDecoder() = default;
    ~MediaAudioDecoder() { Close(); }
    MediaAudioDecoder(const MediaAudioDecoder&) = delete;
    MediaAudioDecoder& operator=(const MediaAudioDecoder&) = delete;

    // Opens the decoder and the resampler for the stream.
    HResult Open(const AVStream& stream);
    void Close();

    // Hands a packet to the decoder; null tells it the file has ended.
    void Send(const AVPacket* packet);
    // Takes the next decoded frame into the waiting samples: 0 when one came, AVERROR(EAGAIN)
    // when the decoder wants a packet, AVERROR_EOF at the end (the resampler's rest is kept too),
    // another negative error for a damaged frame.
    int Receive();
    // Queues up to one block of the waiting samples; false when none wait or the stream is full.
    bool QueueBlock(SoundStream& stream);
    // Back to the start of a stream after a seek: decoder and resampler emptied, samples dropped.
    bool Restart();

    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    std::size_t WaitingFrames() const { return m_pcmFrames; }

private:
    HResult OpenResampler();
    void AppendConverted(const std::uint8_t* const* input, int inputFrames);

    AVCodecContext* m_codec = nullptr;
    SwrContext* m_resampler = nullptr;
    AVFrame* m_frame = nullptr;
    int m_channels = 2;
    int m_rate = 0;
    std::vector<std::int16_t> m_pcm;  // decoded, not yet queued; grows to a steady size
    std::size_t m_pcmFrames = 0;
};

}  // namespace Platform
