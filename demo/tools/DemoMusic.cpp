#include "DemoMusic.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "DemoSounds.h"
#include "DemoSynth.h"

namespace {

using SPSamples = std::vector<std::int16_t>;

// The level's groove sits under a fight's effects, about as loud as the menu's arpeggio.
constexpr double kGrooveLevel = 0.4;

// Each note fades in and out, so the loop joins without a crack.
SPSamples MenuArpeggio()
{
    const double notes[] = {220.0, 277.2, 329.6, 440.0, 329.6, 277.2, 246.9, 293.7};
    const int noteSamples = kSampleRate / 2;
    SPSamples samples;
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

// The level's track: four bars of four beats at 120 a minute over A minor, F, C and G; every
// sound of a bar has died away before the next bar, so the loop joins cleanly.
constexpr double kBeat = 0.5;
constexpr int kBars = 4;
constexpr double kRoots[kBars] = {110.0, 87.31, 130.81, 98.0};
// The chord of each bar above its root: minor for the first, major for the others.
constexpr double kThirds[kBars] = {1.1892, 1.2599, 1.2599, 1.2599};

SPSamples Kick()
{
    SPOscillator body;
    return Render(0.3, [=](double t) mutable { return 0.6 * Decay(t, 14) * body.Sine(Glide(130, 45, t / 0.12)); });
}

SPSamples HiHat()
{
    SPNoise noise(7u);
    SPLowPass filter;
    return Render(0.08, [=](double t) mutable {
        const double hiss = noise.Next();
        return 0.16 * Decay(t, 60) * (hiss - filter.Filter(hiss, 5000));
    });
}

SPSamples BassNote(double hertz)
{
    SPOscillator tone;
    return Render(kBeat * 0.5, [=](double t) mutable {
        return 0.3 * Envelope(t, 0.005, 0.05, kBeat * 0.5) * Decay(t, 4) * tone.Saw(hertz);
    });
}

SPSamples Chord(double root, double third)
{
    SPOscillator first, second, fifth;
    const double seconds = 4 * kBeat;
    return Render(seconds, [=](double t) mutable {
        const double hertz = 2 * root;
        return 0.07 * Envelope(t, 0.3, 0.4, seconds) *
               (first.Sine(hertz) + second.Sine(hertz * third) + fifth.Sine(hertz * 1.4983));
    });
}

SPSamples LevelGroove()
{
    const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * kSampleRate); };
    SPSamples samples(at(kBars * 4 * kBeat));
    const SPSamples kick = Kick(), hat = HiHat();
    for (int bar = 0; bar < kBars; ++bar) {
        const double start = bar * 4 * kBeat;
        MixInto(samples, Chord(kRoots[bar], kThirds[bar]), at(start));
        for (int eighth = 0; eighth < 8; ++eighth) {
            const double when = start + eighth * kBeat * 0.5;
            // The root, with the octave on the last two eighths of the bar.
            MixInto(samples, BassNote(kRoots[bar] * (eighth >= 6 ? 2.0 : 1.0) * 0.5), at(when));
            MixInto(samples, eighth % 2 == 0 ? kick : hat, at(when));
        }
    }
    samples.resize(at(kBars * 4 * kBeat));
    return samples;
}

}  // namespace

HResult WriteDemoMusic()
{
    const bool written = WriteWave("Data/Music/menu.wav", MenuArpeggio()) &&
                         WriteWave("Data/Music/level.wav", AtLevel(LevelGroove(), kGrooveLevel));
    return written ? HR_OK : HR_FAIL;
}
