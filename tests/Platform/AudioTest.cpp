// The OpenAL audio layer, heard through the loopback device: volume, rate, 3D placement in the
// left-handed world, distance rolloff, looping, stop and rewind, the formats it refuses, and the
// sound buffers falling silent while the cooperative window is out of the foreground.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Audio.h"
#include "Platform/Audio/None/NoSoundOutput.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Platform/ScopedBackend.h"
#include "Platform/Window.h"
#include "Support/LoopbackMeter.h"
#include "Support/WaveBytes.h"

using namespace Platform;

namespace {
// Twice the rate of the tones, so even a buffer at its plain frequency is resampled on its way to
// the output.
constexpr int kOutputRate = 44100;
constexpr int kToneRate = 22050;
// Volume and frequency have to be asked for when a buffer is created; without these flags the
// setters refuse even valid values.
constexpr std::uint32_t kFlags2D = kSoundCtrlVolume | kSoundCtrlFrequency;
constexpr std::uint32_t kFlags3D = kFlags2D | kSoundCtrl3D;

// Each test gets a device whose mix is pulled by the meter instead of being played, so the results
// depend on rendered frames and not on real time.
class AudioLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The output has to be installed before the device is created, because CreateSoundDevice
        // works with the one installed.
        SoundOutput::Install(&loopback);
        ASSERT_EQ(CreateSoundDevice(device), HR_OK);
        std::unique_ptr<PrimarySoundBuffer> primary;
        // The 3D flag is what allows the listener to be queried below. The primary buffer itself
        // is released at the end of SetUp, while the listener stays in use for the whole test.
        ASSERT_EQ(device->CreatePrimaryBuffer(kSoundPrimaryBuffer | kSoundCtrl3D, primary), HR_OK);
        ASSERT_EQ(primary->SetFormat(MakePcmFormat(2, kOutputRate, 16)), HR_OK);
        ASSERT_EQ(primary->QueryListener(listener), HR_OK);
        meter = std::make_unique<LoopbackMeter>(*device);
    }
    // Takes back the pointer to the loopback member before the fixture destroys it.
    void TearDown() override { SoundOutput::Install(nullptr); }

    // A buffer holding a mono 16-bit tone.
    std::unique_ptr<SoundBuffer> Tone(std::uint32_t flags, double hertz, double seconds)
    {
        const WaveFormat format = MakePcmFormat(1, kToneRate, 16);
        // Two bytes a sample: half a second is 11025 samples, or 22050 bytes.
        const std::vector<std::uint8_t> samples = SineBytes16(hertz, kToneRate, static_cast<int>(seconds * kToneRate));
        SoundBufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = static_cast<std::uint32_t>(samples.size());
        // The descriptor only points at the local format, which therefore has to live until the
        // buffer is created.
        desc.format = &format;
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), HR_OK);
        // An ASSERT cannot be used in a function that returns a value, so a failed creation is
        // recorded by the EXPECT and the empty pointer is handed on before Lock would use it.
        if (!buffer)
            return buffer;
        void* area = nullptr;
        std::uint32_t bytes = 0;
        EXPECT_EQ(buffer->Lock(area, bytes), HR_OK);
        // Copies as many bytes as Lock reports, which relies on its giving the whole buffer and no
        // more than samples holds.
        std::memcpy(area, samples.data(), bytes);
        EXPECT_EQ(buffer->Unlock(), HR_OK);
        return buffer;
    }

    // The level of a looping tone after the mixer settled.
    RenderedSound Listen(SoundBuffer& buffer, std::uint32_t frames = 8192)
    {
        buffer.Play(0, kSoundPlayLooping);
        // Drops the first 2048 frames, about 46 ms at 44100 Hz, so that the start of the sound
        // does not colour the measurement.
        meter->Skip(2048);
        RenderedSound sound = meter->Render(frames);
        // Stopped again so that the next buffer a test measures is heard alone.
        buffer.Stop();
        return sound;
    }

    // Members are destroyed in reverse order, so the meter goes before the device it reads and the
    // output goes last. Keep this order when adding members.
    LoopbackSoundOutput loopback;
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<SoundListener> listener;
    std::unique_ptr<LoopbackMeter> meter;
};

