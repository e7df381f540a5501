#include "DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "DemoSynth.h"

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
    const std::size_t header = bytes.size();
    bytes.resize(header + dataBytes);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto sample = static_cast<std::uint16_t>(samples[i]);
        bytes[header + 2 * i] = static_cast<char>(sample & 0xFF);
        bytes[header + 2 * i + 1] = static_cast<char>(sample >> 8);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::int16_t Sample(double value) { return static_cast<std::int16_t>(std::lround(value * 32767.0)); }

std::vector<std::int16_t> AtLevel(std::vector<std::int16_t> samples, double level)
{
    for (std::int16_t& sample : samples)
        sample = static_cast<std::int16_t>(std::lround(sample * level));
    return samples;
}

bool WriteEffect(const char* path, const std::vector<std::int16_t>& samples)
{
    return WriteWave(path, AtLevel(samples, kEffectsLevel));
}

namespace {

using SPSamples = std::vector<std::int16_t>;

SPSamples Click()
{
    SPOscillator tone;
    return Render(0.05, [=](double t) mutable { return 0.8 * Decay(t, 90) * tone.Sine(1200); });
}

// ---- shots ----

// A muzzle blast: noise through a closing filter over a low thump.
SPSamples GunBlast(double seconds, double cutoff, double decay, double thumpHertz)
{
    SPNoise noise;
    SPLowPass filter;
    SPOscillator thump;
    return Render(seconds, [=](double t) mutable {
        const double blast = filter.Filter(noise.Next(), cutoff * Decay(t, decay * 0.5) + 200);
        return Decay(t, decay) * (1.2 * blast + 0.5 * thump.Sine(thumpHertz * Decay(t, 6)));
    });
}

// The enemies' guns: a buzzing "pew" falling in pitch, with a crack at the start.
SPSamples EnemyShot()
{
    SPNoise noise;
    SPOscillator tone;
    return Render(0.14, [=](double t) mutable {
        return 0.4 * Decay(t, 22) * tone.Buzz(Glide(900, 280, t / 0.14)) + 0.3 * Decay(t, 70) * noise.Next();
    });
}

// A tone sweeping between two pitches with a fifth above it, faded in and out.
SPSamples Sweep(double seconds, double from, double to, double vibrato, double volume)
{
    SPOscillator tone, fifth, wobble;
    return Render(seconds, [=](double t) mutable {
        const double hertz = Glide(from, to, t / seconds) * (1.0 + 0.04 * wobble.Sine(vibrato));
        return volume * Envelope(t, 0.01, seconds * 0.3, seconds) * (tone.Sine(hertz) + 0.35 * fifth.Sine(1.5 * hertz));
    });
}

// The gauss slug: a sharp falling buzz with a crackle.
SPSamples Gauss()
{
    SPNoise noise;
    SPOscillator tone;
    return Render(0.5, [=](double t) mutable {
        const double u = t / 0.5;
        return Envelope(t, 0.005, 0.0, 0.5) * (1 - u) * (1 - u) *
               (0.55 * tone.Buzz(Glide(2400, 180, u)) + 0.15 * noise.Next());
    });
}

// A rocket's whoosh: noise whose filter opens as it leaves, over a rumble.
SPSamples Rocket()
{
    SPNoise noise;
    SPLowPass filter;
    SPOscillator rumble;
    return Render(0.9, [=](double t) mutable {
        const double u = t / 0.9;
        return Envelope(t, 0.05, 0.4, 0.9) *
               (1.6 * filter.Filter(noise.Next(), Glide(700, 2600, u)) + 0.25 * rumble.Saw(Glide(90, 140, u)));
    });
}

// A mine dropped on the ground: a dull knock with a metal ring.
SPSamples MineDrop()
{
    SPNoise noise;
    SPOscillator knock, ring;
    return Render(0.3, [=](double t) mutable {
        return 0.7 * Decay(t, 18) * knock.Sine(Glide(110, 60, t / 0.3)) + 0.4 * Decay(t, 300) * noise.Next() +
               0.2 * Decay(t, 25) * ring.Sine(1850);
    });
}

// ---- explosions and hits ----

struct SPBlast {
    double seconds;
    double decay;   // per second
    double cutoff;  // of the noise at the start, in hertz
    double rumble;  // share of the low rumble
};

// Noise through a filter closing as the blast dies, over a deep rumble.
SPSamples Explosion(const SPBlast& blast)
{
    SPNoise noise;
    SPLowPass filter;
    SPOscillator rumble;
    return Render(blast.seconds, [=](double t) mutable {
        const double body = filter.Filter(noise.Next(), blast.cutoff * Decay(t, blast.decay) + 120);
        const double fade = Envelope(t, 0.004, 0.2, blast.seconds);
        return fade * Decay(t, blast.decay) *
               (1.8 * body + blast.rumble * rumble.Sine(Glide(60, 35, t / blast.seconds)));
    });
}

// A bullet glancing off: a high ping falling away, with a tick.
SPSamples Ricochet()
{
    SPNoise noise;
    SPOscillator ping;
    return Render(0.18, [=](double t) mutable {
        return 0.35 * Decay(t, 20) * ping.Sine(Glide(3200, 1400, t / 0.18)) + 0.3 * Decay(t, 250) * noise.Next();
    });
}

// A crackle of sparks: short ticks of bright noise at random moments.
SPSamples Crackle(double seconds)
{
    SPNoise noise, chance(97u);
    SPLowPass filter;
    double tick = 0;
    return Render(seconds, [=](double t) mutable {
        if (chance.Next() > 0.996)
            tick = 1.0;
        tick *= 0.995;
        const double hiss = noise.Next();
        return Envelope(t, 0.01, seconds * 0.5, seconds) * 0.8 * tick * (hiss - filter.Filter(hiss, 2000));
    });
}

// ---- pick-ups, area effects and announcements ----

// Short bell-like pings in a row, `spacing` seconds apart.
SPSamples Pings(const std::vector<double>& notes, double spacing, double volume)
{
    SPSamples samples;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SPOscillator tone, overtone;
        const double hertz = notes[i];
        MixInto(samples, Render(0.3, [=](double t) mutable {
                    return volume * Decay(t, 14) * (tone.Sine(hertz) + 0.3 * overtone.Sine(2.76 * hertz));
                }),
                static_cast<std::size_t>(spacing * static_cast<double>(i) * kSampleRate));
    }
    return samples;
}

