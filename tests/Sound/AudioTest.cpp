// The sound system: running silently without a device, the table of Sounds.dat, the primary
// format from the settings, placing sounds and the listener, and what the game hears through
// the loopback device: volume, slow motion, left and right, looping.
#include <gtest/gtest.h>

#include <memory>

#include "Core/Config.h"
#include "Core/Log.h"
#include "Platform/Audio/None/NoSoundOutput.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Platform/ScopedBackend.h"
#include "Sound/Audio.h"
#include "Support/Fuzz.h"
#include "Support/LoopbackMeter.h"
#include "Sound/Music.h"
#include "Support/WaveBytes.h"
#include "Support/TempWorkingFolder.h"

namespace {
constexpr int kToneRate = 22050;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SoundOutput::Install(&loopback);
        // The sink captures this fixture, so TearDown has to replace it before the fixture goes.
        CPLog::SetSink([this](int, const std::string& message) { log += message; });
        CPConfig::channels = 2;
        CPConfig::frequency = 44100;
        CPConfig::bitrate = 16;
        CPConfig::soundVolume = 1.0f;
        CPConfig::musicVolume = 1.0f;
        // One pitch in three lengths, 0.5, 0.1 and 0.2 seconds, so the data size tells which file
        // a sound was loaded from.
        PutSineWave("Data/Sounds/tone.wav", 441.0, kToneRate, 0.5);
        PutSineWave("Data/Sounds/blip.wav", 441.0, kToneRate, 0.1);
        PutSineWave("Data/Sounds/longer.wav", 441.0, kToneRate, 0.2);
    }
    void TearDown() override
    {
        // The audio goes first, then the managed objects it left behind, and only then the output
        // they were made for.
        audio.reset();
        CPManagedObject::CollectGarbage();
        Platform::SoundOutput::Install(nullptr);
        CPLog::SetSink({});
        CPConfig::RestoreInitialValues();
        CNSound::SetGlobalVolume(0.5f);
        CNSound::SetFrequencyFactor(1.0f);
    }

    // The result of Init is dropped on purpose of use: the same helper serves tests in which the
    // set-up fails, and those look at the log and the audio instead.
    void Start(const std::string& soundsDat)
    {
        TempWorkingFolder::PutFile("Data/Sounds/Sounds.dat", soundsDat);
        audio = std::make_unique<CNAudio>();
        audio->Init(nullptr);
    }

    // The start-up of the application: listener at the origin, z up, facing -y.
    void PlaceListenerLikeTheGame()
    {
        audio->SetListenerPosition(SPVector3(0, 0, 0), SPVector3(0, 0, 0));
        audio->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, -1, 0));
    }

    // Plays the sound looping from its start and returns what follows the first 2048 frames.
    // Skipped and default frames together are 10240, about 0.23 seconds at 44100, and the loop
    // keeps a shorter sound from running out. The sound is stopped again, so the next Hear
    // measures one sound alone.
    RenderedSound Hear(const CPPtr<CNSound>& sound, std::uint32_t frames = 8192)
    {
        LoopbackMeter meter(*audio->Device());
        sound->Stop();
        sound->Rewind();
        EXPECT_EQ(sound->Play(0, 1), HR_OK);
        meter.Skip(2048);
        RenderedSound heard = meter.Render(frames);
        sound->Stop();
        return heard;
    }

    TempWorkingFolder folder;
    Platform::LoopbackSoundOutput loopback;
    std::unique_ptr<CNAudio> audio;
    std::string log;
};

