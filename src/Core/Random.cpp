/*
 * Steps a 32-bit state that wraps modulo 2^32 and returns its bits 16 to 30.
 */
#include "Core/Random.h"

#include <cstdint>

namespace {
std::uint32_t g_state = 1;
}

int GameRand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

void GameSeedRand(unsigned int seed) { g_state = seed; }
