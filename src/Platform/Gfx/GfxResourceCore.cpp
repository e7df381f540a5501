/*
 * Implements the CPU-side storage and lock bookkeeping shared by buffers and textures. A lock
 * first checks its arguments, then gives the backend's hooks a chance to fail it, and only then
 * records its state and hands out a pointer. The matching unlock passes the recorded range to the
 * backend unless the lock was read-only; a mapped buffer goes back through its own hook instead.
 * Surfaces hold no data or lock state and forward to the texture that owns them. Default-pool
 * objects also keep a live count in the shared home, from constructor to destructor.
 */
#include "Platform/Gfx/GfxResourceCore.h"

#include <algorithm>

namespace Platform {

// ============================================================================================
// GfxBufferCore
// ============================================================================================
template <class Interface>
GfxBufferCore<Interface>::GfxBufferCore(std::shared_ptr<GfxResourceHome> home, std::uint32_t length,
                                        std::uint32_t usage, GfxPool pool)
    : m_home(std::move(home)),
      m_data(static_cast<std::uint8_t*>(std::calloc(std::max<std::uint32_t>(length, 1), 1))),
      m_length(m_data ? length : 0),
      m_usage(usage),
      m_pool(pool)
{
    // The count sits in the shared home, which this buffer keeps alive, so the destructor can
    // still lower it whatever is destroyed first.
    if (m_pool == GfxPool::Default)
        ++m_home->liveDefaultPool;
}

template <class Interface>
GfxBufferCore<Interface>::~GfxBufferCore()
{
    if (m_pool == GfxPool::Default)
        --m_home->liveDefaultPool;
}

template <class Interface>
HResult GfxBufferCore<Interface>::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    if (data == nullptr)
        return HR_GFX_INVALID_CALL;
    *data = nullptr;
    const std::uint32_t length = Length();
    // Testing offset against length first keeps the later length - offset from wrapping below
    // zero. A size of 0 at the very end would leave no bytes to lock, so it is refused.
    if (m_locked || offset > length || (size == 0 && offset == length))
        return HR_GFX_INVALID_CALL;
    // Size 0 means everything from offset on: with length 256 and offset 64 it becomes 192.
    if (size == 0)
        size = length - offset;
    // Compared by subtraction because offset + size can overflow: 64 + 0xFFFFFFF0 would wrap to 48
    // and pass.
    if (size > length - offset)
        return HR_GFX_INVALID_CALL;
    // Both hooks run before any member changes, so a failure leaves the buffer unlocked and the
    // caller's pointer null.
    const HResult injected = OnLock();
    if (Failed(injected))
        return injected;
    std::uint8_t* mapped = nullptr;
    const HResult mapping = OnMap(offset, size, flags, &mapped);
    if (Failed(mapping))
        return mapping;
    // Discard only means something for dynamic buffers; elsewhere it is ignored.
    if (mapped == nullptr && (flags & GfxLock::Discard) && IsDynamic())
        OnDiscard(m_data.get(), length);
    // Unlock takes no arguments, so the range and flags have to be remembered here.
    m_locked = true;
    m_mapped = mapped != nullptr;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    *data = m_mapped ? mapped : m_data.get() + offset;
    return HR_OK;
}

template <class Interface>
HResult GfxBufferCore<Interface>::Unlock()
{
    if (!m_locked)
        return HR_GFX_INVALID_CALL;
    m_locked = false;
    // A mapped lock is always ended through OnUnmap, even when it was read-only.
    if (m_mapped)
        OnUnmap(m_lockOffset, m_lockSize, m_lockFlags);
    else if (!(m_lockFlags & GfxLock::ReadOnly))
        OnUnlock(m_lockOffset, m_lockSize, (m_lockFlags & GfxLock::Discard) && IsDynamic());
    return HR_OK;
}

// The member definitions are visible only in this source file, so each interface in use must be
// instantiated here or its users will not link.
template class GfxBufferCore<GfxVertexBuffer>;
template class GfxBufferCore<GfxIndexBuffer>;

// ============================================================================================
// GfxSurfaceCore
// ============================================================================================
HResult GfxSurfaceCore::GetDesc(GfxSurfaceDesc* desc) const { return m_texture.GetLevelDesc(m_level, desc); }

HResult GfxSurfaceCore::LockRect(GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags)
{
    return m_texture.LockRect(m_level, locked, rect, flags);
}

HResult GfxSurfaceCore::UnlockRect() { return m_texture.UnlockRect(m_level); }

GfxPool GfxSurfaceCore::Pool() const { return m_texture.Pool(); }

const GfxResourceHome* GfxSurfaceCore::Home() const { return m_texture.Home(); }

std::shared_ptr<GfxSurface> GfxSurfaceCore::Shared() const
{
    // The aliasing constructor points at the surface but shares the texture's reference count, so
    // holding a surface keeps the whole texture alive. The texture must itself be owned by a
    // shared_ptr.
    return std::shared_ptr<GfxSurface>(m_texture.shared_from_this(), const_cast<GfxSurfaceCore*>(this));
}