TEST_F(AudioLoopback, VolumeInHundredthsOfADecibelGivesItsGain)
{
    struct Case {
        long millibels;
        double gain;
    };
    // The gain is 10 to the power of volume / 2000: -600 gives 10^-0.3 = 0.501, and -2000 gives
    // 0.1.
    const Case cases[] = {{-600, 0.501}, {-2000, 0.1}, {-4000, 0.01}};
    auto reference = Tone(kFlags2D, 441.0, 0.5);
    const double full = Rms(Listen(*reference).left);
    // The full level is the divisor of the ratios below, so a silent reference must end the test
    // here.
    ASSERT_GT(full, 0.05);
    for (const Case& c : cases) {
        auto buffer = Tone(kFlags2D, 441.0, 0.5);
        ASSERT_EQ(buffer->SetVolume(c.millibels), HR_OK);
        // Starts at a value that SetVolume refuses, so a GetVolume that writes nothing is noticed.
        long read = 1;
        buffer->GetVolume(read);
        EXPECT_EQ(read, c.millibels);
        EXPECT_NEAR(Rms(Listen(*buffer).left) / full, c.gain, c.gain * 0.05) << c.millibels;
    }
}

TEST_F(AudioLoopback, FrequencyScalesThePitchByRateOverFileRate)
{
    struct Case {
        std::uint32_t frequency;
        double hertz;
    };
    // The pitch is 441 * frequency / 22050: 11025 gives 220.5 Hz and 44100 gives 882 Hz. Zero
    // returns to the file's own rate, and is read back as 22050 and not as 0.
    const Case cases[] = {{kToneRate, 441.0}, {kToneRate / 2, 220.5}, {kToneRate * 2, 882.0}, {0, 441.0}};
    for (const Case& c : cases) {
        auto buffer = Tone(kFlags2D, 441.0, 0.5);
        ASSERT_EQ(buffer->SetFrequency(c.frequency), HR_OK);
        std::uint32_t read = 0;
        buffer->GetFrequency(read);
        EXPECT_EQ(read, c.frequency == 0 ? std::uint32_t(kToneRate) : c.frequency);
        EXPECT_NEAR(ToneHertz(Listen(*buffer).left, kOutputRate), c.hertz, c.hertz * 0.02) << c.frequency;
    }
}

TEST_F(AudioLoopback, ASourceOnTheListenersRightIsLouderOnTheRight)
{
    // In a left-handed world the listener's right is top x front.
    struct Case {
        SPVector3 top;
        SPVector3 front;
        SPVector3 right;
    };
    // The first row worked out: (0,0,1) x (0,-1,0) = (1,0,0), so a source at +x has to be louder
    // on the right.
    const Case cases[] = {
        {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},   // the game's z-up world
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   // facing +x, y up
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},    // the default orientation
    };
    for (const Case& c : cases) {
        ListenerParams params;
        // Read first, so that only the orientation changes and the other listener parameters are
        // sent back as they were.
        listener->GetAllParameters(params);
        params.orientTop = c.top;
        params.orientFront = c.front;
        ASSERT_EQ(listener->SetAllParameters(params), HR_OK);
        for (int side : {1, -1}) {
            auto buffer = Tone(kFlags3D, 441.0, 0.5);
            Sound3DParams placed;
            buffer->Query3D()->GetAllParameters(placed);
            // Five units to the listener's right for side 1, and the same distance to the left for
            // -1.
            placed.position = c.right * (5.0f * side);
            ASSERT_EQ(buffer->Query3D()->SetAllParameters(placed), HR_OK);
            const RenderedSound sound = Listen(*buffer);
            const double right = Rms(sound.right);
            const double left = Rms(sound.left);
            if (side > 0)
                EXPECT_GT(right, 2.0 * left) << "right of front (" << c.front.x << "," << c.front.y << "," << c.front.z << ")";
            else
                EXPECT_GT(left, 2.0 * right) << "left of front (" << c.front.x << "," << c.front.y << "," << c.front.z << ")";
        }
    }
}

