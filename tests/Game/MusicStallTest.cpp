// The music heard from the sound card while the main loop is held up: its script stalls the loop
// for longer than the stream holds, and OpenAL Soft's wave writer records what was played.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "HeardSound.h"
#include "Support/TempWorkingFolder.h"
#include "Support/WaveBytes.h"

using namespace GameProcess;
using namespace HeardSound;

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
    const Heard heard = PlayAndListen();
    EXPECT_GE(heard.soundingSeconds, 3.0) << "the music sounded across the stall";
    EXPECT_LT(heard.longestGapSeconds, 0.25) << "with no silence in it";
}
