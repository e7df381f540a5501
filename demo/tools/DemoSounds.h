// The demo's sounds, synthesised at build time as 16-bit mono WAVE files in Data\Sounds: the
// menu's click, the shots, explosions and pick-ups that weapons.dat names, the enemies' loops and
// the sounds of their states, and the words the level sends to the main script. Sounds.dat names
// those the game asks for by name. Each is a fraction of a second to two seconds long.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Result.h"

constexpr int kSampleRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// Writes 16-bit mono samples at kSampleRate as a WAVE file; false when it cannot.
bool WriteWave(const char* path, const std::vector<std::int16_t>& samples);
// A sample from a value in [-1, 1].
std::int16_t Sample(double value);
// The samples scaled by a level of at most 1.
std::vector<std::int16_t> AtLevel(std::vector<std::int16_t> samples, double level);

// The level every effect is written at, below its own loudest: in a fight several blasts sound
// over the guns, the loops and the music, and together they must keep short of full scale.
constexpr double kEffectsLevel = 0.35;
// Writes an effect's samples at the effects' level, as WriteWave does.
bool WriteEffect(const char* path, const std::vector<std::int16_t>& samples);

// Writes every sound into Data\Sounds; HR_FAIL when one cannot be written.
HResult WriteDemoSounds();
