// The music heard from the sound card while the main loop is held up: its script stalls the loop
// for longer than the stream holds, and OpenAL Soft's wave writer records what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"
#include "Support/WaveBytes.h"

using namespace GameProcess;

namespace {
constexpr int kToneRate = 22050;
constexpr int kToneSeconds = 12;  // longer than the game runs: no loop restart comes into it

// The track starts, the loop runs a while, stalls for three to four seconds and runs again.
const char* const kStallingMainScript =
    "PlayMusic('tone.wav')\n"
    "for i = 1, 30 do Update() end\n"
    "local until_ = os.time() + 4\n"
    "while os.time() < until_ do end\n"
    "for i = 1, 30 do Update() end\n"
    "KillAllTasks()\n"
    "while true do Update() end\n";

struct Heard {
    double soundingSeconds = 0;  // from the first sounding stretch to the last
    double longestGapSeconds = 0;  // the longest silence between them
};

// Cuts the 16-bit mono samples of the wave file into 10 ms stretches, sounding or silent.
Heard Listen(const std::string& bytes, int rate)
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

int WaveRate(const std::string& bytes)
{
    const std::size_t format = bytes.find("fmt ");
    if (format == std::string::npos || bytes.size() < format + 16)
        return 0;
    int rate = 0;
    for (int i = 3; i >= 0; --i)
        rate = rate << 8 | static_cast<std::uint8_t>(bytes[format + 12 + i]);
    return rate;
}
}  // namespace

TEST(MusicStallTest, TheMusicPlaysOnWhileTheLoopIsHeldUp)
{
    TempWorkingFolder folder;
    const std::vector<std::uint8_t> tone =
        PcmWave(1, kToneRate, 16, SineBytes16(441.0, kToneRate, kToneRate * kToneSeconds));
    LinkDemoDataWith({{"Data/Scripts/list.dat", "main t_system main\n"},
                      {"Data/Scripts/main.lua", kStallingMainScript},
                      {"Data/Music/tone.wav", std::string(tone.begin(), tone.end())}});
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\n");
    TempWorkingFolder::PutFile("config.cfg", "musicVolume = 1\r\n");
    const pid_t game = StartPlaying("1 move 5 5\n", SoundToWaveFile("sound.wav"));
    ASSERT_GT(game, 0);
    ASSERT_EQ(WaitForExit(game, std::chrono::seconds(120)), 0) << TempWorkingFolder::FileText("game.log");

    const std::string bytes = TempWorkingFolder::FileText("sound.wav");
    const int rate = WaveRate(bytes);
    ASSERT_GT(rate, 0) << "a wave file from the writer";
    const Heard heard = Listen(bytes, rate);
    EXPECT_GE(heard.soundingSeconds, 3.0) << "the music sounded across the stall";
    EXPECT_LT(heard.longestGapSeconds, 0.25) << "with no silence in it";
}
