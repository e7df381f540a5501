/*
 * Opens media files through FFmpeg, seeks in them and turns one audio stream's packets into 16-bit
 * samples for a sound stream. The owner sends a packet, calls Receive until it asks for another,
 * and lets QueueBlock pass the waiting samples on. Receive appends each converted frame behind the
 * samples in m_pcm and QueueBlock takes from the front, so m_pcm is a queue whose filled length is
 * m_pcmFrames. After SeekMediaStream, Restart has to empty the decoder before packets from the new
 * place go in.
 */
#include "Platform/MediaFile.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>

#include "Platform/Audio.h"
#include "Platform/Media.h"

namespace Platform {
namespace {
constexpr int kMaxSampleRate = 384000;
}  // namespace

HResult OpenMediaFile(const std::string& hostPath, AVFormatContext*& format)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit prefix keeps a path with a colon in it, such as a drive letter, from being read
    // as another protocol's name.
    const std::string url = "file:" + hostPath;
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        format = nullptr;
        return HR_MEDIA_UNKNOWN_FILE_TYPE;
    }
    // The context is open by now, so the caller has it to close even when this step fails.
    if (avformat_find_stream_info(format, nullptr) < 0)
        return HR_MEDIA_UNKNOWN_FILE_TYPE;
    return HR_OK;
}

bool SeekMediaStream(AVFormatContext* format, int streamIndex, double seconds)
{
    const AVStream* stream = format->streams[streamIndex];
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Seconds become microseconds, then ticks of the stream, counted from its first timestamp: 2.5
    // s is 2500000, or 110250 ticks at a time base of 1/44100.
    const std::int64_t target =
        start + av_rescale_q(static_cast<std::int64_t>(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    return av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0;
}

// ---------------------------------------------------------------------------------------------
// MediaAudioDecoder

HResult MediaAudioDecoder::Open(const AVStream& stream)
{
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder)
        return HR_MEDIA_UNSUPPORTED_STREAM;
    // A failure further on leaves what was made so far in the members, where Close frees it.
    m_codec = avcodec_alloc_context3(decoder);
    m_frame = av_frame_alloc();
    if (!m_codec || !m_frame)
        return HR_OUT_OF_MEMORY;
    if (avcodec_parameters_to_context(m_codec, stream.codecpar) < 0 || avcodec_open2(m_codec, decoder, nullptr) < 0)
        return HR_MEDIA_UNSUPPORTED_STREAM;
    const HResult opened = OpenResampler();
    // Room for two blocks, 16384 samples in stereo; AppendConverted still grows it when a frame
    // needs more.
    if (Succeeded(opened))
        m_pcm.reserve(static_cast<std::size_t>(kBlockFrames) * 2 * static_cast<std::size_t>(m_channels));
    return opened;
}

HResult MediaAudioDecoder::OpenResampler()
{
    m_rate = m_codec->sample_rate;
    const int inputChannels = m_codec->ch_layout.nb_channels;
    if (m_rate <= 0 || m_rate > kMaxSampleRate || inputChannels <= 0)
        return HR_MEDIA_UNSUPPORTED_STREAM;
    AVChannelLayout input{};
    // A stream may give a channel count without saying which channels they are; the default layout
    // for that count gives the resampler something to mix from.
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input, inputChannels);
    else if (av_channel_layout_copy(&input, &m_codec->ch_layout) < 0)
        return HR_OUT_OF_MEMORY;
    m_channels = inputChannels == 1 ? 1 : 2;
    AVChannelLayout output{};
    av_channel_layout_default(&output, m_channels);
    // The rate is the same on both sides, so only the sample format and the channels change.
    const int made = swr_alloc_set_opts2(&m_resampler, &output, AV_SAMPLE_FMT_S16, m_rate, &input,
                                         m_codec->sample_fmt, m_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    if (made < 0 || swr_init(m_resampler) < 0)
        return HR_MEDIA_UNSUPPORTED_STREAM;
    return HR_OK;
}

void MediaAudioDecoder::Close()
{
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    m_pcmFrames = 0;
}

void MediaAudioDecoder::Send(const AVPacket* packet)
{
    // A damaged packet is refused by the decoder, which carries on with the next one.
    avcodec_send_packet(m_codec, packet);
}

int MediaAudioDecoder::Receive()
{
    const int received = avcodec_receive_frame(m_codec, m_frame);
    if (received == 0) {
        AppendConverted(m_frame->extended_data, m_frame->nb_samples);
        av_frame_unref(m_frame);
    } else if (received == AVERROR_EOF) {
        AppendConverted(nullptr, 0);  // what the resampler still holds
    }
    return received;
}

void MediaAudioDecoder::AppendConverted(const std::uint8_t* const* input, int inputFrames)
{
    // An upper bound that counts what the resampler holds back; the true number comes from
    // swr_convert below.
    const int room = swr_get_out_samples(m_resampler, inputFrames);
    if (room <= 0)
        return;
    const std::size_t needed = (m_pcmFrames + static_cast<std::size_t>(room)) * static_cast<std::size_t>(m_channels);
    // The vector's size is only room and never shrinks here; the samples past m_pcmFrames are
    // leftovers.
    if (m_pcm.size() < needed)
        m_pcm.resize(needed);
    auto* output = reinterpret_cast<std::uint8_t*>(m_pcm.data() + m_pcmFrames * static_cast<std::size_t>(m_channels));
    const int converted =
        swr_convert(m_resampler, &output, room, const_cast<const std::uint8_t**>(input), inputFrames);
    if (converted > 0)
        m_pcmFrames += static_cast<std::size_t>(converted);
}

bool MediaAudioDecoder::QueueBlock(SoundStream& stream)
{
    if (m_pcmFrames == 0)
        return false;
    const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(m_pcmFrames, kBlockFrames));
    if (Failed(stream.Queue(m_pcm.data(), frames)))
        return false;
    const auto channels = static_cast<std::size_t>(m_channels);
    // The rest moves to the front: of 10000 waiting frames 4096 go out and 5904 stay.
    std::memmove(m_pcm.data(), m_pcm.data() + frames * channels,
                 (m_pcmFrames - frames) * channels * sizeof(std::int16_t));
    m_pcmFrames -= frames;
    return true;
}

bool MediaAudioDecoder::Restart()
{
    avcodec_flush_buffers(m_codec);
    m_pcmFrames = 0;
    // Closing drops the samples held back from before the seek but keeps the settings, so init
    // alone makes it usable again.
    swr_close(m_resampler);
    return swr_init(m_resampler) >= 0;
}

}  // namespace Platform
