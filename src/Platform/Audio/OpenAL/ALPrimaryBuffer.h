// Platform-internal: the primary buffer on OpenAL: the output's mixing format, and the way to the
// listener when it was created with kSoundCtrl3D.
#pragma once

#include "Platform/Audio.h"
#include "Platform/Audio/OpenAL/ALOutput.h"

namespace Platform {

class ALPrimaryBuffer final : public PrimarySoundBuffer {
public:
    ALPrimaryBuffer(ALOutputRef output, std::uint32_t flags) : m_output(std::move(output)), m_flags(flags) {}

    HResult SetFormat(const WaveFormat& format) override;
    HResult GetFormat(WaveFormat& format) const override;
    HResult QueryListener(std::unique_ptr<SoundListener>& listener) override;

private:
    ALOutputRef m_output;
    std::uint32_t m_flags = 0;
};

}  // namespace Platform
