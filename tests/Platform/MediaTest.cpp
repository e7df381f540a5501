// The music graph heard through the loopback device: a track plays to its end and reports it once,
// stops where it is, rewinds, keeps its volume, survives running dry, and refuses what it cannot play.
#include <gtest/gtest.h>

#include "Platform/Audio.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Platform/Media.h"
#include "Support/Fuzz.h"
#include "Support/LoopbackMeter.h"
#include "Support/OggTone.h"
#include "Support/WaveBytes.h"
#include "Support/TempWorkingFolder.h"

using namespace Platform;

namespace {
constexpr int kOutputRate = 44100;
// 1024 / 44100 is about 23 ms, so the half second tone lasts some 22 steps.
constexpr std::uint32_t kStep = 1024;  // frames mixed per simulated frame of the game

// Each test gets a fresh working folder with a half second tone in it, 22050 frames at the output
// rate. Time passes only when the meter renders, so the tests measure in frames and do not depend
// on the machine's speed.
class MusicGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the device is asked for, so that the device opens on the loopback.
        SoundOutput::Install(&loopback);
        device = StereoSoundDevice(kOutputRate);
        ASSERT_NE(device, nullptr);
        meter = std::make_unique<LoopbackMeter>(*device);
        ASSERT_TRUE(WriteOggTone("Data/Music/Tone.ogg", 441.0, 0.5));
    }
    // The installed pointer refers to a member of this fixture, so it is withdrawn before the
    // members are destroyed.
    void TearDown() override { SoundOutput::Install(nullptr); }

    std::unique_ptr<MusicGraph> Render(const std::string& path)
    {
        std::unique_ptr<MusicGraph> graph;
        EXPECT_EQ(MusicGraph::RenderFile(device.get(), path, graph), HR_OK) << path;
        return graph;
    }

    // Frames mixed until the completion event, pumping once per step; -1 when it never came.
    long FramesUntilComplete(MusicGraph& graph, double limitSeconds = 5.0)
    {
        long frames = 0;
        while (frames < limitSeconds * kOutputRate) {
            graph.Pump();
            long code = 0;
            if (graph.GetEvent(code, 0) == HR_OK && code == kMediaEventComplete)
                return frames;
            last = meter->Render(kStep);
            frames += kStep;
        }
        return -1;
    }

    // Gives the level of the left channel over all the steps together. It also moves playback on
    // by steps * 1024 frames with a pump before each, and some tests call it just for that.
    double LevelOverSteps(MusicGraph& graph, int steps)
    {
        std::vector<float> all;
        for (int i = 0; i < steps; ++i) {
            graph.Pump();
            const RenderedSound sound = meter->Render(kStep);
            all.insert(all.end(), sound.left.begin(), sound.left.end());
        }
        return Rms(all);
    }

    // The order matters on destruction, which runs from the bottom up: the meter goes before its
    // device, the device before the loopback it plays on, and the folder last.
    TempWorkingFolder folder;
    LoopbackSoundOutput loopback;
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<LoopbackMeter> meter;
    RenderedSound last;
};

TEST_F(MusicGraphTest, ATrackPlaysToItsEndAndReportsItOnce)
{
    // The file was written as Data/Music/Tone.ogg; case and kind of slash must not matter.
    auto graph = Render("DATA\\music\\tone.OGG");
    ASSERT_TRUE(graph);
    // Starts as the wrong answer, so a GetState that wrote nothing would fail the check.
    MediaState state = MediaState::Running;
    graph->GetState(1, state);
    EXPECT_EQ(state, MediaState::Stopped);
    EXPECT_LT(LevelOverSteps(*graph, 4), 1e-4) << "nothing plays before Run";

    ASSERT_EQ(graph->Run(), HR_OK);
    meter->Skip(kStep * 4);
    EXPECT_GT(Rms(meter->Render(kStep).left), 0.1);
    // Adds the five steps already mixed since Run, 5120 frames. A track that never ended would
    // give -1 + 5120 = 5119, far outside the 2205 frames allowed around 22050.
    const long frames = FramesUntilComplete(*graph) + kStep * 5;
    EXPECT_NEAR(frames, 0.5 * kOutputRate, 0.05 * kOutputRate);

    graph->GetState(1, state);
    EXPECT_EQ(state, MediaState::Running) << "the graph runs on until it is stopped";
    EXPECT_LT(LevelOverSteps(*graph, 8), 1e-4);
    long code = 0;
    // FramesUntilComplete took the only event, and the silent steps after the end must not have
    // raised another.
    EXPECT_EQ(graph->GetEvent(code, 0), HR_MEDIA_NO_EVENT);
}

