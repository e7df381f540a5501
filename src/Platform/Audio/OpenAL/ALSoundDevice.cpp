/*
 * Opens a system or loopback device and makes primary buffers, sound buffers and streams on it.
 * Everything created shares one ALOutput, so the OpenAL device stays open until the last of them
 * is gone, even after this object. The creating methods clear the caller's pointer, check the
 * request, and fill the pointer only on success.
 */
#include "Platform/Audio/OpenAL/ALSoundDevice.h"

#include "Platform/Audio/OpenAL/ALChecks.h"
#include "Platform/Audio/OpenAL/ALLoopbackApi.h"
#include "Platform/Audio/OpenAL/ALPrimaryBuffer.h"
#include "Platform/Audio/OpenAL/ALSoundBuffer.h"
#include "Platform/Audio/OpenAL/ALStream.h"

namespace Platform {

HResult ALSoundDevice::Open(bool loopback, std::unique_ptr<SoundDevice>& device)
{
    device.reset();
    ALCdevice* alDevice = nullptr;
    // The loopback entry points may be null, so Present() is asked before open is called.
    if (loopback)
        alDevice = LoopbackApi().Present() ? LoopbackApi().open(nullptr) : nullptr;
    else
        alDevice = alcOpenDevice(nullptr);
    if (!alDevice)
        return HR_AUDIO_NO_DRIVER;
    // The output owns the device from here on: if CreateContext fails, its destructor closes the
    // device.
    auto output = std::make_shared<ALOutput>(alDevice, loopback);
    if (!output->CreateContext())
        return HR_AUDIO_NO_DRIVER;
    device = std::make_unique<ALSoundDevice>(std::move(output));
    return HR_OK;
}

HResult ALSoundDevice::SetCooperativeLevel(Window* window, std::uint32_t level)
{
    // The mixer is shared with the rest of the system at every level.
    if (level < kSoundLevelNormal || level > kSoundLevelExclusive)
        return HR_INVALID_ARG;
    // Sound buffers already made are muted or heard at once, according to whether this window is
    // in the foreground.
    m_output->FollowFocus(window);
    return HR_OK;
}

HResult ALSoundDevice::CreatePrimaryBuffer(std::uint32_t flags, std::unique_ptr<PrimarySoundBuffer>& buffer)
{
    buffer.reset();
    // The primary flag is required, and 3D and volume control are the only others accepted; any
    // further bit refuses the request.
    if (!(flags & kSoundPrimaryBuffer) || (flags & ~(kSoundPrimaryBuffer | kSoundCtrl3D | kSoundCtrlVolume)))
        return HR_INVALID_ARG;
    buffer = std::make_unique<ALPrimaryBuffer>(m_output, flags);
    return HR_OK;
}

HResult ALSoundDevice::CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>& buffer)
{
    buffer.reset();
    HResult result = CheckBufferDesc(desc);
    if (Failed(result))
        return result;
    ALenum alFormat = AL_NONE;
    // Needs a description that passed the check above, as it dereferences desc.format.
    result = ChooseBufferFormat(*desc.format, (desc.flags & kSoundCtrl3D) != 0, m_output->HasFloatSamples(), alFormat);
    if (Failed(result))
        return result;
    auto created = std::make_unique<ALSoundBuffer>(m_output, desc, alFormat);
    result = created->Create();
    // On failure the half-made buffer is destroyed on return, which releases whatever Create had
    // obtained.
    if (Succeeded(result))
        buffer = std::move(created);
    return result;
}

HResult ALSoundDevice::CreateStream(int channels, int samplesPerSec, int blocks, std::uint32_t blockFrames,
                                    std::unique_ptr<SoundStream>& stream)
{
    stream.reset();
    constexpr int kMaxBlocks = 64;
    constexpr std::uint32_t kMaxBlockFrames = 1u << 20;
    constexpr int kMaxRate = 384000;
    // Bounds the queue at 64 blocks of 1,048,576 frames each and refuses zero or negative sizes
    // before anything is allocated.
    if ((channels != 1 && channels != 2) || samplesPerSec <= 0 || samplesPerSec > kMaxRate || blocks <= 0 ||
        blocks > kMaxBlocks || blockFrames == 0 || blockFrames > kMaxBlockFrames)
        return HR_INVALID_ARG;
    auto created = std::make_unique<ALStream>(m_output, channels, samplesPerSec, blockFrames);
    const HResult result = created->Create(blocks);
    if (Succeeded(result))
        stream = std::move(created);
    return result;
}

HResult ALSoundDevice::RenderSamples(void* destination, std::uint32_t frames)
{
    if (!m_output->IsLoopback())
        return HR_AUDIO_INVALID_CALL;
    if (!destination)
        return HR_INVALID_ARG;
    // The destination must have room for this many frames in the current primary format. render is
    // not null here, because Open refuses a loopback without it.
    LoopbackApi().render(m_output->Device(), destination, static_cast<ALCsizei>(frames));
    return HR_OK;
}

}  // namespace Platform
