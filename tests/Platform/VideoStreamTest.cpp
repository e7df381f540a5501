// The video stream of the media layer with the demo's generated video, its sound heard through the
// loopback device and its pictures paced by a settable clock: the sound plays only while the
// stream runs and follows the volume, pictures come when they are due, and a stream without a
// sound device still shows its pictures.
#include "Platform/VideoStream.h"

#include <gtest/gtest.h>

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

    // Frames of 1/50 s: the clock moves, the stream updates and the device mixes. Returns the
    // level heard and counts the new pictures.
    double Frames(VideoStream& stream, int count)
    {
        std::vector<float> heard;
        for (int i = 0; i < count; ++i) {
            clock.Advance(0.02);
            pictures += stream.Update() == HR_OK ? 1 : 0;
            const RenderedSound sound = meter->Render(kStep);
            heard.insert(heard.end(), sound.left.begin(), sound.left.end());
        }
        return Rms(heard);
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