// The armour bonus: a metal clank, a buzzing tone struck with a high one.
SPSamples Clank()
{
    SPOscillator low, high;
    return Render(0.35, [=](double t) mutable { return 0.5 * Decay(t, 12) * (low.Buzz(330) + 0.5 * high.Sine(1240)); });
}

// The EMP: a mains hum that swells and crackles.
SPSamples Emp()
{
    SPNoise noise, chance(53u);
    SPOscillator hum, octave;
    return Render(1.0, [=](double t) mutable {
        const double crackle = chance.Next() > 0.9 ? noise.Next() : 0.0;
        return Envelope(t, 0.03, 0.5, 1.0) * (0.45 * hum.Buzz(60) + 0.25 * octave.Buzz(120 + 80 * t) + 0.3 * crackle);
    });
}

// A rising sweep that swells up to the super weapon's white flash and fades with it.
SPSamples Swell()
{
    SPOscillator low, high;
    return Render(2.0, [=](double t) mutable {
        const double hertz = Glide(150, 1500, t);
        return 0.4 * Envelope(t, 1.0, 1.0, 2.0) * (low.Sine(hertz) + 0.5 * high.Sine(hertz * 1.01));
    });
}

// A low warning beep, twice.
SPSamples Warning()
{
    SPOscillator tone;
    return Render(0.5, [=](double t) mutable {
        return 0.45 * Envelope(std::fmod(t, 0.25), 0.005, 0.02, 0.15) * tone.Buzz(440);
    });
}

// ---- the enemies ----

// The walker's loop: two heavy steps with the hiss of its joints; each step has died away before
// the next, so the loop joins without a crack.
SPSamples WalkerLoop()
{
    SPNoise noise;
    SPLowPass filter;
    SPOscillator thud;
    return Render(2.0, [=](double t) mutable {
        const double local = std::fmod(t, 1.0);
        const double hiss = filter.Filter(noise.Next(), 2500) * 0.25 * Envelope(local, 0.3, 0.3, 0.8);
        return 0.7 * Decay(local, 12) * thud.Sine(55 + 30 * Decay(local, 20)) + hiss;
    });
}

// The scout's loop: a small engine wobbling four times a second, a whole number of cycles long.
SPSamples ScoutLoop()
{
    SPOscillator engine, wobble;
    return Render(1.0, [=](double) mutable { return 0.35 * (1.0 + 0.3 * wobble.Sine(4)) * engine.Saw(80); });
}

