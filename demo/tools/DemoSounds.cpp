#include "DemoSounds.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

void PutLittleEndian(std::vector<char>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace

bool WriteWave(const char* path, const std::vector<std::int16_t>& samples)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> bytes = {'R', 'I', 'F', 'F'};
    PutLittleEndian(bytes, 36 + dataBytes, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);  // PCM
    PutLittleEndian(bytes, 1, 2);  // mono
    PutLittleEndian(bytes, kSampleRate, 4);
    PutLittleEndian(bytes, kSampleRate * 2, 4);
    PutLittleEndian(bytes, 2, 2);
    PutLittleEndian(bytes, 16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(bytes, dataBytes, 4);
    for (const std::int16_t sample : samples)
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::int16_t Sample(double value) { return static_cast<std::int16_t>(std::lround(value * 32767.0)); }

namespace {

std::vector<std::int16_t> Click()
{
    std::vector<std::int16_t> samples(kSampleRate / 20);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        samples[i] = Sample(0.8 * std::exp(-t * 90.0) * std::sin(kTwoPi * 1200.0 * t));
    }
    return samples;
}

// Each note fades in and out, so the loop joins without a crack.
std::vector<std::int16_t> Arpeggio()
{
    const double notes[] = {220.0, 277.2, 329.6, 440.0, 329.6, 277.2, 246.9, 293.7};
    const int noteSamples = kSampleRate / 2;
    std::vector<std::int16_t> samples;
    samples.reserve(std::size(notes) * noteSamples);
    for (const double frequency : notes)
        for (int i = 0; i < noteSamples; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double envelope = std::sin(kTwoPi * 0.5 * i / noteSamples);
            samples.push_back(Sample(0.3 * envelope * (std::sin(kTwoPi * frequency * t) +
                                                       0.3 * std::sin(kTwoPi * 2 * frequency * t))));
        }
    return samples;
}

}  // namespace

HResult WriteDemoSounds()
{
    return WriteWave("Data/Sounds/click.wav", Click()) && WriteWave("Data/Music/menu.wav", Arpeggio()) ? HR_OK
                                                                                                       : HR_FAIL;
}