TEST_F(AudioLoopback, DistanceAttenuatesInverselyBetweenMinimumAndMaximum)
{
    struct Case {
        float distance;
        double gain;  // relative to the minimum distance
    };
    // The gain is 10 divided by the distance held between 10 and 40: 20 gives 0.5, 40 gives 0.25.
    // At 80 it stays at 0.25, and at 5 it does not rise above 1.
    const Case cases[] = {{5.0f, 1.0}, {20.0f, 0.5}, {40.0f, 0.25}, {80.0f, 0.25}};
    auto measure = [&](float distance) {
        auto buffer = Tone(kFlags3D, 441.0, 0.5);
        Sound3DParams params;
        buffer->Query3D()->GetAllParameters(params);
        params.minDistance = 10.0f;
        params.maxDistance = 40.0f;
        // With the source straight ahead neither ear is favoured, so measuring the left channel
        // alone is enough.
        params.position = SPVector3(0, 0, distance);  // straight ahead
        EXPECT_EQ(buffer->Query3D()->SetAllParameters(params), HR_OK);
        return Rms(Listen(*buffer).left);
    };
    const double atMinimum = measure(10.0f);
    ASSERT_GT(atMinimum, 0.02);
    for (const Case& c : cases)
        EXPECT_NEAR(measure(c.distance) / atMinimum, c.gain, c.gain * 0.05) << c.distance;
}

TEST_F(AudioLoopback, ALoopingBufferKeepsPlayingAndASinglePlayEnds)
{
    auto once = Tone(kFlags2D, 441.0, 0.1);
    auto looped = Tone(kFlags2D, 441.0, 0.1);
    once->Play(0, 0);
    looped->Play(0, kSoundPlayLooping);
    meter->Render(kOutputRate / 2);  // five times the sound's length
    std::uint32_t status = 0;
    once->GetStatus(status);
    EXPECT_EQ(status, 0u);
    looped->GetStatus(status);
    EXPECT_EQ(status, kSoundStatusPlaying | kSoundStatusLooping);
    // The single play has ended by now, so this level comes from the looped buffer alone.
    EXPECT_GT(Rms(meter->Render(4096).left), 0.05);
    looped->Stop();
    // Gives the mixer 1024 frames to let the stopped sound die away before silence is measured.
    meter->Skip(1024);
    EXPECT_LT(Rms(meter->Render(4096).left), 1e-4);
}

TEST_F(AudioLoopback, StopKeepsThePositionAndRewindGoesBackToTheStart)
{
    auto buffer = Tone(kFlags2D, 441.0, 1.0);
    buffer->Play(0, 0);
    // A quarter of a second into a one-second sound, so the position is well away from both ends.
    meter->Render(kOutputRate / 4);
    buffer->Stop();
    std::uint32_t stopped = 0;
    buffer->GetCurrentPosition(stopped);
    EXPECT_GT(stopped, 0u);
    // Time passes in the mixer while the buffer is stopped, and the position must not move with
    // it.
    meter->Render(kOutputRate / 4);
    std::uint32_t later = 0;
    buffer->GetCurrentPosition(later);
    EXPECT_EQ(later, stopped);
    std::uint32_t status = 1;
    buffer->GetStatus(status);
    EXPECT_EQ(status, 0u);

    ASSERT_EQ(buffer->SetCurrentPosition(0), HR_OK);
    buffer->GetCurrentPosition(later);
    EXPECT_EQ(later, 0u);
    buffer->Play(0, 0);
    // About 23 ms of playing after the rewind, against 250 ms before the stop. A position below
    // the old one shows that playback began again from the start.
    meter->Render(1024);
    buffer->GetCurrentPosition(later);
    EXPECT_LT(later, stopped);
}

