/*
 * Stands in for a real graphics system by answering from a shared recorder, which supplies the
 * failures, caps and display modes. CheckDeviceType, GetDeviceCaps and CreateDevice write their
 * call and its result back to that recorder, failures included, while the two mode queries leave
 * no record. A device made here is given the same recorder.
 */
#include "Platform/Gfx/Recording/RecordingSystem.h"

#include "Platform/Gfx/Recording/RecordingDevice.h"

namespace Platform {

HResult RecordingSystem::CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed)
{
    // A failure taken from the recorder wins: the format rules are consulted only while hr is
    // still a success.
    HResult hr = m_recorder->TakeFailure(GfxCall::CheckDeviceType);
    if (Succeeded(hr) && (!GfxDisplayFormatPairValid(display, backBuffer, windowed) ||
                          (!windowed && !m_recorder->FullScreenFormatPasses(display))))
        hr = HR_GFX_NOT_AVAILABLE;
    m_recorder->Record({GfxCall::CheckDeviceType, hr, {GfxCallArg(display), GfxCallArg(backBuffer), windowed, 0}});
    return hr;
}

HResult RecordingSystem::GetDeviceCaps(GfxCaps* caps)
{
    // With a null caps pointer the recorder is not asked for a failure at all, and the refused
    // call is still recorded below.
    HResult hr = caps ? m_recorder->TakeFailure(GfxCall::GetDeviceCaps) : HR_GFX_INVALID_CALL;
    if (Succeeded(hr))
        *caps = m_recorder->Caps();
    m_recorder->Record({GfxCall::GetDeviceCaps, hr, {}});
    return hr;
}

std::uint32_t RecordingSystem::GetAdapterModeCount(GfxFormat format)
{
    return static_cast<std::uint32_t>(m_recorder->DisplayModes(format).size());
}

HResult RecordingSystem::EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode)
{
    const std::vector<GfxDisplayMode> modes = m_recorder->DisplayModes(format);
    if (mode == nullptr || index >= modes.size())
        return HR_GFX_INVALID_CALL;
    *mode = modes[index];
    return HR_OK;
}

HResult RecordingSystem::CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                                      std::unique_ptr<GfxDevice>* device)
{
    constexpr std::uint32_t processing = GfxBehaviour::HardwareVertexProcessing | GfxBehaviour::SoftwareVertexProcessing;
    HResult hr = HR_OK;
    // Exactly one processing flag must be set: 0x20 or 0x40 passes, while neither or both (0x60)
    // is an invalid call.
    if (device == nullptr || params == nullptr || (behaviourFlags & processing) == 0 ||
        (behaviourFlags & processing) == processing)
        hr = HR_GFX_INVALID_CALL;
    // The caller's old device goes before a new one is made, so a failed call leaves the pointer
    // empty.
    if (device)
        device->reset();
    if (Succeeded(hr))
        hr = m_recorder->TakeFailure(GfxCall::CreateDevice);
    if (Succeeded(hr)) {
        auto made = std::make_unique<RecordingDevice>(m_recorder, m_recorder->Caps());
        hr = made->Initialize(params);
        if (Succeeded(hr))
            *device = std::move(made);
    }
    // Recorded after Initialize, so the values are those params holds by then. Width and height
    // share one argument, 800x600 as (800 << 32) | 600; a null params gives zeros.
    m_recorder->Record({GfxCall::CreateDevice, hr,
                        {behaviourFlags, static_cast<std::uint64_t>(params && params->windowed),
                         params ? GfxCallArg(params->backBufferFormat) : 0,
                         params ? (static_cast<std::uint64_t>(params->backBufferWidth) << 32) | params->backBufferHeight : 0}});
    return hr;
}

}  // namespace Platform
