// Writes a short Ogg file holding a mono sine tone, encoded with libavcodec's Vorbis encoder (or
// Opus where Vorbis is missing), so that the music tests play a real compressed track without
// any media file in the repository.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

namespace OggToneDetail {

// Synthesizes a sine frame by frame and passes it through an encoder and a muxer to disk. The
// encoder is chosen first because that choice can change the sample rate, which then sets the
// sine, the timestamps and the encoder's clock: Opus does not take 22050 Hz, so its branch raises
// the caller's rate to 48000. Each filled frame is sent to the encoder, and Drain moves the
// finished packets into the file before the next one. A null result means neither codec is present
// and leaves the rate untouched.
inline const AVCodec* FindEncoder(int& rate)
{
    for (const char* name : {"libvorbis", "vorbis"}) {
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name))
            return codec;
    }
    for (const char* name : {"libopus", "opus"}) {
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) {
            rate = 48000;
            return codec;
        }
    }
    return nullptr;
}

// The phase comes from the absolute sample index, `first` + i, so the wave runs on across frame
// borders without a click. With one channel, planar and interleaved layouts are the same, and
// data[0] holds all samples.
inline void FillTone(AVFrame* frame, std::int64_t first, double hertz, int rate, double amplitude)
{
    for (int i = 0; i < frame->nb_samples; ++i) {
        const double value = amplitude * std::sin(2.0 * M_PI * hertz * double(first + i) / rate);
        switch (frame->format) {
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_FLT:
            reinterpret_cast<float*>(frame->data[0])[i] = static_cast<float>(value);
            break;
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
            reinterpret_cast<std::int16_t*>(frame->data[0])[i] = static_cast<std::int16_t>(value * 32767.0);
            break;
        default:
            break;
        }
    }
}

inline bool Drain(AVCodecContext* encoder, AVFormatContext* output, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        // EAGAIN means the encoder wants another frame, EOF that a flush is complete; both end the
        // drain successfully.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The muxer may have changed the stream's time base while writing the header, so
        // timestamps are converted from the encoder's 1/rate units.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(output, packet) < 0)
            return false;
    }
}

}  // namespace OggToneDetail

// Writes the tone at a host path (its folders are made). False when no encoder is available.
inline bool WriteOggTone(const std::string& hostPath, double hertz, double seconds, double amplitude = 0.5)
{
    using namespace OggToneDetail;
    int rate = 22050;
    const AVCodec* codec = FindEncoder(rate);
    if (!codec)
        return false;
    const std::filesystem::path path(hostPath);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());

    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = avformat_alloc_output_context2(&output, nullptr, "ogg", hostPath.c_str()) >= 0;
    AVStream* stream = ok ? avformat_new_stream(output, nullptr) : nullptr;
    // From here a failed step clears `ok`, which skips the later stages but still reaches the
    // shared cleanup.
    ok = ok && stream && encoder && frame && packet;
    if (ok) {
        encoder->sample_rate = rate;
        av_channel_layout_default(&encoder->ch_layout, 1);
        encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        encoder->bit_rate = 64000;
        encoder->time_base = AVRational{1, rate};
        // FFmpeg's built-in "vorbis" and "opus" encoders are marked experimental and would not
        // open without this.
        encoder->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        // Must be set before the encoder opens, so that the codec headers land in its extradata
        // and are copied to the stream.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    }
    if (ok) {
        stream->time_base = encoder->time_base;
        ok = avio_open(&output->pb, hostPath.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    }
    if (ok) {
        // A frame size of 0 means the encoder takes any length. At 1024, one second at 22050 Hz
        // becomes 22 frames, or 22528 samples: the tone is rounded up.
        const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        frame->nb_samples = frameSize;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        // Whole frames only: not every encoder takes a short last frame.
        const std::int64_t total = static_cast<std::int64_t>(seconds * rate);
        for (std::int64_t first = 0; ok && first < total; first += frameSize) {
            // The encoder may still hold a reference to the previous buffer, so the frame gets its
            // own before it is overwritten.
            ok = av_frame_make_writable(frame) >= 0;
            FillTone(frame, first, hertz, rate, amplitude);
            frame->pts = first;
            ok = ok && avcodec_send_frame(encoder, frame) >= 0 && Drain(encoder, output, stream, packet);
        }
        // A null frame starts the flush; the delayed packets must be written before the trailer.
        ok = ok && avcodec_send_frame(encoder, nullptr) >= 0 && Drain(encoder, output, stream, packet) &&
             av_write_trailer(output) >= 0;
    }
    // Freeing the format context does not close its file, so this comes first.
    if (output && output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    return ok;
}