// A servo's whirr and the foot coming down.
SPSamples Servo()
{
    SPOscillator whirr, thud;
    return Render(0.3, [=](double t) mutable {
        return 0.25 * Envelope(t, 0.05, 0.1, 0.3) * whirr.Buzz(Glide(300, 520, t / 0.3)) +
               0.5 * Decay(t - 0.2, 25) * thud.Sine(70);
    });
}

// A limb swung through the air: noise whose filter opens and closes.
SPSamples Swing()
{
    SPNoise noise;
    SPLowPass filter;
    return Render(0.35, [=](double t) mutable {
        const double shape = std::sin(kTwoPi * 0.5 * t / 0.35);
        return 2.0 * shape * filter.Filter(noise.Next(), 400 + 2600 * shape);
    });
}

// A blow landing on the car.
SPSamples Thump()
{
    SPNoise noise;
    SPOscillator body;
    return Render(0.22, [=](double t) mutable { return 0.8 * Decay(t, 20) * body.Sine(100) + 0.4 * Decay(t, 40) * noise.Next(); });
}

// A falling groan that ends in a crash.
SPSamples Groan()
{
    SPOscillator voice, wobble;
    SPSamples samples = Render(1.0, [=](double t) mutable {
        return 0.45 * (1 - t) * voice.Saw(Glide(220, 60, t) * (1.0 + 0.03 * wobble.Sine(7)));
    });
    MixInto(samples, Explosion({0.45, 8, 1500, 0.3}), static_cast<std::size_t>(0.55 * kSampleRate));
    return samples;
}

// The scout's engine revving up.
SPSamples Rev()
{
    SPOscillator engine;
    return Render(0.5, [=](double t) mutable { return 0.4 * Envelope(t, 0.05, 0.15, 0.5) * engine.Saw(Glide(80, 170, t / 0.5)); });
}

// A small craft blowing up: a blast under a falling whine.
SPSamples Breakdown()
{
    SPSamples samples = Explosion({0.8, 5, 2500, 0.4});
    MixInto(samples, Sweep(0.8, 1500, 200, 6, 0.25), 0);
    return samples;
}

struct SPSoundFile {
    const char* name;
    SPSamples samples;
};

std::vector<SPSoundFile> DemoSounds()
{
    return {
        {"click", Click()},
        {"hmgun_shot", GunBlast(0.16, 2500, 28, 110)},
        {"shotgun_shot", GunBlast(0.4, 4000, 11, 70)},
        {"enemy_shot", EnemyShot()},
        {"gauss", Gauss()},
        {"plasma_charge", Sweep(0.5, 200, 900, 12, 0.45)},
        {"plasma_shot", Sweep(0.3, 1200, 250, 0, 0.5)},
        {"rocket", Rocket()},
        {"mine", MineDrop()},
        {"explosion", Explosion({1.4, 3, 3000, 0.6})},
        {"small_explosion", Explosion({0.7, 6, 2200, 0.4})},
        {"big_explosion", Explosion({2.0, 2, 3500, 0.8})},
        {"ricochet", Ricochet()},
        {"sparks", Crackle(0.6)},
        {"radio", Pings({1760, 1320}, 0.08, 0.2)},
        {"bonus_time", Pings({784, 659, 523}, 0.1, 0.35)},
        {"bonus_money", Pings({1568, 2093}, 0.07, 0.35)},
        {"bonus_armor", Clank()},
        {"bonus_super", Pings({523, 659, 784, 1047}, 0.08, 0.35)},
        {"emp", Emp()},
        {"super_swell", Swell()},
        {"super_boom", Explosion({1.8, 1.8, 1800, 1.0})},
        {"say_show", Pings({659, 988}, 0.12, 0.4)},
        {"say_point", Pings({523, 659, 784, 1047, 784, 1047}, 0.09, 0.35)},
        {"say_critical", Warning()},
        {"say_super", Pings({392, 523, 659, 784}, 0.1, 0.4)},
        {"walker_loop", WalkerLoop()},
        {"walker_step", Servo()},
        {"walker_swing", Swing()},
        {"walker_hit", Thump()},
        {"walker_death", Groan()},
        {"scout_loop", ScoutLoop()},
        {"scout_run", Rev()},
        {"scout_fire", Sweep(0.25, 600, 1800, 0, 0.3)},
        {"scout_death", Breakdown()},
    };
}

}  // namespace

HResult WriteDemoSounds()
{
    for (const SPSoundFile& sound : DemoSounds())
        if (!WriteEffect(("Data/Sounds/" + std::string(sound.name) + ".wav").c_str(), sound.samples))
            return HR_FAIL;
    return HR_OK;
}
