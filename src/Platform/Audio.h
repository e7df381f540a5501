// Audio: the sound device, its primary format, the 3D listener, sound buffers and streams, in
// place of DirectSound 8. The engine sees only these interfaces; the backend is OpenAL Soft on
// the system's default output, or its loopback device, which renders into memory for the tests.
// The output is chosen like every platform backend (SoundOutput::Install).
//
// Conventions kept from DirectSound: volumes are hundredths of a decibel (0 full, -10000 the
// floor), frequencies are sample rates in Hz (0 restores the file's own rate), 3D positions are
// in the engine's left-handed world and distances attenuate by the inverse-distance-clamped rule
// between each buffer's minimum and maximum distance. Failures return the HResult codes below.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Math.h"
#include "Platform/Result.h"
#include "Platform/ResultText.h"

namespace Platform {

class Window;

// ---------------------------------------------------------------------------------------------
// Results

constexpr HResult HR_AUDIO_NO_DRIVER = static_cast<HResult>(0x88780078u);
constexpr HResult HR_AUDIO_BAD_FORMAT = static_cast<HResult>(0x88780064u);
constexpr HResult HR_AUDIO_BUFFER_LOST = static_cast<HResult>(0x88780096u);
constexpr HResult HR_AUDIO_CONTROL_UNAVAILABLE = static_cast<HResult>(0x8878001Eu);
constexpr HResult HR_AUDIO_INVALID_CALL = static_cast<HResult>(0x88780032u);

// Our names and descriptions of the audio results, for the "DXError if ..." log line.
const ResultTable& AudioResults();

// ---------------------------------------------------------------------------------------------
// Formats

constexpr std::uint16_t kWaveFormatPcm = 1;
constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// The WAVEFORMATEX record: 18 bytes of fields followed by `extra` (its size is the extra count).
struct WaveFormat {
    std::uint16_t formatTag = kWaveFormatPcm;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::uint8_t> extra;

    // Size of the whole record in bytes.
    std::size_t Size() const { return 18 + extra.size(); }
    // The sample encoding: the tag itself, or the sub-format of an extensible format.
    std::uint16_t SampleTag() const;
};

// A PCM format with the derived block alignment and byte rate.
WaveFormat MakePcmFormat(int channels, int samplesPerSec, int bitsPerSample);

// ---------------------------------------------------------------------------------------------
// Sound buffers

// Buffer capabilities (DSBCAPS values).
constexpr std::uint32_t kSoundPrimaryBuffer = 0x01;
constexpr std::uint32_t kSoundCtrl3D = 0x10;
constexpr std::uint32_t kSoundCtrlFrequency = 0x20;
constexpr std::uint32_t kSoundCtrlVolume = 0x80;

// Play flags and status bits.
constexpr std::uint32_t kSoundPlayLooping = 0x1;
constexpr std::uint32_t kSoundStatusPlaying = 0x1;
constexpr std::uint32_t kSoundStatusBufferLost = 0x2;
constexpr std::uint32_t kSoundStatusLooping = 0x4;

constexpr long kSoundVolumeMin = -10000;
constexpr long kSoundVolumeMax = 0;
constexpr std::uint32_t kSoundFrequencyOriginal = 0;
constexpr std::uint32_t kSoundFrequencyMin = 100;
constexpr std::uint32_t kSoundFrequencyMax = 200000;
constexpr std::uint32_t kSoundBufferMinBytes = 4;
constexpr std::uint32_t kSoundBufferMaxBytes = 0x0FFFFFFF;

// Cooperative levels.
constexpr std::uint32_t kSoundLevelNormal = 1;
constexpr std::uint32_t kSoundLevelPriority = 2;
constexpr std::uint32_t kSoundLevelExclusive = 3;

// How a 3D buffer is virtualised; the mixer chooses on its own, the choice is only kept.
enum class Sound3DAlgorithm { Default, NoVirtualization, HrtfFull, HrtfLight };

// 3D processing modes.
constexpr std::uint32_t kSound3DModeNormal = 0;
constexpr std::uint32_t kSound3DModeHeadRelative = 1;
constexpr std::uint32_t kSound3DModeDisable = 2;

struct SoundBufferDesc {
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    const WaveFormat* format = nullptr;
    Sound3DAlgorithm algorithm = Sound3DAlgorithm::Default;
};

// The DS3DBUFFER record, in world units of the left-handed world.
struct Sound3DParams {
    SPVector3 position;
    SPVector3 velocity;
    std::uint32_t insideConeAngle = 360;
    std::uint32_t outsideConeAngle = 360;
    SPVector3 coneOrientation{0, 0, 1};
    long coneOutsideVolume = 0;
    float minDistance = 1.0f;
    float maxDistance = 1e9f;
    std::uint32_t mode = kSound3DModeNormal;
};

// The 3D part of a 3D buffer. Changes apply at once.
class Sound3DBuffer {
public:
    virtual ~Sound3DBuffer() = default;
    virtual HResult GetAllParameters(Sound3DParams& params) const = 0;
    // Refuses non-finite values, negative or inverted distances and bad modes, keeping the old.
    virtual HResult SetAllParameters(const Sound3DParams& params) = 0;
};

// A secondary buffer holding a whole sound.
class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;

    // The buffer's memory for writing; Unlock hands it to the mixer. The whole buffer at once.
    virtual HResult Lock(void*& area, std::uint32_t& bytes) = 0;
    virtual HResult Unlock() = 0;
    // Gets a lost buffer's memory back (its content must be written again).
    virtual HResult Restore() = 0;
    virtual HResult GetStatus(std::uint32_t& status) const = 0;

