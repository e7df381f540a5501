#include "Core/Scramble.h"

namespace {
// The table is generated once at compile time from a fixed seed, so it never changes between
// builds unless this generator does.
constexpr std::array<std::uint8_t, kScrambleTableSize> MakeScrambleTable()
{
    std::array<std::uint8_t, kScrambleTableSize> table{};
    std::uint32_t state = 0x4B455354u;
    for (std::uint8_t& entry : table) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        entry = static_cast<std::uint8_t>(state >> 11);
    }
    return table;
}
}  // namespace

constexpr std::array<std::uint8_t, kScrambleTableSize> ScrambleTable = MakeScrambleTable();

void ScrambleBuffer(std::uint8_t* data, std::size_t size)
{
    std::size_t t = 0;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(data[i] + ScrambleTable[t]);
        if (++t == kScrambleTableSize)
            t = 0;
    }
}

void UnscrambleBuffer(std::uint8_t* data, std::size_t size)
{
    std::size_t t = 0;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(data[i] - ScrambleTable[t]);
        if (++t == kScrambleTableSize)
            t = 0;
    }
}
