// Platform-internal: the recording device's buffers, textures and pixel shaders. Locks take the
// recorder's injected failures and are recorded with their uploads; a discarded dynamic buffer
// is filled with a marker byte, so whoever reads old contents after a discard sees it.
#pragma once

#include <cstring>
#include <memory>

#include "Platform/Gfx/GfxResourceCore.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"

namespace Platform {

// What a discarded dynamic buffer holds.
constexpr std::uint8_t kDiscardedByte = 0xCD;

// A vertex or index buffer (Base: the core of either) that records its locks and uploads.
template <class Base>
class RecordingBuffer final : public Base {
public:
    template <class... Args>
    RecordingBuffer(std::shared_ptr<GfxRecorder> recorder, Args&&... args)
        : Base(std::forward<Args>(args)...), m_recorder(std::move(recorder))
    {
    }

protected:
    HResult OnLock() override
    {
        const HResult hr = m_recorder->TakeFailure(GfxCall::LockBuffer);
        m_recorder->Record({GfxCall::LockBuffer, hr, {GfxCallArg(this), 0, 0, 0}});
        return hr;
    }
    void OnDiscard(std::uint8_t* data, std::uint32_t length) override { std::memset(data, kDiscardedByte, length); }
    void OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard) override
    {
        m_recorder->Record({GfxCall::UnlockBuffer, HR_OK, {GfxCallArg(this), offset, size, discard}});
    }

private:
    std::shared_ptr<GfxRecorder> m_recorder;
};

class RecordingTexture final : public GfxTextureCore {
public:
    RecordingTexture(std::shared_ptr<GfxRecorder> recorder, std::shared_ptr<GfxResourceHome> home, std::uint32_t width,
                     std::uint32_t height, std::uint32_t levels, std::uint32_t usage, GfxFormat format, GfxPool pool,
                     bool implicit)
        : GfxTextureCore(std::move(home), width, height, levels, usage, format, pool, implicit),
          m_recorder(std::move(recorder))
    {
    }

protected:
    HResult OnLock() override;
    void OnUpload(std::uint32_t level, const GfxRect& rect) override;

private:
    std::shared_ptr<GfxRecorder> m_recorder;
};

class RecordingPixelShader final : public GfxPixelShader {
public:
    explicit RecordingPixelShader(std::shared_ptr<GfxResourceHome> home) : m_home(std::move(home)) {}
    GfxPool Pool() const override { return GfxPool::Managed; }
    const GfxResourceHome* Home() const override { return m_home.get(); }

private:
    std::shared_ptr<GfxResourceHome> m_home;
};

}  // namespace Platform