    // Plays from the current position; kSoundPlayLooping repeats until stopped.
    virtual HResult Play(std::uint32_t priority, std::uint32_t flags) = 0;
    // Stops; the position stays where it was.
    virtual HResult Stop() = 0;
    virtual HResult SetCurrentPosition(std::uint32_t byteOffset) = 0;
    virtual HResult GetCurrentPosition(std::uint32_t& byteOffset) const = 0;

    virtual HResult SetVolume(long millibels) = 0;
    virtual HResult GetVolume(long& millibels) const = 0;
    virtual HResult SetFrequency(std::uint32_t samplesPerSec) = 0;
    virtual HResult GetFrequency(std::uint32_t& samplesPerSec) const = 0;

    // The 3D part, or null for a 2D buffer. Owned by the buffer.
    virtual Sound3DBuffer* Query3D() = 0;
};

// ---------------------------------------------------------------------------------------------
// Listener and primary buffer

// The DS3DLISTENER record: orientation vectors are in the left-handed world.
struct ListenerParams {
    SPVector3 position;
    SPVector3 velocity;
    SPVector3 orientFront{0, 0, 1};
    SPVector3 orientTop{0, 1, 0};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

class SoundListener {
public:
    virtual ~SoundListener() = default;
    virtual HResult GetAllParameters(ListenerParams& params) const = 0;
    // Applies at once; refuses non-finite values and front and top vectors that are zero or
    // parallel, keeping the old values.
    virtual HResult SetAllParameters(const ListenerParams& params) = 0;
};

// The device's mixing format and the way to its listener.
class PrimarySoundBuffer {
public:
    virtual ~PrimarySoundBuffer() = default;
    // PCM only, 1 or 2 channels, 8 or 16 bits, 100 to 200000 Hz, consistent alignment.
    virtual HResult SetFormat(const WaveFormat& format) = 0;
    virtual HResult GetFormat(WaveFormat& format) const = 0;
    // The listener; only for a primary buffer created with kSoundCtrl3D. It outlives the buffer.
    virtual HResult QueryListener(std::unique_ptr<SoundListener>& listener) = 0;
};

// ---------------------------------------------------------------------------------------------
// Streams

// A queue of 16-bit PCM blocks played one after another (music). Non-3D, never blocks. It may be
// fed from a thread of its own, one thread at a time.
class SoundStream {
public:
    virtual ~SoundStream() = default;
    // Blocks already played go back to the free pool; returns how many can be queued now.
    virtual int ReclaimPlayed() = 0;
    // Queues interleaved 16-bit samples; fails when no block is free.
    virtual HResult Queue(const std::int16_t* samples, std::uint32_t frames) = 0;
    // Blocks queued and not yet played out.
    virtual int PendingBlocks() const = 0;
    // Starts or resumes; after running dry, starts again on what is queued.
    virtual HResult Play() = 0;
    virtual HResult Pause() = 0;
    virtual bool IsPlaying() const = 0;
    // Stops and drops every queued block.
    virtual HResult Flush() = 0;
    virtual HResult SetVolume(long millibels) = 0;
};

// ---------------------------------------------------------------------------------------------
// Device

class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // The window whose focus the sound buffers follow, as DirectSound's buffers without a
    // global-focus flag do: they play on unheard while it is deactivated or minimised and are heard
    // again when it comes back. Streams (music) are always heard; so is everything without a window.
    virtual HResult SetCooperativeLevel(Window* window, std::uint32_t level) = 0;
    // flags: kSoundPrimaryBuffer, optionally with kSoundCtrl3D.
    virtual HResult CreatePrimaryBuffer(std::uint32_t flags, std::unique_ptr<PrimarySoundBuffer>& buffer) = 0;
    // A secondary buffer, stopped at position 0, at full volume and the format's own rate.
    // Refuses unknown formats, stereo 3D buffers and sizes outside the buffer limits.
    virtual HResult CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>& buffer) = 0;
    // A stream of 1 or 2 channels; `blocks` queue entries of at most `blockFrames` frames each.
    virtual HResult CreateStream(int channels, int samplesPerSec, int blocks, std::uint32_t blockFrames,
                                 std::unique_ptr<SoundStream>& stream) = 0;

    // Loopback only: mixes `frames` frames of the primary format into `destination`.
    virtual HResult RenderSamples(void* destination, std::uint32_t frames) = 0;
    // Whether the device plays on by itself; a loopback device plays only what RenderSamples asks.
    virtual bool PlaysInRealTime() const { return true; }
};

// Where sound devices come from: the system's default output (Audio/OpenAL) unless a test
// installed another: OpenAL's loopback device, rendered with RenderSamples, or no sound hardware
// at all (Audio/None).
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Opens a device on this output. Until its primary format is set, the device mixes the
    // DirectSound default: 8-bit stereo at 22050 Hz. HR_AUDIO_NO_DRIVER without a device.
    virtual HResult CreateDevice(std::unique_ptr<SoundDevice>& device) = 0;

    // The output in use; the system's unless a test installed another.
    static SoundOutput& Current();
    // Installs an output (nullptr restores the system's) and returns the one it replaced
    // (nullptr: the system's). The caller keeps it alive.
    static SoundOutput* Install(SoundOutput* output);
};

// Opens a device on the current output.
HResult CreateSoundDevice(std::unique_ptr<SoundDevice>& device);

// Lets go of the sound context that the calling thread made its own; for a thread that feeds a
// stream, before it ends.
void LeaveSoundThread();

}  // namespace Platform
