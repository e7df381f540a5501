// Renders a loopback sound device into memory and measures what came out: the level of each
// channel and the pitch of a tone.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Audio.h"

struct RenderedSound {
    std::vector<float> left;
    std::vector<float> right;  // the same as left for a mono output
};

class LoopbackMeter {
public:
    explicit LoopbackMeter(Platform::SoundDevice& device) : m_device(device) {}

    // Mixes `frames` frames of the device's current primary format, as floats from -1 to 1.
    RenderedSound Render(std::uint32_t frames)
    {
        Platform::WaveFormat format;
        std::unique_ptr<Platform::PrimarySoundBuffer> primary;
        m_device.CreatePrimaryBuffer(Platform::kSoundPrimaryBuffer, primary);
        primary->GetFormat(format);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * format.blockAlign);
        m_device.RenderSamples(bytes.data(), frames);
        RenderedSound sound;
        for (std::uint32_t frame = 0; frame < frames; ++frame) {
            const std::uint8_t* at = bytes.data() + static_cast<std::size_t>(frame) * format.blockAlign;
            const int width = format.bitsPerSample / 8;
            sound.left.push_back(Sample(at, format.bitsPerSample));
            sound.right.push_back(format.channels == 2 ? Sample(at + width, format.bitsPerSample) : sound.left.back());
        }
        return sound;
    }

    // Mixes and throws away, so that volume ramps and start-up settle.
    void Skip(std::uint32_t frames) { Render(frames); }

    int Rate()
    {
        Platform::WaveFormat format;
        std::unique_ptr<Platform::PrimarySoundBuffer> primary;
        m_device.CreatePrimaryBuffer(Platform::kSoundPrimaryBuffer, primary);
        primary->GetFormat(format);
        return static_cast<int>(format.samplesPerSec);
    }

private:
    static float Sample(const std::uint8_t* at, int bits)
    {
        if (bits == 8)
            return (static_cast<float>(at[0]) - 128.0f) / 128.0f;
        const auto value = static_cast<std::int16_t>(at[0] | (at[1] << 8));
        return static_cast<float>(value) / 32768.0f;
    }

    Platform::SoundDevice& m_device;
};

// A device of the installed sound output whose primary buffer mixes 16-bit stereo at `rate`; null
// when it cannot be made.
inline std::unique_ptr<Platform::SoundDevice> StereoSoundDevice(int rate)
{
    std::unique_ptr<Platform::SoundDevice> device;
    std::unique_ptr<Platform::PrimarySoundBuffer> primary;
    if (Failed(Platform::CreateSoundDevice(device)) ||
        Failed(device->CreatePrimaryBuffer(Platform::kSoundPrimaryBuffer, primary)) ||
        Failed(primary->SetFormat(Platform::MakePcmFormat(2, rate, 16))))
        return nullptr;
    return device;
}

inline double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}

// The pitch of a tone from its rising zero crossings.
inline double ToneHertz(const std::vector<float>& samples, int rate)
{
    int first = -1;
    int last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * static_cast<double>(rate) / (last - first);
}
