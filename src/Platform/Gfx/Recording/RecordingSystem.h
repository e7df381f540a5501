// Platform-internal: the recording system: format checks, caps, display modes and device
// creation as the recorder says, each call recorded with its result.
#pragma once

#include <memory>

#include "Platform/Gfx.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"

namespace Platform {

class RecordingSystem final : public GfxSystem {
public:
    explicit RecordingSystem(std::shared_ptr<GfxRecorder> recorder) : m_recorder(std::move(recorder)) {}

    HResult CheckDeviceType(GfxFormat display, GfxFormat backBuffer, bool windowed) override;
    HResult GetDeviceCaps(GfxCaps* caps) override;
    std::uint32_t GetAdapterModeCount(GfxFormat format) override;
    HResult EnumAdapterModes(GfxFormat format, std::uint32_t index, GfxDisplayMode* mode) override;
    HResult CreateDevice(std::uint32_t behaviourFlags, GfxPresentParameters* params,
                         std::unique_ptr<GfxDevice>* device) override;

private:
    std::shared_ptr<GfxRecorder> m_recorder;
};

}  // namespace Platform
