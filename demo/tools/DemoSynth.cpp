/*
 * Turns functions of time into 16-bit samples. Render calls a voice in time order, and the
 * oscillators, noise and filters inside it move their state on by one sample per call, so each is
 * to be called once per sample. MixInto then lays finished sounds over one another.
 */
#include "DemoSynth.h"

#include <algorithm>
#include <cmath>

#include "DemoSounds.h"

namespace {
// The loudest a rendered sound may be; louder voices are scaled down whole rather than clipped.
constexpr double kLoudest = 0.9;
}  // namespace

std::vector<std::int16_t> Render(double seconds, const std::function<double(double)>& voice)
{
    std::vector<double> values(static_cast<std::size_t>(seconds * kSampleRate));
    double peak = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = voice(static_cast<double>(i) / kSampleRate);
        peak = std::max(peak, std::abs(values[i]));
    }
    // A peak of 1.8 gives a gain of 0.5 for the whole sound; a quiet one is not raised.
    const double gain = peak > kLoudest ? kLoudest / peak : 1.0;
    std::vector<std::int16_t> samples(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        samples[i] = Sample(values[i] * gain);
    return samples;
}

void MixInto(std::vector<std::int16_t>& into, const std::vector<std::int16_t>& from, std::size_t at)
{
    if (into.size() < at + from.size())
        into.resize(at + from.size());
    // The sum is an int, so it cannot wrap before the clamp: 30000 + 10000 gives 32767.
    for (std::size_t i = 0; i < from.size(); ++i)
        into[at + i] = static_cast<std::int16_t>(std::clamp(into[at + i] + from[i], -32767, 32767));
}

double SPOscillator::Advance(double hertz)
{
    const double phase = m_phase;
    // Wrapped to one turn, so the phase keeps its precision in long tones.
    m_phase = std::fmod(m_phase + kTwoPi * hertz / kSampleRate, kTwoPi);
    return phase;
}

double SPOscillator::Sine(double hertz) { return std::sin(Advance(hertz)); }

double SPOscillator::Buzz(double hertz) { return std::tanh(3.0 * std::sin(Advance(hertz))) * 0.8; }

double SPOscillator::Saw(double hertz)
{
    const double phase = Advance(hertz);
    // The weights add up to 1, which keeps the value within [-1, 1].
    return 0.55 * std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.13 * std::sin(3 * phase) +
           0.07 * std::sin(4 * phase);
}

double SPNoise::Next()
{
    m_state = m_state * 1664525u + 1013904223u;
    // The upper 24 bits, divided by 2^23, run from 0 to just under 2 before the shift down.
    return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

double SPLowPass::Filter(double input, double cutoffHertz)
{
    const double share = 1.0 - std::exp(-kTwoPi * cutoffHertz / kSampleRate);
    m_output += share * (input - m_output);
    return m_output;
}

double Decay(double t, double rate) { return t < 0 ? 0.0 : std::exp(-rate * t); }

double Envelope(double t, double attack, double release, double length)
{
    if (t < 0 || t > length)
        return 0.0;
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    const double fall = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
    return std::min(rise, fall);
}

// From 400 to 100, u = 0.5 gives 400 * 0.25^0.5 = 200; both ends must be above zero.
double Glide(double from, double to, double u) { return from * std::pow(to / from, std::clamp(u, 0.0, 1.0)); }
