/*
 * Draws and encodes a short test film and its tone into one AVI file. WriteDemoVideo opens the
 * container and both encoders, prepares one reusable frame for each, and writes the header once
 * the streams know their parameters. EncodeAll then fills, sends and drains picture and sound in
 * turn, so that the two streams stay interleaved, and flushes both before the trailer. The steps
 * form one chain that stops at the first failure, while the clean-up runs either way.
 */
#include "DemoVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kPath = "Data/Video/intro.avi";
constexpr int kSampleRate = 22050;
// 22050 / 25 = 882 with no remainder; a rate that left one would make the sound shorter than the
// pictures.
constexpr int kSamplesPerPicture = kSampleRate / kDemoVideoRate;

// What one stream needs. The codec context and the frame are released by Free; the stream belongs
// to the output context and goes with it.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
};

// The encoder's packets so far into the file.
bool Drain(AVFormatContext* output, Encoder& encoder, AVPacket* packet)
{
    for (;;) {
        const int received = avcodec_receive_packet(encoder.codec, packet);
        // Neither is a failure: EAGAIN means the encoder wants another frame first, EOF that it
        // has been flushed empty.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The encoder counts in its own time base, but writing the header may have given the
        // stream another, so the times are converted for each packet.
        av_packet_rescale_ts(packet, encoder.codec->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // This call takes over the packet's data and leaves the packet blank, ready for the next
        // round of the loop.
        if (av_interleaved_write_frame(output, packet) < 0)
            return false;
    }
}

bool OpenEncoder(AVFormatContext* output, const char* name, Encoder& encoder, void (*configure)(AVCodecContext&))
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    encoder.codec = codec ? avcodec_alloc_context3(codec) : nullptr;
    encoder.stream = avformat_new_stream(output, nullptr);
    encoder.frame = av_frame_alloc();
    // Checked only after all three allocations; whatever was made stays in `encoder` for Free to
    // release.
    if (!encoder.codec || !encoder.stream || !encoder.frame)
        return false;
    configure(*encoder.codec);
    // Has to be set before the codec is opened, since it decides whether the codec's headers go
    // into its extradata, which the call below copies to the stream.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.codec, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(encoder.stream->codecpar, encoder.codec) < 0)
        return false;
    encoder.stream->time_base = encoder.codec->time_base;
    return true;
}

void ConfigurePictures(AVCodecContext& codec)
{
    codec.width = kDemoVideoWidth;
    codec.height = kDemoVideoHeight;
    codec.pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per picture, so a picture's time stamp is simply its index.
    codec.time_base = AVRational{1, kDemoVideoRate};
    codec.framerate = AVRational{kDemoVideoRate, 1};
    codec.gop_size = kDemoVideoRate;
    codec.bit_rate = 400000;
}

void ConfigureSound(AVCodecContext& codec)
{
    codec.sample_rate = kSampleRate;
    av_channel_layout_default(&codec.ch_layout, 1);
    codec.sample_fmt = AV_SAMPLE_FMT_S16;
    // One tick per sample, so sound time stamps count samples.
    codec.time_base = AVRational{1, kSampleRate};
}

// Picture i in YUV: the upper half red in the first second and blue after, the lower half grey
// with a white bar at a place that moves with i.
void FillPicture(AVFrame& frame, int index)
{
    const bool firstSecond = index < kDemoVideoRate;
    // BT.601 limited range: red (81, 90, 240), blue (41, 240, 110), grey 128, white 235.
    const std::uint8_t upperY = firstSecond ? 81 : 41, upperU = firstSecond ? 90 : 240, upperV = firstSecond ? 240 : 110;
    // Runs from 0 at the first picture to 288 at the last, where the 32 pixels of the bar end at
    // the right edge; picture 24 gives 24 * 288 / 49 = 141.
    const int barLeft = index * (kDemoVideoWidth - 32) / (kDemoVideoPictures - 1);
    for (int y = 0; y < kDemoVideoHeight; ++y) {
        // Rows are linesize bytes apart, which may be more than the width.
        std::uint8_t* row = frame.data[0] + y * frame.linesize[0];
        for (int x = 0; x < kDemoVideoWidth; ++x) {
            const bool upper = y < kDemoVideoHeight / 2;
            const bool bar = x >= barLeft && x < barLeft + 32;
            row[x] = upper ? upperY : (bar ? 235 : 128);
        }
    }
    // The colour planes have half the size each way, so the upper half of the picture is their
    // first 60 rows. The bar needs no colour of its own: white and grey both have 128 here.
    for (int y = 0; y < kDemoVideoHeight / 2; ++y) {
        std::uint8_t* u = frame.data[1] + y * frame.linesize[1];
        std::uint8_t* v = frame.data[2] + y * frame.linesize[2];
        const bool upper = y < kDemoVideoHeight / 4;
        for (int x = 0; x < kDemoVideoWidth / 2; ++x) {
            u[x] = upper ? upperU : 128;
            v[x] = upper ? upperV : 128;
        }
    }
}

