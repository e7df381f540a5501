// The byte scrambler of the game archives, save games and the score table: a fixed table of the
// program's own is added to the bytes, cyclically from the first byte, and subtracted to undo it.
// Every reader and writer of one build uses the same table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kScrambleTableSize = 1933;

extern const std::array<std::uint8_t, kScrambleTableSize> ScrambleTable;

// Adds ScrambleTable[i mod 1933] to byte i of the buffer, modulo 256, in place.
void ScrambleBuffer(std::uint8_t* data, std::size_t size);
// Subtracts the table the same way: undoes ScrambleBuffer on the same buffer.
void UnscrambleBuffer(std::uint8_t* data, std::size_t size);