TEST_F(AudioLoopback, RefusesWhatDirectSoundRefuses)
{
    const WaveFormat mono = MakePcmFormat(1, kToneRate, 16);
    const WaveFormat stereo = MakePcmFormat(2, kToneRate, 16);
    const WaveFormat twelveBits = MakePcmFormat(1, kToneRate, 12);
    const WaveFormat tooSlow = MakePcmFormat(1, 50, 16);
    WaveFormat badAlign = mono;
    // Mono 16-bit needs 2 bytes a block, so 3 contradicts the other fields.
    badAlign.blockAlign = 3;
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint32_t bytes;
        const WaveFormat* format;
        HResult expected;
    };
    // Each row spoils one thing in an otherwise acceptable request, so the result code can be
    // traced to that one cause. A thousand bytes is a whole number of blocks for both the mono and
    // the stereo 16-bit format.
    const Case cases[] = {
        {"no format", kFlags2D, 1000, nullptr, HR_INVALID_ARG},
        {"stereo 3D", kFlags3D, 1000, &stereo, HR_INVALID_ARG},
        {"12 bits", kFlags2D, 1000, &twelveBits, HR_AUDIO_BAD_FORMAT},
        {"50 Hz", kFlags2D, 1000, &tooSlow, HR_AUDIO_BAD_FORMAT},
        {"block alignment", kFlags2D, 1000, &badAlign, HR_INVALID_ARG},
        {"empty", kFlags2D, 0, &mono, HR_INVALID_ARG},
        {"primary flag", kFlags2D | kSoundPrimaryBuffer, 1000, &mono, HR_INVALID_ARG},
    };
    for (const Case& c : cases) {
        SoundBufferDesc desc;
        desc.flags = c.flags;
        desc.bufferBytes = c.bytes;
        desc.format = c.format;
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), c.expected) << c.what;
        // A refusal must also leave the caller's pointer empty.
        EXPECT_FALSE(buffer) << c.what;
    }

    auto buffer = Tone(kFlags2D, 441.0, 0.1);
    // The four values lie just outside the accepted ranges, -10000 to 0 for volume and 100 to
    // 200000 for frequency.
    EXPECT_EQ(buffer->SetVolume(1), HR_INVALID_ARG);
    EXPECT_EQ(buffer->SetVolume(-10001), HR_INVALID_ARG);
    EXPECT_EQ(buffer->SetFrequency(99), HR_INVALID_ARG);
    EXPECT_EQ(buffer->SetFrequency(200001), HR_INVALID_ARG);
    // The buffer was created without the 3D flag, so there is no 3D interface to hand out.
    EXPECT_EQ(buffer->Query3D(), nullptr);

    // A valid buffer with no control flags at all. The values tried on it below are in range, so
    // the refusals can only come from the missing controls.
    auto noControls = [&] {
        SoundBufferDesc desc;
        desc.bufferBytes = 1000;
        desc.format = &mono;
        std::unique_ptr<SoundBuffer> plain;
        device->CreateSoundBuffer(desc, plain);
        return plain;
    }();
    ASSERT_TRUE(noControls);
    EXPECT_EQ(noControls->SetVolume(0), HR_AUDIO_CONTROL_UNAVAILABLE);
    EXPECT_EQ(noControls->SetFrequency(kToneRate), HR_AUDIO_CONTROL_UNAVAILABLE);
}

TEST_F(AudioLoopback, RefusedParametersKeepTheOldOnes)
{
    ListenerParams before;
    listener->GetAllParameters(before);
    // Top and front along the same line have a zero cross product, so they define no right-hand
    // side for the listener.
    ListenerParams parallel = before;
    parallel.orientTop = SPVector3(0, 0, 2);
    parallel.orientFront = SPVector3(0, 0, 1);
    EXPECT_EQ(listener->SetAllParameters(parallel), HR_INVALID_ARG);
    ListenerParams notFinite = before;
    notFinite.position.x = std::nanf("");
    EXPECT_EQ(listener->SetAllParameters(notFinite), HR_INVALID_ARG);
    ListenerParams after;
    listener->GetAllParameters(after);
    EXPECT_EQ(after.orientTop, before.orientTop);
    // A NaN never equals itself, so this comparison would fail if the refused position had got
    // through.
    EXPECT_EQ(after.position, before.position);

    auto buffer = Tone(kFlags3D, 441.0, 0.1);
    Sound3DParams params;
    buffer->Query3D()->GetAllParameters(params);
    Sound3DParams inverted = params;
    // A minimum distance beyond the maximum leaves no range for the rolloff, so the whole set is
    // refused and the earlier minimum must still be there.
    inverted.minDistance = 50.0f;
    inverted.maxDistance = 40.0f;
    EXPECT_EQ(buffer->Query3D()->SetAllParameters(inverted), HR_INVALID_ARG);
    Sound3DParams kept;
    buffer->Query3D()->GetAllParameters(kept);
    EXPECT_EQ(kept.minDistance, params.minDistance);
}

