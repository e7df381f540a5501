/*
 * Holds what the recording backend shares: the logs of calls and draws, the failures to inject,
 * the caps and modes to report, and the live devices. A test arms failures with Fail; systems,
 * devices and resources take them with TakeFailure and log the outcome with Record. Devices attach
 * and detach themselves, so the list of plain pointers follows their lifetimes.
 */
#include "Platform/Gfx/Recording/GfxRecorder.h"

#include <algorithm>

#include "Platform/Gfx/Recording/RecordingDevice.h"
#include "Platform/Gfx/Recording/RecordingSystem.h"

namespace Platform {

GfxRecorder::GfxRecorder()
{
    m_caps.devCaps = GfxDevCaps::HwTransformAndLight;
    m_caps.pixelShaderVersion = GfxPixelShaderVersion(2, 0);
    m_caps.maxTextureWidth = 4096;
    m_caps.maxTextureHeight = 4096;
    m_caps.maxActiveLights = kGfxMaxLights;
    m_caps.maxTextureBlendStages = kGfxMaxTextureStages;
    m_caps.maxSimultaneousTextures = kGfxMaxTextureStages;
    // Four sizes, two refresh rates and two formats give 16 modes.
    for (const auto& [width, height] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
        for (const std::uint32_t refresh : {60u, 75u})
            for (const GfxFormat format : {GfxFormat::R5G6B5, GfxFormat::X8R8G8B8})
                m_modes.push_back({width, height, refresh, format});
}

std::unique_ptr<GfxSystem> GfxRecorder::CreateSystem()
{
    const HResult hr = TakeFailure(GfxCall::CreateSystem);
    // Logged before the check, so a failed attempt counts too.
    Record({GfxCall::CreateSystem, hr, {}});
    if (Failed(hr))
        return nullptr;
    // shared_from_this needs a recorder that a shared_ptr already owns.
    return std::make_unique<RecordingSystem>(shared_from_this());
}

// A count of 0 is dropped, because TakeFailure would treat a stored 0 as endless.
void GfxRecorder::Fail(GfxCall call, HResult result, int times)
{
    if (times != 0)
        m_failures.push_back({call, result, times});
}

// The oldest entry for the call wins. After Fail(Reset, A, 1) and Fail(Reset, B, 2), four calls
// get A, B, B and HR_OK; a negative count never runs out and hides later entries.
HResult GfxRecorder::TakeFailure(GfxCall call)
{
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->call != call)
            continue;
        // Copied first, since the erase below destroys the entry.
        const HResult result = it->result;
        if (it->times > 0 && --it->times == 0)
            m_failures.erase(it);
        return result;
    }
    return HR_OK;
}

// An empty list refuses every format, unlike nullopt.
void GfxRecorder::RestrictFullScreenFormats(std::optional<std::vector<GfxFormat>> passing)
{
    m_fullScreenFormats = std::move(passing);
}

bool GfxRecorder::FullScreenFormatPasses(GfxFormat display) const
{
    return !m_fullScreenFormats ||
           std::find(m_fullScreenFormats->begin(), m_fullScreenFormats->end(), display) != m_fullScreenFormats->end();
}

std::vector<GfxDisplayMode> GfxRecorder::DisplayModes(GfxFormat format) const
{
    std::vector<GfxDisplayMode> modes;
    for (const GfxDisplayMode& mode : m_modes)
        if (mode.format == format)
            modes.push_back(mode);
    return modes;
}

void GfxRecorder::LoseDevice()
{
    for (RecordingDevice* device : m_devices)
        device->Lose();
}

void GfxRecorder::MakeResettable()
{
    for (RecordingDevice* device : m_devices)
        device->AllowReset();
}

std::size_t GfxRecorder::Count(GfxCall call) const
{
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [call](const GfxCallRecord& record) { return record.call == call; }));
}

// Armed failures stay in force.
void GfxRecorder::ClearRecords()
{
    m_calls.clear();
    m_draws.clear();
}

GfxDevice* GfxRecorder::Device() const { return m_devices.empty() ? nullptr : m_devices.back(); }

// Keeps the order of the rest, on which Device relies for the newest.
void GfxRecorder::Detach(RecordingDevice* device)
{
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
}

}  // namespace Platform
