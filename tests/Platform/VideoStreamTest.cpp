// The video stream of the media layer with the demo's generated video, its sound heard through the
// loopback device and its pictures paced by a settable clock: the sound plays only while the
// stream runs and follows the volume, plays on in step with the clock while nothing updates the
// stream, pictures come when they are due, and a stream without a sound device still shows its
// pictures.
#include "Platform/VideoStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Audio.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/ScopedBackend.h"
#include "Support/LoopbackMeter.h"
#include "Support/TempWorkingFolder.h"

using namespace Platform;

namespace {
constexpr int kOutputRate = 44100;
constexpr std::uint32_t kStep = 882;  // frames mixed per simulated frame of 1/50 s

class VideoStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundOutput::Install(&loopback);
        device = StereoSoundDevice(kOutputRate);
        ASSERT_NE(device, nullptr);
        meter = std::make_unique<LoopbackMeter>(*device);
        TempWorkingFolder::PutFile("Data/Video/intro.avi", TempWorkingFolder::FileText(
                                                                 std::string(KESTRAVA_BIN_DIR) + "/Data/Video/intro.avi"));
    }
    void TearDown() override { SoundOutput::Install(nullptr); }

    // Frames of 1/50 s: the clock moves, the stream updates and the device mixes what the sound's
    // feeder queued. Returns the level heard and counts the new pictures.
    double Frames(VideoStream& stream, int count)
    {
        std::vector<float> heard;
        for (int i = 0; i < count; ++i) {
            clock.Advance(0.02);
            pictures += stream.Update() == HR_OK ? 1 : 0;
            const std::vector<float> sound = Heard(stream);
            heard.insert(heard.end(), sound.begin(), sound.end());
        }
        return Rms(heard);
    }

    // One frame's sound, fed as the feeder thread feeds it on a device that plays in real time.
    std::vector<float> Heard(VideoStream& stream)
    {
        stream.PumpSound();
        return meter->Render(kStep).left;
    }

    TempWorkingFolder folder;
    LoopbackSoundOutput loopback;
    ManualClock clock;
    ScopedBackend<Clock> useClock{&clock};
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<LoopbackMeter> meter;
    int pictures = 0;
};

TEST_F(VideoStreamTest, TheSoundPlaysWhileTheStreamRunsAndFollowsTheVolume)
{
    std::unique_ptr<VideoStream> stream;
    ASSERT_EQ(VideoStream::Open(device.get(), "data\\VIDEO\\Intro.avi", stream), HR_OK);
    EXPECT_EQ(stream->Width(), 320);
    EXPECT_EQ(stream->Height(), 240);
    ASSERT_TRUE(stream->HasSound());
    EXPECT_LT(Frames(*stream, 5), 1e-4) << "nothing before Run";
    EXPECT_EQ(pictures, 0);

    stream->Run();
    const double full = Frames(*stream, 25);
    EXPECT_GT(full, 0.05) << "the tone";
    EXPECT_GE(pictures, 10) << "a picture every 1/25 s";
    EXPECT_LE(pictures, 13);

    stream->SetVolume(-2000);
    Frames(*stream, 5);
    EXPECT_LT(Frames(*stream, 10), full * 0.3) << "20 dB down";

    stream->Stop();
    Frames(*stream, 3);
    pictures = 0;
    EXPECT_LT(Frames(*stream, 5), 1e-4) << "stopped";
    EXPECT_EQ(pictures, 0);
}

// The frame loop held up for over a second: the clock runs on and the sound's feeder keeps the
// sound playing without a gap, so the pictures come back where the sound is and both end together.
TEST_F(VideoStreamTest, TheSoundPlaysOnInStepWithTheClockWhileNothingUpdatesTheStream)
{
    std::unique_ptr<VideoStream> stream;
    ASSERT_EQ(VideoStream::Open(device.get(), "Data\\Video\\intro.avi", stream), HR_OK);
    ASSERT_TRUE(stream->HasSound());
    stream->Run();
    Frames(*stream, 15);
    double quietest = 1.0;
    for (int frame = 0; frame < 60; ++frame) {
        clock.Advance(0.02);
        quietest = std::min(quietest, Rms(Heard(*stream)));
    }
    EXPECT_GT(quietest, 0.05) << "the tone on through the 1.2 s without updates";

    Frames(*stream, 15);
    std::vector<std::uint32_t> picture(320 * 240);
    ASSERT_EQ(stream->CopyFrame(picture.data(), 320 * 4, VideoPixelFormat::X8R8G8B8), HR_OK);
    const std::uint32_t upper = picture[60 * 320 + 160];
    EXPECT_GT(upper & 0xFF, 0x80u) << "the second second's blue, where the clock is";
    EXPECT_LT((upper >> 16) & 0xFF, 0x60u);

    int pictureEnd = 0;
    int soundEnd = 0;
    for (int frame = 90; frame < 200 && (!pictureEnd || !soundEnd); ++frame) {
        clock.Advance(0.02);
        if (!pictureEnd && stream->Update() == HR_MEDIA_END_OF_STREAM)
            pictureEnd = frame;
        if (!soundEnd && Rms(Heard(*stream)) < 1e-3)
            soundEnd = frame;
    }
    EXPECT_NEAR(pictureEnd, 100, 3) << "the pictures end at two seconds";
    EXPECT_NEAR(soundEnd, pictureEnd, 3) << "and the sound with them";
}

TEST_F(VideoStreamTest, WithoutASoundDeviceThePicturesStillComeAndTheEndIsReported)
{
    std::unique_ptr<VideoStream> stream;
    ASSERT_EQ(VideoStream::Open(nullptr, "Data\\Video\\intro.avi", stream), HR_OK);
    EXPECT_FALSE(stream->HasSound());
    stream->Run();
    HResult last = HR_FALSE;
    int frames = 0;
    for (; frames < 200 && last != HR_MEDIA_END_OF_STREAM; ++frames) {
        clock.Advance(0.02);
        last = stream->Update();
        pictures += last == HR_OK ? 1 : 0;
    }
    EXPECT_EQ(last, HR_MEDIA_END_OF_STREAM);
    EXPECT_NEAR(frames, 100, 5) << "two seconds of video";
    EXPECT_NEAR(pictures, 50, 2);
    std::vector<std::uint32_t> picture(320 * 240);
    EXPECT_EQ(stream->CopyFrame(picture.data(), 320 * 4, VideoPixelFormat::X8R8G8B8), HR_OK);
    EXPECT_EQ(stream->Rewind(), HR_OK);
    clock.Advance(0.02);
    EXPECT_EQ(stream->Update(), HR_OK) << "the first picture again";
}

TEST_F(VideoStreamTest, WhatIsNoVideoIsRefused)
{
    TempWorkingFolder::PutFile("Data/Video/notes.avi", "not a video");
    std::unique_ptr<VideoStream> stream;
    EXPECT_EQ(VideoStream::Open(device.get(), "Data\\Video\\missing.avi", stream), HR_MEDIA_NOT_FOUND);
    EXPECT_EQ(VideoStream::Open(device.get(), "Data\\Video\\notes.avi", stream), HR_MEDIA_UNKNOWN_FILE_TYPE);
    EXPECT_EQ(stream, nullptr);
}

}  // namespace
