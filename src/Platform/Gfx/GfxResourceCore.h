// Platform-internal: what every backend's buffers and textures share. Each keeps its contents in
// system memory; a lock hands out that memory and an unlock passes the written range to the
// backend, so a lock never exposes storage the backend may still be reading, unless the backend
// maps a buffer's storage for the lock with the same promises (OnMap). The lock rules
// (ranges, double locks, read-only, discard) live here once.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Platform/Gfx.h"

namespace Platform {

// ============================================================================================
// GfxResourceHome: the bond between a device and its resources.
// ============================================================================================
class GfxResourceHome {
public:
    // Default-pool resources made by the application that are still alive.
    int liveDefaultPool = 0;
};

// ============================================================================================
// GfxBufferCore: a vertex or index buffer's memory and lock rules.
// ============================================================================================
template <class Interface>
class GfxBufferCore : public Interface {
public:
    GfxBufferCore(std::shared_ptr<GfxResourceHome> home, std::uint32_t length, std::uint32_t usage, GfxPool pool);
    ~GfxBufferCore() override;

    HResult Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override;
    HResult Unlock() override;
    std::uint32_t Length() const override { return m_length; }
    std::uint32_t Usage() const override { return m_usage; }
    GfxPool Pool() const override { return m_pool; }
    const GfxResourceHome* Home() const override { return m_home.get(); }

    bool IsLocked() const { return m_locked; }
    bool IsDynamic() const { return (m_usage & GfxUsage::Dynamic) != 0; }
    const std::uint8_t* Data() const { return m_data.get(); }

protected:
    // A failure the backend adds to a lock (the recording device's injected failures).
    virtual HResult OnLock() { return HR_OK; }
    // A discarding lock of a dynamic buffer: the old contents are gone.
    virtual void OnDiscard(std::uint8_t* data, std::uint32_t length) {}
    // The written bytes go to the backend; `discard` means the rest of the buffer is undefined.
    virtual void OnUnlock(std::uint32_t offset, std::uint32_t size, bool discard) = 0;
    // A backend whose own storage the lock writes in place sets `mapped` to the bytes [offset,
    // offset + size); left null, the lock hands out the system copy. A failure fails the lock. A
    // mapped lock ends in OnUnmap instead of OnUnlock, and the system copy never sees its bytes.
    virtual HResult OnMap(std::uint32_t offset, std::uint32_t size, std::uint32_t flags, std::uint8_t** mapped)
    {
        return HR_OK;
    }
    virtual void OnUnmap(std::uint32_t offset, std::uint32_t size, std::uint32_t flags) {}

private:
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };

    std::shared_ptr<GfxResourceHome> m_home;
    // Zeroed by calloc, whose large blocks are fresh pages: the big dynamic buffers cost nothing
    // until their bytes are written, where a vector would write every byte at creation.
    std::unique_ptr<std::uint8_t[], FreeBytes> m_data;
    std::uint32_t m_length;
    std::uint32_t m_usage;
    GfxPool m_pool;
    bool m_locked = false;
    bool m_mapped = false;
    std::uint32_t m_lockOffset = 0;
    std::uint32_t m_lockSize = 0;
    std::uint32_t m_lockFlags = 0;
};

class GfxVertexBufferCore : public GfxBufferCore<GfxVertexBuffer> {
public:
    GfxVertexBufferCore(std::shared_ptr<GfxResourceHome> home, std::uint32_t length, std::uint32_t usage,
                        std::uint32_t fvf, GfxPool pool)
        : GfxBufferCore(std::move(home), length, usage, pool), m_fvf(fvf)
    {
    }
    std::uint32_t Fvf() const override { return m_fvf; }

private:
    std::uint32_t m_fvf;
};

class GfxIndexBufferCore : public GfxBufferCore<GfxIndexBuffer> {
public:
    GfxIndexBufferCore(std::shared_ptr<GfxResourceHome> home, std::uint32_t length, std::uint32_t usage, GfxPool pool)
        : GfxBufferCore(std::move(home), length, usage, pool)
    {
    }
    GfxFormat Format() const override { return GfxFormat::Index16; }
};

class GfxTextureCore;

// ============================================================================================
// GfxSurfaceCore: one level of a texture seen as a surface.
// ============================================================================================
class GfxSurfaceCore : public GfxSurface {
public:
    GfxSurfaceCore(GfxTextureCore& texture, std::uint32_t level) : m_texture(texture), m_level(level) {}

    HResult GetDesc(GfxSurfaceDesc* desc) const override;
    HResult LockRect(GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags) override;
    HResult UnlockRect() override;
    GfxPool Pool() const override;
    const GfxResourceHome* Home() const override;

    GfxTextureCore& Texture() const { return m_texture; }
    std::uint32_t Level() const { return m_level; }
    // A reference that keeps the surface (its texture) alive.
    std::shared_ptr<GfxSurface> Shared() const;

private:
    GfxTextureCore& m_texture;
    std::uint32_t m_level;
};

// ============================================================================================
// GfxTextureCore: a texture's levels in system memory and their lock rules. The back buffer and
// the depth surface are one-level textures of their own kind (implicit: not counted as the
// application's default-pool resources).
// ============================================================================================
class GfxTextureCore : public GfxTexture {
public:
    GfxTextureCore(std::shared_ptr<GfxResourceHome> home, std::uint32_t width, std::uint32_t height,
                   std::uint32_t levels, std::uint32_t usage, GfxFormat format, GfxPool pool, bool implicit);
    ~GfxTextureCore() override;

    std::uint32_t LevelCount() const override { return static_cast<std::uint32_t>(m_levels.size()); }
    HResult GetLevelDesc(std::uint32_t level, GfxSurfaceDesc* desc) const override;
    HResult GetSurfaceLevel(std::uint32_t level, std::shared_ptr<GfxSurface>* surface) override;
    HResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags) override;
    HResult UnlockRect(std::uint32_t level) override;
    GfxPool Pool() const override { return m_pool; }
    const GfxResourceHome* Home() const override { return m_home.get(); }

    GfxFormat Format() const { return m_format; }
    std::uint32_t Usage() const { return m_usage; }
    bool IsRenderTarget() const { return (m_usage & GfxUsage::RenderTarget) != 0; }
    bool IsDepth() const { return GfxFormatIsDepth(m_format); }
    std::uint32_t Width(std::uint32_t level) const { return m_levels[level].width; }
    std::uint32_t Height(std::uint32_t level) const { return m_levels[level].height; }
    bool AnyLevelLocked() const;
    GfxSurfaceCore& Surface(std::uint32_t level) { return *m_surfaces[level]; }
    // The level's bytes in system memory, top row first (made on first use).
    std::vector<std::uint8_t>& LevelData(std::uint32_t level);

protected:
    virtual HResult OnLock() { return HR_OK; }
    // Render targets: the backend's pixels of the level into LevelData before a lock.
    virtual void OnReadBack(std::uint32_t level) {}
    // The rectangle of the level was written; the backend takes it from LevelData.
    virtual void OnUpload(std::uint32_t level, const GfxRect& rect) = 0;

private:
    struct Level {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> data;
        bool locked = false;
        std::uint32_t lockFlags = 0;
        GfxRect lockRect;
    };
    bool RectValid(const Level& level, const GfxRect& rect) const;

    std::shared_ptr<GfxResourceHome> m_home;
    std::vector<Level> m_levels;
    std::vector<std::unique_ptr<GfxSurfaceCore>> m_surfaces;
    std::uint32_t m_usage;
    GfxFormat m_format;
    GfxPool m_pool;
    bool m_implicit;
};

}  // namespace Platform
