// The small synthesiser behind the demo's sounds and music: a sound is a function of time
// rendered at kSampleRate into 16-bit samples, built from a few voices: oscillators whose pitch
// may glide, noise from a fixed sequence (the same sound at every build), a low-pass filter and
// decay and fade envelopes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Renders `seconds` of the voice, called once per sample with the time in seconds; a voice that
// would clip is scaled down whole.
std::vector<std::int16_t> Render(double seconds, const std::function<double(double)>& voice);
// Adds `from` into `into` starting at sample `at`, clipped; `into` grows when needed.
void MixInto(std::vector<std::int16_t>& into, const std::vector<std::int16_t>& from, std::size_t at);

// A tone that keeps its phase while its pitch changes, so glides stay smooth.
class SPOscillator {
public:
    double Sine(double hertz);
    // A soft square with odd harmonics, for buzzing machines.
    double Buzz(double hertz);
    // A few harmonics falling off, for engines and bass lines.
    double Saw(double hertz);

private:
    double Advance(double hertz);
    double m_phase = 0;
};

// White noise in [-1, 1] from a linear congruential sequence.
class SPNoise {
public:
    explicit SPNoise(std::uint32_t seed = 31u) : m_state(seed) {}
    double Next();

private:
    std::uint32_t m_state;
};

// A one-pole low-pass whose cutoff may change at every sample.
class SPLowPass {
public:
    double Filter(double input, double cutoffHertz);

private:
    double m_output = 0;
};

// exp(-rate * t): a struck sound dying away.
double Decay(double t, double rate);
// A linear rise over `attack` seconds to 1, then 1 until `length`, falling linearly over the last
// `release` seconds to 0; nothing outside [0, length].
double Envelope(double t, double attack, double release, double length);
// The value from `from` to `to` at fraction u of the way, on a logarithmic scale (pitch glides).
double Glide(double from, double to, double u);
