// The music task, frame by frame through the loopback device: a looping track starts at the next
// update and starts again after its end, a track played once ends stopped at its start, a new
// track replaces the old one at once, and the volume reaches the track.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/Volume.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Platform/Media.h"
#include "Sound/Audio.h"
#include "Sound/Music.h"
#include "Support/LoopbackMeter.h"
#include "Support/OggTone.h"
#include "Support/TempWorkingFolder.h"

namespace {
constexpr int kMusicRate = 44100;
constexpr std::uint32_t kFrameSamples = 1024;  // mixed per frame of the game

TEST(MusicVolume, TheCurveGoesFromSilentToFull)
{
    struct Case {
        float volume;
        long millibels;
    };
    const Case cases[] = {{1.0f, 0}, {0.5f, -437}, {0.0f, -7000}, {5.0f, 0}, {-3.0f, -7000}, {std::nanf(""), -7000}};
    for (const Case& c : cases)
        EXPECT_EQ(VolumeToMillibels(c.volume), c.millibels) << c.volume;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SoundOutput::Install(&loopback);
        CPLog::SetSink([this](int, const std::string& message) { log += message; });
        CPConfig::channels = 2;
        CPConfig::frequency = kMusicRate;
        CPConfig::bitrate = 16;
        CPConfig::musicVolume = 1.0f;
        ASSERT_TRUE(WriteOggTone("Data/Music/theme.ogg", 441.0, 0.5));
        music = MakeManaged<CPMusic>();
        music->SetPriority(12);
        audio = std::make_unique<CNAudio>();
        audio->Init(nullptr);
        meter = std::make_unique<LoopbackMeter>(*audio->Device());
    }
    void TearDown() override
    {
        music = nullptr;
        audio.reset();
        CPManagedObject::CollectGarbage();
        Platform::SoundOutput::Install(nullptr);
        CPLog::SetSink({});
        CPConfig::RestoreInitialValues();
    }

    // Runs the task for a number of frames; the level of what was heard. The loopback plays only
    // when rendered, so the test feeds the stream between renders in the feeder's place.
    double Frames(int count)
    {
        std::vector<float> heard;
        for (int i = 0; i < count; ++i) {
            if (music->Graph())
                music->Graph()->Pump();
            music->Update();
            const RenderedSound sound = meter->Render(kFrameSamples);
            heard.insert(heard.end(), sound.left.begin(), sound.left.end());
        }
        return Rms(heard);
    }

    static int FramesFor(double seconds) { return static_cast<int>(seconds * kMusicRate / kFrameSamples); }

    Platform::MediaState State() const
    {
        Platform::MediaState state = Platform::MediaState::Stopped;
        music->Graph()->GetState(1, state);
        return state;
    }

    TempWorkingFolder folder;
    Platform::LoopbackSoundOutput loopback;
    CPPtr<CPMusic> music;
    std::unique_ptr<CNAudio> audio;
    std::unique_ptr<LoopbackMeter> meter;
    std::string log;
};

TEST_F(MusicTest, TheTaskStartsWithoutATrack)
{
    EXPECT_EQ(CPMusic::Instance, music.Get());
    EXPECT_EQ(music->ClassName(), "CPMusic");
    EXPECT_EQ(music->Kind(), 3);
    EXPECT_TRUE(music->Start());
    EXPECT_FALSE(music->IsReady());
    EXPECT_EQ(music->FileName(), "");
    EXPECT_LT(Frames(4), 1e-4);
}

