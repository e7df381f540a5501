// WAVE files built byte by byte for the tests: any chunk order, extra chunks, extended formats
// and deliberately broken headers, plus the tones that fill them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Support/TempWorkingFolder.h"

class WaveBytes {
public:
    WaveBytes& Text(const char* id)
    {
        m_bytes.insert(m_bytes.end(), id, id + 4);
        return *this;
    }
    WaveBytes& U16(std::uint32_t value)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    WaveBytes& U32(std::uint32_t value)
    {
        U16(value & 0xFFFF);
        return U16(value >> 16);
    }
    WaveBytes& Bytes(const std::vector<std::uint8_t>& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A chunk with its id, size and body, padded to an even size.
    WaveBytes& Chunk(const char* id, const std::vector<std::uint8_t>& body)
    {
        Text(id).U32(static_cast<std::uint32_t>(body.size())).Bytes(body);
        if (body.size() % 2)
            m_bytes.push_back(0);
        return *this;
    }
    const std::vector<std::uint8_t>& Get() const { return m_bytes; }
    std::string AsString() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The 16 bytes of format fields.
inline std::vector<std::uint8_t> FormatFields(std::uint16_t tag, int channels, int rate, int bits)
{
    const int align = channels * bits / 8;
    WaveBytes fields;
    fields.U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
    return fields.Get();
}

// A whole RIFF WAVE file around the given chunks (already written with WaveBytes::Chunk).
inline std::vector<std::uint8_t> RiffWave(const std::vector<std::uint8_t>& chunks)
{
    WaveBytes file;
    file.Text("RIFF").U32(static_cast<std::uint32_t>(4 + chunks.size())).Text("WAVE").Bytes(chunks);
    return file.Get();
}

// A plain PCM file.
inline std::vector<std::uint8_t> PcmWave(int channels, int rate, int bits, const std::vector<std::uint8_t>& samples)
{
    WaveBytes chunks;
    chunks.Chunk("fmt ", FormatFields(1, channels, rate, bits)).Chunk("data", samples);
    return RiffWave(chunks.Get());
}

// Mono 16-bit sine samples, little-endian.
inline std::vector<std::uint8_t> SineBytes16(double hertz, int rate, int frames, double amplitude = 0.5)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * M_PI * hertz * i / rate);
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return bytes;
}

// A mono 16-bit sine file written at a host path.
inline void PutSineWave(const std::string& hostPath, double hertz, int rate, double seconds, double amplitude = 0.5)
{
    const int frames = static_cast<int>(seconds * rate);
    const std::vector<std::uint8_t> file = PcmWave(1, rate, 16, SineBytes16(hertz, rate, frames, amplitude));
    TempWorkingFolder::PutFile(hostPath, std::string(file.begin(), file.end()));
}
