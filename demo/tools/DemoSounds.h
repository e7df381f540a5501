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

// Writes every sound into Data\Sounds; HR_FAIL when one cannot be written.
HResult WriteDemoSounds();
