// The game's own random generator in the C library's shape (0 .. 32767), so that a seed gives
// the same sequence on every platform. The C library's rand() is never used.
#pragma once

constexpr int kRandMax = 32767;

// The next number, 0 .. kRandMax.
int GameRand();
void GameSeedRand(unsigned int seed);
// The next number as a fraction, 0 to 1.
inline float GameRandUnit() { return static_cast<float>(GameRand()) / static_cast<float>(kRandMax); }