TEST_F(MusicGraphTest, StopKeepsThePlaceAndRewindStartsOver)
{
    auto graph = Render("Data\\Music\\Tone.ogg");
    ASSERT_TRUE(graph);
    graph->Run();
    LevelOverSteps(*graph, 8);  // about 0.19 s
    ASSERT_EQ(graph->Stop(), HR_OK);
    meter->Skip(kStep);  // the mixer fades the cut out
    EXPECT_LT(LevelOverSteps(*graph, 20), 1e-4);
    graph->Run();
    const long rest = FramesUntilComplete(*graph);
    // 22050 - 8 * 1024 = 13858 frames are left. The steps mixed while stopped do not count, so the
    // place was kept.
    EXPECT_NEAR(rest, 0.5 * kOutputRate - 8 * kStep, 0.05 * kOutputRate);

    graph->Stop();
    ASSERT_EQ(graph->SetPosition(0.0), HR_OK);
    graph->Run();
    EXPECT_NEAR(FramesUntilComplete(*graph), 0.5 * kOutputRate, 0.05 * kOutputRate);
    EXPECT_EQ(graph->SetPosition(-1.0), HR_INVALID_ARG);
}

TEST_F(MusicGraphTest, VolumeScalesTheLevel)
{
    auto loud = Render("Data\\Music\\Tone.ogg");
    loud->Run();
    // Both measurements skip the same two steps, so they compare the same stretch of the track
    // without its start.
    meter->Skip(kStep * 2);
    const double full = LevelOverSteps(*loud, 4);
    // Freed before the second graph plays; otherwise both would be in the mix.
    loud.reset();

    auto quiet = Render("Data\\Music\\Tone.ogg");
    ASSERT_EQ(quiet->SetVolume(-600), HR_OK);
    quiet->Run();
    meter->Skip(kStep * 2);
    // The volume is in hundredths of a decibel: -600 is -6 dB, and 10 to the power of -6/20 is
    // 0.501.
    EXPECT_NEAR(LevelOverSteps(*quiet, 4) / full, 0.501, 0.03);
    EXPECT_EQ(quiet->SetVolume(-20000), HR_INVALID_ARG);
}

TEST_F(MusicGraphTest, AStreamThatRanDryStartsAgainAtTheNextPump)
{
    ASSERT_TRUE(WriteOggTone("Data/Music/Long.ogg", 441.0, 3.0));
    auto graph = Render("Data\\Music\\Long.ogg");
    graph->Run();
    // Two seconds are mixed without a pump, and the silence that follows shows that less than that
    // was queued.
    meter->Render(kOutputRate * 2);  // a long hold-up of the game: the queue plays out
    EXPECT_LT(Rms(meter->Render(kStep).left), 1e-4);
    graph->Pump();
    meter->Skip(kStep);
    EXPECT_GT(Rms(meter->Render(kStep).left), 0.1);
    const long rest = FramesUntilComplete(*graph);
    // If the silent time had counted as played, less than one of the three seconds would be left.
    // More than 1.2 shows that the track waited where its queue ended.
    EXPECT_GT(rest, 1.2 * kOutputRate) << "the rest of the track still plays";
}