TEST_F(AudioTest, WithoutADeviceTheGameRunsSilently)
{
    Platform::NoSoundOutput none;
    // Takes the place of the loopback output from SetUp. Declared after the output it refers to,
    // so it is destroyed before it.
    Platform::ScopedBackend<Platform::SoundOutput> useNone(&none);
    TempWorkingFolder::PutFile("Data/Sounds/Sounds.dat", "shot;tone.wav;3d\n");
    audio = std::make_unique<CNAudio>();
    // The constructor alone sets Instance; Init has not run yet.
    EXPECT_EQ(CNAudio::Instance, audio.get());
    EXPECT_EQ(audio->Init(nullptr), Platform::HR_AUDIO_NO_DRIVER);
    EXPECT_NE(log.find("DXError if NAudio on line"), std::string::npos);
    EXPECT_NE(log.find("DSERR_NODRIVER\nNo sound driver is available for use.\n"), std::string::npos);
    EXPECT_EQ(audio->Device(), nullptr);
    EXPECT_EQ(audio->Cache(), nullptr);
    EXPECT_FALSE(audio->HasListener());

    const CPPtr<CNSound> shot = audio->GetSound("shot");
    EXPECT_FALSE(shot);
    EXPECT_FALSE(audio->LoadSound("tone.wav", true, false));
    // The sound is null here, and placing it has to be harmless.
    audio->SetSoundPosition(shot, SPVector3(1, 2, 3), SPVector3());
    audio->SetSoundDistances(shot, 1, 2);
    EXPECT_TRUE(Failed(audio->SetListenerPosition(SPVector3(), SPVector3())));
    EXPECT_TRUE(Failed(audio->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, -1, 0))));

    CPPtr<CPMusic> music = MakeManaged<CPMusic>();
    // Volumes are clamped to the range 0 to 1 and stored even without a device: 3 becomes 1 and -2
    // becomes 0.
    audio->SetSoundVolume(3.0f);
    audio->SetMusicVolume(-2.0f);
    EXPECT_EQ(CPConfig::soundVolume, 1.0f);
    EXPECT_EQ(CNSound::Volume(), 1.0f);
    EXPECT_EQ(CPConfig::musicVolume, 0.0f);
    EXPECT_EQ(music->Volume(), 0.0f);
    music->Play("theme.ogg", true);
    EXPECT_FALSE(music->IsReady());
    music->Update();
}

TEST_F(AudioTest, SoundsDatNamesTheSounds)
{
    Start("// sounds of the game\n"
          "shot;blip.wav;3D\n"
          "click;\"tone.wav\"\n"
          "engine;tone.wav;2d\n"
          "shot;longer.wav;3d\n"
          "lost;nothere.wav;3d\n");
    const CPPtr<CNSound> shot = audio->GetSound("shot");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->Is3D());
    // 0.2 seconds at 22050 samples of 2 bytes are 8820 bytes; blip.wav, named by the earlier line,
    // would give 4410.
    EXPECT_EQ(shot->DataSize(), 2u * kToneRate / 5) << "the later line wins";
    EXPECT_EQ(shot->Parameters3D().minDistance, 40.0f);
    EXPECT_EQ(shot->Parameters3D().maxDistance, 50.0f);
    EXPECT_FALSE(audio->GetSound("click")->Is3D()) << "two fields give a 2D sound";
    EXPECT_FALSE(audio->GetSound("engine")->Is3D());
    EXPECT_NE(audio->GetSound("click"), audio->GetSound("engine")) << "each line is its own copy";
    const CPPtr<CNSound> lost = audio->GetSound("lost");
    ASSERT_TRUE(lost) << "an unreadable file still registers a sound";
    EXPECT_FALSE(lost->HasBuffer());

    EXPECT_FALSE(audio->GetSound("Shot")) << "names compare exactly";
    EXPECT_FALSE(audio->GetSound("nope"));
    EXPECT_FALSE(audio->GetSound("nope"));
    EXPECT_EQ(audio->Sounds().count("nope"), 1u);
    // Four names come from the file (shot, click, engine, lost). The failed lookups of Shot and
    // nope add an empty entry each, and asking for nope twice adds it once.
    EXPECT_EQ(audio->Sounds().size(), 6u);
    audio->ClearSounds();
    EXPECT_TRUE(audio->Sounds().empty());
}

// Whatever Sounds.dat holds, the table registers what it names (files outside the sounds
// folder stay unread) and every sound it registered plays, stops and plays again.
TEST_F(AudioTest, SoundsDatFromAnyBytesGivesSoundsThatPlay)
{
    // Drops the messages of the many runs instead of gathering them in log.
    CPLog::SetSink([](int, const std::string&) {});
    const SPFuzzInput input{"// sounds of the game\nshot;blip.wav;3D\nclick;\"tone.wav\"\nengine;longer.wav;2d\n",
                            {";", "\"", "3d", "2d", "tone.wav", "../", "..\\", "/etc/passwd", "//", "/*", "*/",
                             "\r\n"},
                            "\n;\"/3d"};
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        // Start constructs the new CNAudio before its assignment destroys the old one; without
        // this reset two would exist at the same time.
        audio.reset();
        Start(std::string(bytes.begin(), bytes.end()));
        for (const auto& [name, sound] : audio->Sounds()) {
            audio->PlayByName(name, false);
            audio->PlayByName(name, false);
            audio->PlayAtPosition(name, SPVector3(1, 2, 3));
        }
    }, 100);  // fewer than most: each run starts a device of its own
    EXPECT_GT(runs, 5) << "each run starts a device of its own";
}