// ============================================================================================
// GfxTextureCore
// ============================================================================================
GfxTextureCore::GfxTextureCore(std::shared_ptr<GfxResourceHome> home, std::uint32_t width, std::uint32_t height,
                               std::uint32_t levels, std::uint32_t usage, GfxFormat format, GfxPool pool,
                               bool implicit)
    : m_home(std::move(home)), m_usage(usage), m_format(format), m_pool(pool), m_implicit(implicit)
{
    m_levels.resize(levels);
    for (std::uint32_t i = 0; i < levels; ++i) {
        // Each level halves the size and stops at 1: a 256x64 texture has a level 7 of 2x1.
        m_levels[i].width = std::max(1u, width >> i);
        m_levels[i].height = std::max(1u, height >> i);
        m_surfaces.push_back(std::make_unique<GfxSurfaceCore>(*this, i));
    }
    if (m_pool == GfxPool::Default && !m_implicit)
        ++m_home->liveDefaultPool;
}

GfxTextureCore::~GfxTextureCore()
{
    if (m_pool == GfxPool::Default && !m_implicit)
        --m_home->liveDefaultPool;
}

HResult GfxTextureCore::GetLevelDesc(std::uint32_t level, GfxSurfaceDesc* desc) const
{
    if (desc == nullptr || level >= LevelCount())
        return HR_GFX_INVALID_CALL;
    desc->format = m_format;
    desc->usage = m_usage;
    desc->pool = m_pool;
    desc->width = m_levels[level].width;
    desc->height = m_levels[level].height;
    return HR_OK;
}

HResult GfxTextureCore::GetSurfaceLevel(std::uint32_t level, std::shared_ptr<GfxSurface>* surface)
{
    if (surface == nullptr)
        return HR_GFX_INVALID_CALL;
    // Cleared before the level check, so a bad level leaves the caller with null and not an old
    // surface.
    surface->reset();
    if (level >= LevelCount())
        return HR_GFX_INVALID_CALL;
    *surface = m_surfaces[level]->Shared();
    return HR_OK;
}

bool GfxTextureCore::RectValid(const Level& level, const GfxRect& rect) const
{
    // Negative and empty rectangles are rejected first, which makes the casts to unsigned exact.
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        static_cast<std::uint32_t>(rect.right) > level.width || static_cast<std::uint32_t>(rect.bottom) > level.height)
        return false;
    if (!GfxFormatIsCompressed(m_format))
        return true;
    // Compressed levels are locked in whole 4x4 blocks.
    const auto blockEdge = [](std::int32_t edge, std::uint32_t size) {
        // An edge may also end at the level's border: in a level 10 wide, a right edge of 8 or 10
        // passes and 6 does not.
        return edge % 4 == 0 || static_cast<std::uint32_t>(edge) == size;
    };
    return rect.left % 4 == 0 && rect.top % 4 == 0 && blockEdge(rect.right, level.width) &&
           blockEdge(rect.bottom, level.height);
}

std::vector<std::uint8_t>& GfxTextureCore::LevelData(std::uint32_t level)
{
    Level& entry = m_levels[level];
    // Sized once and zero-filled; later calls return the same storage, so a pointer given out by a
    // lock stays valid.
    if (entry.data.empty())
        entry.data.resize(GfxFormatLevelSize(m_format, entry.width, entry.height));
    return entry.data;
}

bool GfxTextureCore::AnyLevelLocked() const
{
    return std::any_of(m_levels.begin(), m_levels.end(), [](const Level& level) { return level.locked; });
}

HResult GfxTextureCore::LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags)
{
    if (locked == nullptr)
        return HR_GFX_INVALID_CALL;
    *locked = {};
    if (level >= LevelCount() || IsDepth())
        return HR_GFX_INVALID_CALL;
    Level& entry = m_levels[level];
    const GfxRect whole{0, 0, static_cast<std::int32_t>(entry.width), static_cast<std::int32_t>(entry.height)};
    const GfxRect area = rect ? *rect : whole;
    // The lock flag is per level, so different levels can be locked at the same time.
    if (entry.locked || !RectValid(entry, area))
        return HR_GFX_INVALID_CALL;
    const HResult injected = OnLock();
    if (Failed(injected))
        return injected;
    std::vector<std::uint8_t>& data = LevelData(level);
    // The read-back needs the level's storage to exist already, and must finish before the caller
    // sees the bytes.
    if (IsRenderTarget())
        OnReadBack(level);
    const std::uint32_t pitch = GfxFormatPitch(m_format, entry.width);
    const bool compressed = GfxFormatIsCompressed(m_format);
    // Compressed positions count in blocks: top 8 and left 4 give row 2 and column 1.
    const std::uint32_t row = compressed ? static_cast<std::uint32_t>(area.top) / 4 : static_cast<std::uint32_t>(area.top);
    const std::uint32_t column = compressed ? static_cast<std::uint32_t>(area.left) / 4 : static_cast<std::uint32_t>(area.left);
    entry.locked = true;
    entry.lockFlags = flags;
    entry.lockRect = area;
    // The pitch spans the full level even for a partial rectangle, so the caller steps by it from
    // row to row.
    locked->pitch = static_cast<std::int32_t>(pitch);
    locked->bits = data.data() + static_cast<std::size_t>(row) * pitch + column * GfxFormatBlockBytes(m_format);
    return HR_OK;
}

HResult GfxTextureCore::UnlockRect(std::uint32_t level)
{
    if (level >= LevelCount() || !m_levels[level].locked)
        return HR_GFX_INVALID_CALL;
    Level& entry = m_levels[level];
    entry.locked = false;
    // Only the rectangle that was locked is uploaded, and the level already counts as unlocked
    // when the hook runs.
    if (!(entry.lockFlags & GfxLock::ReadOnly))
        OnUpload(level, entry.lockRect);
    return HR_OK;
}

}  // namespace Platform
