/*
 * Logs texture locks and uploads in the recorder, a lock together with the injected result it
 * returns.
 */
#include "Platform/Gfx/Recording/RecordingResources.h"

namespace Platform {

HResult RecordingTexture::OnLock()
{
    const HResult hr = m_recorder->TakeFailure(GfxCall::LockRect);
    m_recorder->Record({GfxCall::LockRect, hr, {GfxCallArg(this), 0, 0, 0}});
    return hr;
}

void RecordingTexture::OnUpload(std::uint32_t level, const GfxRect& rect)
{
    // Keeps the level but not the rectangle.
    m_recorder->Record({GfxCall::UnlockRect, HR_OK, {GfxCallArg(this), level, 0, 0}});
}

}  // namespace Platform
