// Platform-internal: the 3D listener on OpenAL. Its orientation crosses into OpenAL's
// right-handed world, its distance factor scales the speed of sound and its rolloff factor
// reaches every 3D source through the output.
#pragma once

#include "Platform/Audio.h"
#include "Platform/Audio/OpenAL/ALOutput.h"

namespace Platform {

class ALListener final : public SoundListener {
public:
    explicit ALListener(ALOutputRef output) : m_output(std::move(output)) {}

    HResult GetAllParameters(ListenerParams& params) const override;
    HResult SetAllParameters(const ListenerParams& params) override;

private:
    ALOutputRef m_output;
    ListenerParams m_params;
};

}  // namespace Platform
