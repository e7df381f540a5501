// CPIVertexBuffer: the store that batched geometry is written into every frame. It holds one pair
// (static) or two pairs (dynamic) of default-pool vertex and 16-bit index buffers. A writer locks
// the current pair, writes at the two cursors and unlocks; a dynamic buffer then moves on to the
// other pair, so consecutive fills go to different buffers. As a device listener it lets its
// buffers go when the device is lost and makes them again after a reset.
//
// Nothing is ever written through the cursors unless the pair is locked: a lock of missing or
// lost buffers fails, and writers check IsLocked. A frame makes at most one fill per pair
// (ResetFillCount starts the count), so no fill overwrites a range drawn in the same frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Core/ManagedObject.h"
#include "Platform/Gfx.h"
#include "Render/DeviceListener.h"
#include "Render/Vertex.h"

class CPIVBlock;

class CPIVertexBuffer : public CPManagedObject, public CPDeviceListener {
public:
    MANAGED_CLASS(CPIVertexBuffer, "CPIVertexBuffer")

    static constexpr int kDefaultVertexCapacity = 65536;
    static constexpr int kDefaultIndexCapacity = 262144;
    // The most vertices one fill can address with 16-bit indices.
    static constexpr int kAddressableVertices = 65536;

    CPIVertexBuffer() = default;

    // Makes the buffers of every pair on the renderer's device, vertexCount vertices and
    // indexCount indices each (0: the defaults). False when buffers already exist, a count is
    // negative or too large, or any creation failed; the buffers made stay.
    bool Create(bool isStatic, int vertexCount, int indexCount);
    // Locks the current pair with discard, vertexCount x 48 bytes and indexCount x 2 bytes
    // (0: the whole buffer), and sets the cursors and counts to its start. False when already
    // locked, when the pair's buffers are missing or when a lock fails.
    bool Lock(int vertexCount, int indexCount);
    // Reports every written index that points past the written vertices, unlocks and moves on
    // to the next pair. Does nothing when not locked: there is nothing to check.
    void Unlock();
    // Writes one geometry group at the cursors: into the current fill when it fits, else into a
    // fresh fill of the other pair while the frame has one left; merged objects that still do
    // not fit are left out of this frame. Files the objects drawn alone. Nothing is written and
    // the group stays unwritten while the buffer is not locked.
    void Pack(CPIVBlock& group);

    // Unlocks without the index check and lets every buffer go.
    void OnLostDevice() override;
    // Makes the buffers again with the settings of the last Create.
    void OnResetDevice() override;

    // Starts a frame's count of fills; a frame makes at most PairCount fills.
    void ResetFillCount() { m_fills = 0; }
    int FillsLeft() const { return m_pairCount - m_fills; }

    // Whether `vertices` and `indices` more still fit in the current fill.
    bool Fits(int vertices, int indices) const;

    bool IsLocked() const { return m_locked; }
    int PairCount() const { return m_pairCount; }
    int Current() const { return m_current; }
    Platform::GfxVertexBuffer* VertexBuffer(int pair) const { return m_vertexBuffers[pair].get(); }
    Platform::GfxIndexBuffer* IndexBuffer(int pair) const { return m_indexBuffers[pair].get(); }

protected:
    // Unlocks when locked and releases the buffers.
    ~CPIVertexBuffer() override;

private:
    bool CreatePair(int pair, Platform::GfxDevice& device);
    void CheckIndices() const;
    void UnlockPair();
    void ReleaseBuffers();
    // The limit of vertices per fill: the capacity, at most what 16-bit indices address.
    int VertexLimit() const;
    void WriteMerged(CPIVBlock& group);

    std::array<std::shared_ptr<Platform::GfxVertexBuffer>, 2> m_vertexBuffers;
    std::array<std::shared_ptr<Platform::GfxIndexBuffer>, 2> m_indexBuffers;
    int m_current = 0;
    int m_pairCount = 0;
    bool m_static = false;
    bool m_locked = false;
    int m_indexCapacity = kDefaultIndexCapacity;
    int m_vertexCapacity = kDefaultVertexCapacity;
    SPVertex* m_vertexCursor = nullptr;
    std::uint16_t* m_indexCursor = nullptr;
    SPVertex* m_vertexStart = nullptr;
    std::uint16_t* m_indexStart = nullptr;
    int m_indicesWritten = 0;
    int m_verticesWritten = 0;
    int m_fills = 0;
};