TEST_F(AudioLoopback, PrimaryFormatSetsTheMixingFormat)
{
    std::unique_ptr<PrimarySoundBuffer> primary;
    // Made without the 3D flag this time, which is why QueryListener is refused further down.
    ASSERT_EQ(device->CreatePrimaryBuffer(kSoundPrimaryBuffer, primary), HR_OK);
    ASSERT_EQ(primary->SetFormat(MakePcmFormat(1, 22050, 16)), HR_OK);
    WaveFormat format;
    primary->GetFormat(format);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.blockAlign, 2);
    // The meter follows the device's new mixing rate, which is no longer the one set up by the
    // fixture.
    EXPECT_EQ(meter->Rate(), 22050);
    EXPECT_EQ(primary->SetFormat(MakePcmFormat(6, 22050, 16)), HR_AUDIO_BAD_FORMAT);
    std::unique_ptr<SoundListener> none;
    EXPECT_EQ(primary->QueryListener(none), HR_AUDIO_CONTROL_UNAVAILABLE);

    // Buffers made before the change go on playing through it.
    auto buffer = Tone(kFlags2D, 441.0, 0.5);
    ASSERT_EQ(primary->SetFormat(MakePcmFormat(2, 44100, 8)), HR_OK);
    EXPECT_GT(Rms(Listen(*buffer).left), 0.05);
}

// Sound buffers follow the focus of the device's window: they play on unheard behind other
// windows and minimised, and are heard again on activation; a stream (music) is heard throughout.
class AudioFocus : public AudioLoopback {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it creates the device to which the window is then
        // attached.
        AudioLoopback::SetUp();
        window = Window::CreateHeadless(nullptr);
        ASSERT_EQ(device->SetCooperativeLevel(window, kSoundLevelExclusive), HR_OK);
    }
    void TearDown() override
    {
        // The windows go before the base class takes the sound output away, in the reverse order
        // of SetUp.
        Window::DestroyAll();
        AudioLoopback::TearDown();
    }
    // Dispatches straight to the window, so the device has to react to the message itself and no
    // message loop is needed.
    void Send(std::uint32_t id, std::uintptr_t wParam) { DispatchMessage({window, id, wParam, 0}); }

    // A stream holding seconds of a tone at the tone rate, playing.
    std::unique_ptr<SoundStream> PlayingStream(double hertz)
    {
        // One block is a second of sound, and four are queued. Each call of Heard uses 12288
        // frames, about 0.28 s, so the stream does not run dry during a test.
        constexpr std::uint32_t kBlockFrames = kToneRate;
        std::unique_ptr<SoundStream> stream;
        EXPECT_EQ(device->CreateStream(1, kToneRate, 4, kBlockFrames, stream), HR_OK);
        if (!stream)
            return stream;
        const std::vector<std::uint8_t> bytes = SineBytes16(hertz, kToneRate, kBlockFrames);
        // The tone comes as bytes while Queue takes 16-bit samples; copying them over avoids
        // reading the byte buffer through a pointer of another type.
        std::vector<std::int16_t> samples(kBlockFrames);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        for (int block = 0; block < 4; ++block)
            EXPECT_EQ(stream->Queue(samples.data(), kBlockFrames), HR_OK);
        EXPECT_EQ(stream->Play(), HR_OK);
        return stream;
    }

    // The level of what plays after the mixer's fade to a new gain settled.
    double Heard()
    {
        // A longer skip than in Listen, 8192 frames or about 186 ms, because a gain that changes
        // while a sound plays is faded.
        meter->Skip(8192);
        return Rms(meter->Render(4096).left);
    }

    // Not owned here: DestroyAll in TearDown ends its life.
    Window* window = nullptr;
};

TEST_F(AudioFocus, BuffersFallSilentOutOfTheForegroundAndAreHeardAgainOnActivation)
{
    struct Case {
        const char* what;
        std::uint32_t leave, leaveParam;
        std::uint32_t back, backParam;
    };
    // Each case pairs a message that silences the buffers with one that brings them back. Every
    // round has to end audible, since the next one starts from that state.
    const Case cases[] = {
        {"another window activated", MsgActivate, ActivateInactive, MsgActivate, ActivateActive},
        {"minimised and restored", MsgSize, SizeMinimized, MsgSize, SizeRestored},
        {"hidden and clicked", MsgSize, SizeMaxHide, MsgActivate, ActivateClickActive},
    };
    auto flat = Tone(kFlags2D, 441.0, 0.5);
    // A flat and a placed buffer play together, so silence below means that both kinds were muted.
    auto placed = Tone(kFlags3D, 441.0, 0.5);
    flat->Play(0, kSoundPlayLooping);
    placed->Play(0, kSoundPlayLooping);
    ASSERT_GT(Heard(), 0.05);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(c.leave, c.leaveParam);
        EXPECT_LT(Heard(), 1e-4);
        std::uint32_t status = 0;
        flat->GetStatus(status);
        EXPECT_EQ(status, kSoundStatusPlaying | kSoundStatusLooping) << "it plays on, unheard";
        // The high word of an activation's wParam tells whether the window is minimised. With it
        // set, an active low word alone must not bring the sound back.
        Send(MsgActivate, ActivateActive | (1u << 16));  // activated while still minimised
        EXPECT_LT(Heard(), 1e-4);
        Send(c.back, c.backParam);
        EXPECT_GT(Heard(), 0.05);
    }
}

