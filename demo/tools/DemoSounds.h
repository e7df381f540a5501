// The demo's sounds, synthesised at build time as 16-bit mono WAVE files: the menu's click (a
// short decaying 1.2 kHz blip) in Data\Sounds and the menu music (an eight-note arpeggio of soft
// tones, four seconds, looped by the game) in Data\Music.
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

// Writes Data\Sounds\click.wav and Data\Music\menu.wav; HR_FAIL when one cannot be written.
HResult WriteDemoSounds();