TEST_F(AudioTest, AMissingSoundsDatRegistersNothing)
{
    // Start is not used because it would write the file. A missing table is no error: Init
    // succeeds, the listener exists and nothing is logged as a DXError.
    audio = std::make_unique<CNAudio>();
    EXPECT_EQ(audio->Init(nullptr), HR_OK);
    EXPECT_TRUE(audio->Sounds().empty());
    EXPECT_TRUE(audio->HasListener());
    EXPECT_EQ(log.find("DXError"), std::string::npos);
}

TEST_F(AudioTest, ThePrimaryFormatComesFromTheSettings)
{
    struct Case {
        int channels, frequency, bitrate;
        std::uint16_t blockAlign;
        std::uint32_t bytesPerSecond;
    };
    // The block is channels times bytes per sample, and the byte rate is that times the frequency:
    // 2 channels of 16 bits give 4, and 4 x 44100 is 176400.
    const Case cases[] = {{2, 22050, 8, 2, 44100}, {1, 22050, 16, 2, 44100}, {2, 44100, 16, 4, 176400}};
    for (const Case& c : cases) {
        CPConfig::channels = c.channels;
        CPConfig::frequency = c.frequency;
        CPConfig::bitrate = c.bitrate;
        audio = std::make_unique<CNAudio>();
        ASSERT_EQ(audio->Init(nullptr), HR_OK);
        std::unique_ptr<Platform::PrimarySoundBuffer> primary;
        // The test asks the device for a primary buffer of its own; the format read from it has to
        // be the one Init set.
        audio->Device()->CreatePrimaryBuffer(Platform::kSoundPrimaryBuffer, primary);
        Platform::WaveFormat format;
        primary->GetFormat(format);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.samplesPerSec, std::uint32_t(c.frequency));
        EXPECT_EQ(format.blockAlign, c.blockAlign);
        EXPECT_EQ(format.avgBytesPerSec, c.bytesPerSecond);
    }
}

TEST_F(AudioTest, AFormatTheDeviceRefusesStopsTheSetUp)
{
    // The device refuses six channels. Init then leaves no listener and reads no table, but the
    // cache is there, so single files still load.
    CPConfig::channels = 6;
    Start("shot;blip.wav;3d\n");
    EXPECT_NE(log.find("DXError if NAudio"), std::string::npos);
    EXPECT_FALSE(audio->HasListener());
    EXPECT_TRUE(audio->Sounds().empty());
    EXPECT_TRUE(Failed(audio->SetListenerPosition(SPVector3(), SPVector3())));
    ASSERT_NE(audio->Cache(), nullptr) << "sounds can still be made";
    EXPECT_TRUE(audio->LoadSound("blip.wav", false, false)->HasBuffer());
}

TEST_F(AudioTest, InitAppliesTheSavedVolumes)
{
    CPConfig::soundVolume = 0.25f;
    CPConfig::musicVolume = 0.75f;
    // Made before Init, which has to hand the saved volume to a music task that already exists.
    CPPtr<CPMusic> music = MakeManaged<CPMusic>();
    Start("click;tone.wav\n");
    EXPECT_EQ(CNSound::Volume(), 0.25f);
    EXPECT_EQ(music->Volume(), 0.75f);
    long millibels = 0;
    audio->GetSound("click")->Buffer()->GetVolume(millibels);
    // The expected values fit -7000 x (1 - volume)^4 cut to a whole number: 0.75^4 is 0.3164,
    // which gives -2214, and a volume of 0.5 gives -437.
    EXPECT_EQ(millibels, -2214);
}