TEST_F(AudioFocus, ABufferMadeBehindOtherWindowsIsSilentUntilActivationAndMusicPlaysThroughout)
{
    // The focus is lost before the stream and the buffer exist, so the buffer has to pick up the
    // device's silent state when it is made.
    Send(MsgActivate, ActivateInactive);
    // A pitch different from the buffer's 441 Hz, so the two tones cannot cancel each other when
    // mixed.
    auto stream = PlayingStream(331.0);
    ASSERT_TRUE(stream);
    const double music = Heard();
    EXPECT_GT(music, 0.05);
    auto buffer = Tone(kFlags2D, 441.0, 0.5);
    // Zero is full volume. Setting it while the window is in the background must not make the
    // buffer audible.
    ASSERT_EQ(buffer->SetVolume(0), HR_OK);
    buffer->Play(0, kSoundPlayLooping);
    EXPECT_NEAR(Heard(), music, music * 0.05) << "the music alone";
    Send(MsgActivate, ActivateActive);
    // Two tones of different pitch add in power: at equal levels the sum is about 1.41 times the
    // music alone, which clears the 1.3 asked for.
    EXPECT_GT(Heard(), music * 1.3) << "the music and the sound";
    EXPECT_TRUE(stream->IsPlaying());
}

// Another window's focus is not the device's; without a window the buffers are always heard.
TEST_F(AudioFocus, OnlyTheDevicesOwnWindowCounts)
{
    Window* other = Window::CreateHeadless(nullptr);
    auto buffer = Tone(kFlags2D, 441.0, 0.5);
    buffer->Play(0, kSoundPlayLooping);
    DispatchMessage({other, MsgActivate, ActivateInactive, 0});
    EXPECT_GT(Heard(), 0.05);
    Send(MsgActivate, ActivateInactive);
    // Silence has to be certain here, or hearing the buffer after the window is taken away would
    // prove nothing.
    ASSERT_LT(Heard(), 1e-4);
    // Detaching the window takes effect on a buffer that is already playing and muted, without any
    // further message.
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, kSoundLevelExclusive), HR_OK);
    EXPECT_GT(Heard(), 0.05);
}

TEST(AudioDevice, NoOutputMeansNoDriver)
{
    NoSoundOutput none;
    // Declared after the output it points to, so it is destroyed first and never outlives it.
    ScopedBackend<SoundOutput> useNone(&none);
    std::unique_ptr<SoundDevice> device;
    EXPECT_EQ(CreateSoundDevice(device), HR_AUDIO_NO_DRIVER);
    EXPECT_FALSE(device);
    EXPECT_STREQ(AudioResults().Find(HR_AUDIO_NO_DRIVER).name, "DSERR_NODRIVER");
}

TEST(AudioDevice, ExtensibleFormatsNameTheirSampleEncoding)
{
    WaveFormat format = MakePcmFormat(1, 22050, 16);
    format.formatTag = kWaveFormatExtensible;
    WaveBytes extra;
    // The extra part has 2 + 4 bytes here and a 16-byte GUID after them, 22 in all; with the 18
    // bytes of the fixed header this makes the 40 expected below.
    extra.U16(16).U32(4);  // valid bits, channel mask
    // The GUID begins with the sample tag, and SampleTag returns that in place of the extensible
    // tag.
    extra.U16(kWaveFormatIeeeFloat).U16(0).U16(0).U16(0x0010).Bytes({0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    format.extra = extra.Get();
    EXPECT_EQ(format.Size(), 40u);
    EXPECT_EQ(format.SampleTag(), kWaveFormatIeeeFloat);
    // Index 10 is the fifth byte of the GUID, which starts at index 6. The tag at 6 and 7 is
    // untouched, so the zero result shows that the rest of the GUID is checked as well.
    format.extra[10] ^= 1;  // not a KSDATAFORMAT GUID
    EXPECT_EQ(format.SampleTag(), 0);
}
}  // namespace