void FillTone(AVFrame& frame, int index)
{
    auto* samples = reinterpret_cast<std::int16_t*>(frame.data[0]);
    for (int i = 0; i < frame.nb_samples; ++i) {
        // Time is counted from the start of the film, not of the frame, so the sine runs on
        // without a click: frame 1 starts at sample 882.
        const double t = static_cast<double>(index * kSamplesPerPicture + i) / kSampleRate;
        samples[i] = static_cast<std::int16_t>(std::sin(2.0 * M_PI * 440.0 * t) * 8000.0);
    }
}

// The formats and sizes must be set before av_frame_get_buffer, which works out the buffers from
// them.
bool PrepareFrames(Encoder& pictures, Encoder& sound)
{
    pictures.frame->format = pictures.codec->pix_fmt;
    pictures.frame->width = kDemoVideoWidth;
    pictures.frame->height = kDemoVideoHeight;
    sound.frame->format = sound.codec->sample_fmt;
    sound.frame->sample_rate = kSampleRate;
    sound.frame->nb_samples = kSamplesPerPicture;
    return av_channel_layout_copy(&sound.frame->ch_layout, &sound.codec->ch_layout) >= 0 &&
           av_frame_get_buffer(pictures.frame, 0) >= 0 && av_frame_get_buffer(sound.frame, 0) >= 0;
}

// Each picture with its share of the tone, then what the encoders still hold.
bool EncodeAll(AVFormatContext* output, Encoder& pictures, Encoder& sound, AVPacket* packet)
{
    for (int i = 0; i < kDemoVideoPictures; ++i) {
        // An encoder may still hold a reference to the frame sent last; this gives the frame a
        // buffer of its own before it is drawn over.
        if (av_frame_make_writable(pictures.frame) < 0 || av_frame_make_writable(sound.frame) < 0)
            return false;
        FillPicture(*pictures.frame, i);
        pictures.frame->pts = i;
        FillTone(*sound.frame, i);
        sound.frame->pts = static_cast<std::int64_t>(i) * kSamplesPerPicture;
        if (avcodec_send_frame(pictures.codec, pictures.frame) < 0 || !Drain(output, pictures, packet) ||
            avcodec_send_frame(sound.codec, sound.frame) < 0 || !Drain(output, sound, packet))
            return false;
    }
    // A null frame tells an encoder that no more will come, and Drain then fetches what it held
    // back.
    return avcodec_send_frame(pictures.codec, nullptr) >= 0 && Drain(output, pictures, packet) &&
           avcodec_send_frame(sound.codec, nullptr) >= 0 && Drain(output, sound, packet);
}

void Free(Encoder& encoder)
{
    av_frame_free(&encoder.frame);
    avcodec_free_context(&encoder.codec);
}

}  // namespace

HResult WriteDemoVideo()
{
    AVFormatContext* output = nullptr;
    Encoder pictures, sound;
    AVPacket* packet = av_packet_alloc();
    bool ok = packet && avformat_alloc_output_context2(&output, nullptr, "avi", kPath) >= 0 &&
              OpenEncoder(output, "mpeg4", pictures, ConfigurePictures) &&
              OpenEncoder(output, "pcm_s16le", sound, ConfigureSound) && PrepareFrames(pictures, sound) &&
              avio_open(&output->pb, kPath, AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    ok = ok && EncodeAll(output, pictures, sound, packet) && av_write_trailer(output) >= 0;
    // Closed here because freeing the format context does not close the file.
    if (output && output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    av_packet_free(&packet);
    Free(pictures);
    Free(sound);
    return ok ? HR_OK : HR_FAIL;
}
