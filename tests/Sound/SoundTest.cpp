// CNSound on a recording device: how the buffer is described and filled, the volume curve, the
// frequency factor, failed plays, lost buffers that come back or never do, and the global list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Core/Config.h"
#include "Core/Log.h"
#include "Sound/FakeSoundDevice.h"
#include "Sound/Sound.h"
#include "Support/WaveBytes.h"
#include "Support/TempWorkingFolder.h"

namespace {
// Builds CNSound objects directly on a fake device and checks them through the FakeBufferState
// that the device keeps for each buffer. The tests also write to that state, to make a call fail
// or to mark a buffer lost, and then look at what Play returns and how often the buffer was
// touched. Global volume, frequency factor, bitrate and the list of sounds are static and outlast
// a test, so SetUp and TearDown put the settings back and collect the sounds.
constexpr int kRate = 22050;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept as a member so that tests can compare a buffer's content with the exact bytes that
        // went into the file.
        samples = SineBytes16(441.0, kRate, 2205);
        TempWorkingFolder::PutFile("Data/Sounds/tone.wav", WaveBytesString(PcmWave(1, kRate, 16, samples)));
        CPLog::SetSink([this](int, const std::string& message) { log += message; });
        CNSound::SetGlobalVolume(1.0f);
        CNSound::SetFrequencyFactor(1.0f);
        CPConfig::bitrate = 8;
    }
    void TearDown() override
    {
        CNSound::SetGlobalVolume(1.0f);
        CNSound::SetFrequencyFactor(1.0f);
        CPConfig::RestoreInitialValues();
        // The pointers local to a test are gone by now, so its sounds are deleted here, while the
        // device they were made on still exists.
        CPManagedObject::CollectGarbage();
        CPLog::SetSink({});
    }

    // The iterator pair copies the whole range, zero bytes included, which a C string would cut at
    // the first zero.
    static std::string WaveBytesString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

    // The default path differs from the file SetUp wrote in its slashes and its case, so every
    // sound made with it also relies on the game's path lookup.
    CPPtr<CNSound> Make(bool is3D = false, const std::string& path = "Data\\Sounds\\Tone.WAV")
    {
        return MakeManaged<CNSound>(&device, path, is3D);
    }

    // Compares addresses and never follows the pointer, so it can be asked about a sound that has
    // already been deleted.
    static bool Listed(const CNSound* sound)
    {
        const auto& all = CNSound::AllSounds();
        return std::find(all.begin(), all.end(), sound) != all.end();
    }

    TempWorkingFolder folder;
    FakeSoundDevice device;
    std::vector<std::uint8_t> samples;
    std::string log;
};

TEST_F(SoundTest, TheBufferIsDescribedAndFilledFromTheFile)
{
    struct Case {
        bool is3D;
        int bitrate;
        std::uint32_t flags;
        Platform::Sound3DAlgorithm algorithm;
    };
    // A 3D sound adds the bit 0x10 to the flags: 0xA0 | 0x10 = 0xB0. The bitrate picks the
    // algorithm for 3D sounds, 8 the light one and 16 the full one.
    const Case cases[] = {
        {false, 8, 0xA0, Platform::Sound3DAlgorithm::Default},
        {true, 8, 0xB0, Platform::Sound3DAlgorithm::HrtfLight},
        {true, 16, 0xB0, Platform::Sound3DAlgorithm::HrtfFull},
    };
    for (const Case& c : cases) {
        // Must be set before Make, since the algorithm is chosen while the buffer is being
        // created.
        CPConfig::bitrate = c.bitrate;
        const CPPtr<CNSound> sound = Make(c.is3D);
        const FakeBufferState& state = *device.buffers.back();
        EXPECT_EQ(state.desc.flags, c.flags);
        EXPECT_EQ(state.desc.algorithm, c.algorithm);
        EXPECT_EQ(state.desc.bufferBytes, samples.size());
        EXPECT_EQ(state.format.samplesPerSec, std::uint32_t(kRate));
        EXPECT_EQ(state.content, samples);
        EXPECT_EQ(state.position, 0u);
        EXPECT_EQ(sound->Frequency(), std::uint32_t(kRate));
        EXPECT_EQ(sound->DataSize(), samples.size());
        EXPECT_EQ(sound->FrameStamp(), -1);
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_TRUE(Listed(sound.Get()));
        EXPECT_EQ(state.writes3D, c.is3D ? 1 : 0);
        EXPECT_EQ(state.params.mode, Platform::kSound3DModeNormal);
    }
    EXPECT_EQ(log, "");
}