TEST_F(MusicGraphTest, AWaveFilePlaysToo)
{
    PutSineWave("Data/Music/plain.wav", 441.0, 22050, 0.25);
    auto graph = Render("Data\\Music\\plain.wav");
    ASSERT_TRUE(graph);
    graph->Run();
    // The file has half the output rate. Its 0.25 s must last 11025 output frames; played without
    // conversion it would end after about half of that.
    EXPECT_NEAR(FramesUntilComplete(*graph), 0.25 * kOutputRate, 0.05 * kOutputRate);
}

TEST_F(MusicGraphTest, RefusesWhatItCannotPlay)
{
    TempWorkingFolder::PutFile("Data/Music/noise.ogg", std::string(4000, 'x'));
    TempWorkingFolder::PutFile("Data/Music/empty.ogg", "");
    struct Case {
        const char* path;
        HResult expected;
    };
    // Paths leading out of the working folder get the same answer as a missing file, whether or
    // not something exists there. Files that are found but hold no known format get a different
    // code.
    const Case cases[] = {
        {"Data\\Music\\missing.ogg", HR_MEDIA_NOT_FOUND},
        {"Data\\Music\\..\\..\\etc\\passwd", HR_MEDIA_NOT_FOUND},
        {"/etc/passwd", HR_MEDIA_NOT_FOUND},
        {"Data\\Music\\noise.ogg", HR_MEDIA_UNKNOWN_FILE_TYPE},
        {"Data\\Music\\empty.ogg", HR_MEDIA_UNKNOWN_FILE_TYPE},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MusicGraph> graph;
        EXPECT_EQ(MusicGraph::RenderFile(device.get(), c.path, graph), c.expected) << c.path;
        // After a refusal the caller's pointer stays empty.
        EXPECT_FALSE(graph);
    }
    std::unique_ptr<MusicGraph> graph;
    // The file is playable, so only the missing device can be the reason.
    EXPECT_EQ(MusicGraph::RenderFile(nullptr, "Data\\Music\\Tone.ogg", graph), HR_MEDIA_NO_AUDIO_HARDWARE);
    EXPECT_STREQ(MediaResults().Find(HR_MEDIA_NOT_FOUND).name, "VFW_E_NOT_FOUND");
}
// Any bytes as a music file: the graph is refused, or it plays, pumps and rewinds without a
// fault; a damaged track ends or plays on, but every pump returns.
TEST_F(MusicGraphTest, MusicFilesFromAnyBytesPlayOrAreRefused)
{
    // The runs of 0xFF and zero bytes are built from a count, because a zero byte would end a
    // string literal.
    const SPFuzzInput input{TempWorkingFolder::FileText("Data/Music/Tone.ogg"),
                            {"OggS", "\x01vorbis", "\x03vorbis", "\x05vorbis", "OpusHead", std::string(4, '\xFF'),
                             std::string(4, '\0'), std::string(27, '\0')}};
    // An empty text would mean that the tone was not read, and the inputs would no longer start
    // from a playable file.
    ASSERT_FALSE(input.valid.empty());
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Data/Music/fuzz.ogg", std::string(bytes.begin(), bytes.end()));
        std::unique_ptr<MusicGraph> graph;
        // A refusal is a valid outcome; the return ends this input only, and the next one follows.
        if (Failed(MusicGraph::RenderFile(device.get(), "Data\\Music\\fuzz.ogg", graph))) {
            EXPECT_FALSE(graph);
            return;
        }
        ASSERT_TRUE(graph);
        graph->Run();
        // The result is ignored, since a damaged track may never complete. The limit of 0.3 s
        // holds each input to at most 13 steps.
        FramesUntilComplete(*graph, 0.3);
        graph->SetPosition(0.0);
        graph->Pump();
        graph->Stop();
    });
    // Guards against a run in which the function above was hardly called and so proved nothing.
    EXPECT_GT(runs, 5);
}

}  // namespace
