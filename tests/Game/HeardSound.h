// What the game played, from the wave file OpenAL Soft's wave writer recorded (16-bit mono): how
// long it sounded and the longest silence within that.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

namespace HeardSound {

struct Heard {
    double soundingSeconds = 0;    // from the first sounding stretch to the last
    double longestGapSeconds = 0;  // the longest silence between them
};

// Cuts the 16-bit mono samples of the wave file into 10 ms stretches, sounding or silent.
inline Heard Listen(const std::string& bytes, int rate)
{
    const std::size_t data = bytes.find("data");
    const std::size_t window = static_cast<std::size_t>(rate) / 100;
    std::vector<bool> sounding;
    for (std::size_t at = data + 8; data != std::string::npos && at + 2 * window <= bytes.size(); at += 2 * window) {
        double sum = 0;
        for (std::size_t i = 0; i < window; ++i) {
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at + 2 * i]) |
                                                          static_cast<std::uint8_t>(bytes[at + 2 * i + 1]) << 8);
            sum += double(sample) * sample;
        }
        sounding.push_back(std::sqrt(sum / double(window)) > 500.0);
    }
    Heard heard;
    int first = -1, last = -1, gap = 0, longest = 0;
    for (int i = 0; i < static_cast<int>(sounding.size()); ++i) {
        if (!sounding[i]) {
            gap += first >= 0;
            continue;
        }
        if (first < 0)
            first = i;
        last = i;
        longest = std::max(longest, gap);
        gap = 0;
    }
    heard.soundingSeconds = first < 0 ? 0.0 : (last - first + 1) / 100.0;
    heard.longestGapSeconds = longest / 100.0;
    return heard;
}

inline int WaveRate(const std::string& bytes)
{
    const std::size_t format = bytes.find("fmt ");
    if (format == std::string::npos || bytes.size() < format + 16)
        return 0;
    int rate = 0;
    for (int i = 3; i >= 0; --i)
        rate = rate << 8 | static_cast<std::uint8_t>(bytes[format + 12 + i]);
    return rate;
}

// Plays the game prepared in the working folder to its end, with the sound card's output recorded;
// what it played.
inline Heard PlayAndListen()
{
    ChildProcess::Process game = GameProcess::StartPlaying("1 move 5 5\n", GameProcess::SoundToWaveFile("sound.wav"));
    EXPECT_TRUE(game.Started()) << "the game did not start";
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(120)), 0) << TempWorkingFolder::FileText("game.log");
    const std::string bytes = TempWorkingFolder::FileText("sound.wav");
    const int rate = WaveRate(bytes);
    EXPECT_GT(rate, 0) << "a wave file from the writer";
    return rate > 0 ? Listen(bytes, rate) : Heard{};
}

}  // namespace HeardSound
