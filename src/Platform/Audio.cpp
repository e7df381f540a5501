/*
 * Holds the parts of the audio layer that don't depend on the backend: the texts for result codes,
 * the reading and building of wave formats, and the choice of output. A single slot holds the
 * current output; Install changes it, and CreateSoundDevice asks whichever output is current at
 * the time of the call. A device made earlier is not touched by a later Install.
 */
#include "Platform/Audio.h"

#include "Platform/Audio/OpenAL/SystemSoundOutput.h"
#include "Platform/BackendSlot.h"
#include "Platform/ResultText.h"

namespace Platform {
namespace {
// constinit guarantees initialisation at compile time, so the slot can be used even from
// constructors of other static objects.
constinit BackendSlot<SoundOutput, SystemSoundOutput> g_output;

constexpr ResultText kErrors[] = {
    {HR_OK, "DS_OK", "The method succeeded."},
    {HR_FAIL, "E_FAIL", "An undetermined error occurred inside the sound subsystem."},
    {HR_INVALID_ARG, "DSERR_INVALIDPARAM", "An invalid parameter was passed to the returning function."},
    {HR_OUT_OF_MEMORY, "DSERR_OUTOFMEMORY", "The sound subsystem could not allocate sufficient memory."},
    {HR_NOT_IMPLEMENTED, "E_NOTIMPL", "The function is not available."},
    {HR_AUDIO_NO_DRIVER, "DSERR_NODRIVER", "No sound driver is available for use."},
    {HR_AUDIO_BAD_FORMAT, "DSERR_BADFORMAT", "The specified wave format is not supported."},
    {HR_AUDIO_BUFFER_LOST, "DSERR_BUFFERLOST", "The buffer memory has been lost and must be restored."},
    {HR_AUDIO_CONTROL_UNAVAILABLE, "DSERR_CONTROLUNAVAIL",
     "The buffer control (volume, pan, and so on) requested by the caller is not available."},
    {HR_AUDIO_INVALID_CALL, "DSERR_INVALIDCALL", "This function is not valid for the current state of this object."},
};

constexpr ResultText kUnknownError{0, "DSERR_GENERIC", "An undetermined error occurred inside the sound subsystem."};

// The KSDATAFORMAT_SUBTYPE GUIDs of the extensible format share their last 14 bytes.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The extra bytes are 2 for the valid bits, 4 for the channel mask and 16 for the GUID, 22 in all,
// which puts the GUID at offset 6.
constexpr std::size_t kExtensibleExtraBytes = 22;
constexpr std::size_t kSubFormatOffset = 6;
}  // namespace

const ResultTable& AudioResults()
{
    static constexpr ResultTable table(kErrors, kUnknownError);
    return table;
}

// Returns 0 when the extra bytes are too short or the GUID has a foreign tail; ChooseBufferFormat
// refuses that tag as a bad format.
std::uint16_t WaveFormat::SampleTag() const
{
    if (formatTag != kWaveFormatExtensible)
        return formatTag;
    if (extra.size() < kExtensibleExtraBytes)
        return 0;
    const std::uint8_t* guid = extra.data() + kSubFormatOffset;
    for (std::size_t i = 0; i < sizeof(kSubFormatTail); ++i)
        if (guid[2 + i] != kSubFormatTail[i])
            return 0;
    // The first two GUID bytes hold the tag, low byte first: 03 00 gives 3, IEEE float.
    return static_cast<std::uint16_t>(guid[0] | (guid[1] << 8));
}

WaveFormat MakePcmFormat(int channels, int samplesPerSec, int bitsPerSample)
{
    WaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = static_cast<std::uint16_t>(channels);
    format.samplesPerSec = static_cast<std::uint32_t>(samplesPerSec);
    format.bitsPerSample = static_cast<std::uint16_t>(bitsPerSample);
    // Wide arithmetic: the values come from config.cfg and may be anything.
    const long long blockAlign = static_cast<long long>(channels) * (bitsPerSample / 8);
    // 2 channels of 16 bits give 4 bytes, and at 44100 Hz a rate of 176400. Odd values are not
    // refused here but narrowed to 16 bits; CheckPrimaryFormat judges the result.
    format.blockAlign = static_cast<std::uint16_t>(blockAlign);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    return format;
}

SoundOutput& SoundOutput::Current() { return g_output.Current(); }

SoundOutput* SoundOutput::Install(SoundOutput* output) { return g_output.Install(output); }

HResult CreateSoundDevice(std::unique_ptr<SoundDevice>& device)
{
    // Releases the caller's old device before a new one is opened.
    device.reset();
    return SoundOutput::Current().CreateDevice(device);
}

}  // namespace Platform