TEST_F(MusicTest, ALoopingTrackStartsAtTheNextUpdateAndPlaysOnAfterItsEnd)
{
    ASSERT_EQ(music->Play("theme.ogg", true), HR_OK);
    EXPECT_TRUE(music->IsReady());
    EXPECT_EQ(State(), Platform::MediaState::Stopped) << "Play alone does not start";
    EXPECT_LT(Rms(meter->Render(kFrameSamples).left), 1e-4);
    music->Update();
    EXPECT_EQ(State(), Platform::MediaState::Running);
    // The track is half a second long: every stretch of a quarter second after it still sounds.
    for (int stretch = 0; stretch < 8; ++stretch)
        EXPECT_GT(Frames(FramesFor(0.25)), 0.05) << "stretch " << stretch;
    EXPECT_EQ(State(), Platform::MediaState::Running);
}

TEST_F(MusicTest, ATrackPlayedOnceEndsStoppedAtItsStart)
{
    ASSERT_EQ(music->Play("theme.ogg", false), HR_OK);
    EXPECT_TRUE(music->Start());
    EXPECT_GT(Frames(FramesFor(0.3)), 0.05);
    Frames(FramesFor(0.4));
    EXPECT_EQ(State(), Platform::MediaState::Stopped);
    EXPECT_LT(Frames(FramesFor(1.0)), 1e-4) << "it is not played again";

    EXPECT_TRUE(music->Start());
    EXPECT_GT(Frames(FramesFor(0.3)), 0.05) << "started again from its beginning";
    Frames(FramesFor(0.4));
    EXPECT_LT(Frames(FramesFor(0.25)), 1e-4);
}

TEST_F(MusicTest, StopRewindsTheTrack)
{
    music->Play("theme.ogg", false);
    music->Start();
    Frames(FramesFor(0.3));
    music->Stop();
    EXPECT_EQ(State(), Platform::MediaState::Stopped);
    meter->Skip(kFrameSamples);
    EXPECT_LT(Frames(4), 1e-4);
    music->Start();
    // The whole half second plays again, not only the rest of it.
    EXPECT_GT(Frames(FramesFor(0.4)), 0.05);
}

TEST_F(MusicTest, PlayReplacesTheTrackAtOnceAndKeepsTheNameAsked)
{
    music->Play("theme.ogg", true);
    Frames(4);
    EXPECT_EQ(music->Play("missing.ogg", true), Platform::HR_MEDIA_NOT_FOUND);
    EXPECT_EQ(music->FileName(), "missing.ogg");
    EXPECT_FALSE(music->IsReady());
    EXPECT_EQ(music->Graph(), nullptr);
    EXPECT_NE(log.find("DXError if PMusic on line"), std::string::npos);
    EXPECT_NE(log.find("VFW_E_NOT_FOUND"), std::string::npos);
    meter->Skip(kFrameSamples);
    EXPECT_LT(Frames(8), 1e-4);
    EXPECT_TRUE(music->Start());
}

TEST_F(MusicTest, TheVolumeSetBeforeATrackReachesIt)
{
    music->Play("theme.ogg", true);
    music->Update();
    meter->Skip(kFrameSamples * 2);
    const double full = Frames(8);
    ASSERT_GT(full, 0.05);

    music->ReleaseGraph();
    music->SetVolume(0.5f);
    EXPECT_EQ(music->Volume(), 0.5f);
    music->Play("theme.ogg", true);
    music->Update();
    meter->Skip(kFrameSamples * 2);
    EXPECT_NEAR(Frames(8) / full, std::pow(10.0, -437.0 / 2000.0), 0.03);

    audio->SetMusicVolume(0.0f);
    EXPECT_EQ(CPConfig::musicVolume, 0.0f);
    meter->Skip(kFrameSamples);
    EXPECT_LT(Frames(8) / full, 0.002);
}

TEST_F(MusicTest, WithoutASoundDeviceThereIsNoMusic)
{
    audio.reset();
    EXPECT_EQ(music->Play("theme.ogg", true), Platform::HR_MEDIA_NO_AUDIO_HARDWARE);
    EXPECT_EQ(music->FileName(), "theme.ogg");
    EXPECT_FALSE(music->IsReady());
    EXPECT_TRUE(music->Start());
    music->Update();
    music->Stop();
}
}  // namespace
