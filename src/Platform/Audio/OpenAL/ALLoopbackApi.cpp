/*
 * Resolves the loopback functions on the first call and hands out the same table afterwards, which
 * callers test with Present() before opening a device.
 */
#include "Platform/Audio/OpenAL/ALLoopbackApi.h"

namespace Platform {

const ALLoopbackApi& LoopbackApi()
{
    // A function-local static is initialised once, even when threads race to the first call.
    static const ALLoopbackApi api = [] {
        ALLoopbackApi found;
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return found;
        found.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        found.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        found.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return found;
    }();
    return api;
}

// Every count other than 1 becomes stereo.
ALCenum LoopbackChannels(int channels) { return channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT; }

ALCenum LoopbackType(int bits) { return bits == 8 ? ALC_UNSIGNED_BYTE_SOFT : ALC_SHORT_SOFT; }

}  // namespace Platform