TEST_F(AudioTest, PlacingAffectsOnly3DSoundsAndTheListener)
{
    Start("flat;tone.wav\nspot;tone.wav;3d\n");
    const CPPtr<CNSound> flat = audio->GetSound("flat");
    const CPPtr<CNSound> spot = audio->GetSound("spot");
    // A 2D sound has no 3D interface, so the call has to leave its stored parameters at their
    // defaults.
    audio->SetSoundPosition(flat, SPVector3(1, 2, 3), SPVector3(4, 5, 6));
    EXPECT_EQ(flat->Parameters3D().position, SPVector3());
    EXPECT_EQ(flat->Buffer()->Query3D(), nullptr);
    audio->SetSoundPosition(spot, SPVector3(1, 2, 3), SPVector3(4, 5, 6));
    Platform::Sound3DParams params;
    spot->Buffer()->Query3D()->GetAllParameters(params);
    EXPECT_EQ(params.position, SPVector3(1, 2, 3));
    EXPECT_EQ(params.velocity, SPVector3(4, 5, 6));
    EXPECT_EQ(params.minDistance, 40.0f) << "the other parameters stay";

    EXPECT_EQ(audio->SetListenerPosition(SPVector3(7, 8, 9), SPVector3(0, 1, 0)), HR_OK);
    EXPECT_EQ(audio->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, -1, 0)), HR_OK);
    EXPECT_EQ(audio->ListenerParameters().position, SPVector3(7, 8, 9));
    EXPECT_EQ(audio->ListenerParameters().orientTop, SPVector3(0, 0, 1));
    EXPECT_EQ(audio->ListenerParameters().orientFront, SPVector3(0, -1, 0));
    // Front and top point the same way here, which leaves the listener's sides undefined, so the
    // orientation is refused.
    EXPECT_TRUE(Failed(audio->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, 0, 3))));
    EXPECT_EQ(audio->ListenerParameters().orientFront, SPVector3(0, -1, 0)) << "a refused orientation is not kept";
}

TEST_F(AudioTest, TheSoundVolumeGivesItsGain)
{
    Start("tone;tone.wav\n");
    const CPPtr<CNSound> tone = audio->GetSound("tone");
    // Later levels are divided by this one, so the amplitude of the wave and the gain of the mixer
    // cancel out.
    const double full = Rms(Hear(tone).left);
    ASSERT_GT(full, 0.05);
    audio->SetSoundVolume(0.5f);  // -437 hundredths of a decibel
    // Hundredths of a decibel turn into an amplitude as 10^(value / 2000): -437 gives about 0.605.
    EXPECT_NEAR(Rms(Hear(tone).left) / full, std::pow(10.0, -437.0 / 2000.0), 0.02);
    audio->SetSoundVolume(0.0f);
    // Volume 0 is -70 decibels, a factor of about 0.0003, and not an exact zero.
    EXPECT_NEAR(Rms(Hear(tone).left) / full, std::pow(10.0, -7000.0 / 2000.0), 0.001);
}

TEST_F(AudioTest, SlowMotionLowersThePitchOfTheNextPlay)
{
    Start("tone;tone.wav\n");
    const CPPtr<CNSound> tone = audio->GetSound("tone");
    EXPECT_NEAR(ToneHertz(Hear(tone).left, 44100), 441.0, 5.0);
    // The factor takes effect when Hear plays the sound again: 441 x 0.5 is 220.5 hertz.
    CNSound::SetFrequencyFactor(0.5f);
    EXPECT_NEAR(ToneHertz(Hear(tone).left, 44100), 220.5, 3.0);
}

TEST_F(AudioTest, ASoundOnTheRightOfTheCarIsHeardOnTheRight)
{
    Start("spot;tone.wav;3d\n");
    PlaceListenerLikeTheGame();
    const CPPtr<CNSound> spot = audio->GetSound("spot");
    // In a left-handed system the right side is top x front: (0, 0, 1) x (0, -1, 0) is (1, 0, 0),
    // so +x lies on the right of a listener facing -y.
    audio->SetSoundPosition(spot, SPVector3(10, 0, 0), SPVector3());
    const RenderedSound right = Hear(spot);
    EXPECT_GT(Rms(right.right), 2.0 * Rms(right.left));
    audio->SetSoundPosition(spot, SPVector3(-10, 0, 0), SPVector3());
    const RenderedSound left = Hear(spot);
    EXPECT_GT(Rms(left.left), 2.0 * Rms(left.right));
}

TEST_F(AudioTest, ALoopingSoundLoopsAndASinglePlayEnds)
{
    Start("blip;blip.wav\nloop;blip.wav\n");
    LoopbackMeter meter(*audio->Device());
    const CPPtr<CNSound> once = audio->GetSound("blip");
    const CPPtr<CNSound> loop = audio->GetSound("loop");
    // The second argument selects looping: 0 plays once, 1 repeats.
    ASSERT_EQ(once->Play(0, 0), HR_OK);
    meter.Skip(44100 / 2);
    EXPECT_FALSE(once->IsPlaying());
    // Measured before the loop starts, because both sounds would end up in the same mix.
    EXPECT_LT(Rms(meter.Render(4096).left), 1e-4);

    ASSERT_EQ(loop->Play(0, 1), HR_OK);
    meter.Skip(44100 / 2);  // five times its length
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_GT(Rms(meter.Render(4096).left), 0.05);
}
}  // namespace
