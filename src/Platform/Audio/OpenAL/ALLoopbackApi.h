// Platform-internal: the entry points of OpenAL Soft's loopback device (ALC_SOFT_loopback),
// looked up once, and the render format names it takes.
#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

namespace Platform {

struct ALLoopbackApi {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool Present() const { return open && supported && render; }
};

// The loopback entry points; none of them when the extension is missing.
const ALLoopbackApi& LoopbackApi();
ALCenum LoopbackChannels(int channels);
ALCenum LoopbackType(int bits);

}  // namespace Platform