TEST_F(SoundTest, ASoundWithoutABufferDoesNothing)
{
    // The explicit length of 16 keeps the zero bytes in the string. The file ends right after the
    // name of its fmt chunk, with neither size nor body.
    TempWorkingFolder::PutFile("Data/Sounds/broken.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16));
    const CPPtr<CNSound> missing = Make(false, "Data\\Sounds\\missing.wav");
    const CPPtr<CNSound> broken = Make(true, "Data\\Sounds\\broken.wav");
    // Set after the first two sounds, which fail on their files; the next one has a good file and
    // fails because the device refuses the buffer.
    device.createResult = Platform::HR_AUDIO_NO_DRIVER;
    const CPPtr<CNSound> refused = Make(false);
    const CPPtr<CNSound> noDevice = MakeManaged<CNSound>(nullptr, "Data\\Sounds\\tone.wav", false);
    EXPECT_EQ(device.buffers.size(), 0u);
    for (const CPPtr<CNSound>& sound : {missing, broken, refused, noDevice}) {
        EXPECT_FALSE(sound->HasBuffer());
        EXPECT_TRUE(Failed(sound->Play(0, 1))) << "a play that cannot happen is a failure";
        sound->Stop();
        sound->Rewind();
        EXPECT_FALSE(sound->IsPlaying());
        // With no buffer there is nothing to set, and that counts as success, unlike a play.
        EXPECT_EQ(sound->ApplyVolume(), HR_OK);
        EXPECT_FALSE(Listed(sound.Get()));
    }
    EXPECT_NE(log.find("DXError if NSound on line"), std::string::npos);
    EXPECT_NE(log.find("Data\\Sounds\\missing.wav\n"), std::string::npos);
    EXPECT_NE(log.find("DSERR_NODRIVER\nNo sound driver is available for use.\nData\\Sounds\\Tone.WAV\n"),
              std::string::npos);
}

TEST_F(SoundTest, TheGlobalVolumeFollowsTheCurveAndIsClamped)
{
    struct Case {
        float volume;
        float stored;
        long millibels;
    };
    // The expected values fit -7000 * (1 - v)^4 with the fraction cut off: 0.5 gives 7000 * 0.0625
    // = 437.5, so -437, and 0.25 gives 7000 * 0.3164 = 2214.8, so -2214. NaN has its own row
    // because every ordered comparison with it is false, so a plain clamp would let it through; it
    // must end as 0.
    const Case cases[] = {
        {1.0f, 1.0f, 0},        {0.5f, 0.5f, -437},  {0.25f, 0.25f, -2214}, {0.0f, 0.0f, -7000},
        {2.0f, 1.0f, 0},        {-1.0f, 0.0f, -7000}, {std::nanf(""), 0.0f, -7000},
    };
    const CPPtr<CNSound> first = Make();
    const CPPtr<CNSound> second = Make(true);
    for (const Case& c : cases) {
        CNSound::SetGlobalVolume(c.volume);
        EXPECT_EQ(CNSound::Volume(), c.stored) << c.volume;
        EXPECT_EQ(device.buffers[0]->volume, c.millibels) << c.volume;
        EXPECT_EQ(device.buffers[1]->volume, c.millibels) << c.volume;
    }
    // The last row left the volume at 0, hence the -7000 expected for this sound.
    const CPPtr<CNSound> later = Make();
    EXPECT_EQ(device.buffers[2]->volume, -7000) << "a new sound takes the current volume";
}

TEST_F(SoundTest, TheFrequencyFactorReachesEachSoundAtItsNextPlay)
{
    const CPPtr<CNSound> playing = Make();
    const CPPtr<CNSound> waiting = Make();
    ASSERT_EQ(playing->Play(0, 1), HR_OK);
    CNSound::SetFrequencyFactor(0.5f);
    EXPECT_EQ(device.buffers[0]->frequency, std::uint32_t(kRate)) << "a playing sound keeps its rate";
    ASSERT_EQ(waiting->Play(0, 0), HR_OK);
    // 22050 / 2 = 11025: the factor multiplies the file's own rate when the play starts.
    EXPECT_EQ(device.buffers[1]->frequency, std::uint32_t(kRate / 2));
    EXPECT_EQ(device.buffers[1]->playFlags, 0u);

    // The setter accepts the negative factor; the error appears when the next play tries to use
    // the rate.
    CNSound::SetFrequencyFactor(-1.0f);
    EXPECT_EQ(waiting->Play(0, 0), HR_INVALID_ARG);
    EXPECT_EQ(device.buffers[1]->plays, 1) << "a refused rate plays nothing";
    EXPECT_NE(log.find("DXError if NSound"), std::string::npos);
}

TEST_F(SoundTest, FailedPlaysAreReportedAsFailures)
{
    const CPPtr<CNSound> sound = Make();
    device.buffers[0]->frequencyResult = HR_FAIL;
    EXPECT_EQ(sound->Play(0, 0), HR_FAIL);
    // The rate is set before the buffer is started, so a failure there ends the play early.
    EXPECT_EQ(device.buffers[0]->plays, 0);
    device.buffers[0]->frequencyResult = HR_OK;
    device.buffers[0]->playResult = HR_OUT_OF_MEMORY;
    EXPECT_EQ(sound->Play(0, 0), HR_OUT_OF_MEMORY);
    // The same sound plays once the device agrees again, so an earlier failure leaves no mark on
    // it.
    device.buffers[0]->playResult = HR_OK;
    EXPECT_EQ(sound->Play(0, 1), HR_OK);
    EXPECT_EQ(device.buffers[0]->playFlags, 1u);
}

TEST_F(SoundTest, ALostBufferIsRestoredAndRefilledBeforeItPlays)
{
    const CPPtr<CNSound> sound = Make();
    FakeBufferState& state = *device.buffers[0];
    // Wiped, and the position moved off zero, so that the checks below can pass only if Play
    // really refills and rewinds.
    state.content.assign(state.content.size(), 0);
    state.position = 77;
    state.lost = true;
    state.restoreFailures = 2;
    EXPECT_EQ(sound->Play(0, 0), HR_OK);
    // Two failed tries and the third that succeeds.
    EXPECT_EQ(state.restores, 3);
    // One lock filled the buffer when the sound was made, the other refilled it after the restore.
    EXPECT_EQ(state.locks, 2);
    EXPECT_EQ(state.content, samples);
    EXPECT_EQ(state.position, 0u);
    EXPECT_EQ(state.plays, 1);
}

TEST_F(SoundTest, ABufferThatNeverComesBackIsGivenUp)
{
    const CPPtr<CNSound> sound = Make();
    FakeBufferState& state = *device.buffers[0];
    state.lost = true;
    // With -1 no restore ever succeeds, so Play has to stop by its own limit of kRestoreTries.
    state.restoreFailures = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sound->Play(0, 0), Platform::HR_AUDIO_BUFFER_LOST);
    // Bounds the whole retry loop, waits included, because the caller is blocked until Play
    // returns.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(state.restores, CNSound::kRestoreTries);
    EXPECT_EQ(state.plays, 0);
    EXPECT_EQ(state.locks, 1) << "nothing is written into a lost buffer";
}

TEST_F(SoundTest, StopKeepsThePositionAndRewindResetsIt)
{
    const CPPtr<CNSound> sound = Make();
    FakeBufferState& state = *device.buffers[0];
    sound->Play(0, 0);
    EXPECT_TRUE(sound->IsPlaying());
    state.position = 1000;
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(state.position, 1000u);
    sound->Rewind();
    EXPECT_EQ(state.position, 0u);
}

TEST_F(SoundTest, ADeletedSoundLeavesTheGlobalList)
{
    CPPtr<CNSound> sound = Make();
    const CNSound* raw = sound.Get();
    // Measured instead of assumed, since the list is static and shared by all sounds in the
    // process.
    const std::size_t before = CNSound::AllSounds().size();
    // Dropping the pointer just makes the sound collectable; it leaves the list when the
    // collection deletes it.
    sound = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(CNSound::AllSounds().size(), before - 1);
    EXPECT_FALSE(Listed(raw));
    CNSound::SetGlobalVolume(0.5f);  // walks the list: the deleted sound must not be in it
}
}  // namespace
