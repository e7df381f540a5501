// Render blocks: the per-frame geometry batch. Game code submits game objects, object trees or
// renderables; the block files each renderable in the geometry group (CPIVBlock) of its material.
// At the start of the renderer's next update the block writes every group into its shared vertex
// and index buffer, so that each material's merged geometry is one range drawn with one call,
// and lists the objects drawn alone by chunk. It then hands each material its group, which queues
// the material in the renderer. After the frame is presented the block is cleared.
//
// Groups and their arrays are kept from frame to frame, so a steady scene allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Core/ManagedObject.h"
#include "Render/DeviceListener.h"

namespace Platform {
class GfxIndexBuffer;
class GfxVertexBuffer;
}  // namespace Platform

class CPGameObject;
class CPIVertexBuffer;
class CPMaterial;
class CPRenderable;
struct SPRenderChunk;

// ---------------------------------------------------------------------------------------------
// CPIVBlock: the objects of one material in one frame, and where they were written.
// ---------------------------------------------------------------------------------------------
class CPIVBlock : public CPManagedObject, public CPDeviceListener {
public:
    MANAGED_CLASS(CPIVBlock, "CPIVBlock")

    explicit CPIVBlock(const CPPtr<CPIVertexBuffer>& buffer);

    // Appends the renderable with a reference; a merged one adds its counts to the group's.
    void Add(CPRenderable* renderable);

    void OnLostDevice() override { m_written = false; }
    void OnResetDevice() override {}

    // Clear: no objects, not written, zero counts; the alone list stays until the next pack.
    void Reset();

    // --- Packing (CPIVertexBuffer::Pack) ------------------------------------------------------
    void SetRange(Platform::GfxVertexBuffer* vertexBuffer, Platform::GfxIndexBuffer* indexBuffer, int firstIndex,
                  int firstVertex);
    // Empties the alone list before the objects are filed again.
    void BeginAlone();
    // Files an object for drawing alone under the chunk it draws now; one without a chunk is
    // not drawn and not filed.
    void FileAlone(CPRenderable& object);
    // Stores what was written, orders the alone list by chunk and marks the group written.
    void FinishPack(int vertexCount, int indexCount);

    // --- Read by the frame --------------------------------------------------------------------
    bool IsWritten() const { return m_written; }
    int FirstVertex() const { return m_firstVertex; }
    int FirstIndex() const { return m_firstIndex; }
    int IndexCount() const { return m_indexCount; }
    int VertexCount() const { return m_vertexCount; }
    Platform::GfxVertexBuffer* DeviceVertexBuffer() const { return m_deviceVertexBuffer; }
    Platform::GfxIndexBuffer* DeviceIndexBuffer() const { return m_deviceIndexBuffer; }
    // The objects drawn alone, objects of one chunk together.
    const std::vector<CPPtr<CPRenderable>>& Alone() const { return m_alone; }
    const std::vector<CPPtr<CPRenderable>>& Objects() const { return m_objects; }

protected:
    ~CPIVBlock() override = default;

private:
    struct SPAloneEntry {
        const SPRenderChunk* chunk;
        int order;
        CPRenderable* object;
    };

    int m_firstVertex = 0;
    int m_firstIndex = 0;
    int m_indexCount = 0;
    int m_vertexCount = 0;
    bool m_written = false;
    std::vector<CPPtr<CPRenderable>> m_alone;
    CPPtr<CPIVertexBuffer> m_vertexBuffer;
    std::vector<CPPtr<CPRenderable>> m_objects;
    Platform::GfxVertexBuffer* m_deviceVertexBuffer = nullptr;  // no reference
    Platform::GfxIndexBuffer* m_deviceIndexBuffer = nullptr;    // no reference
    std::vector<SPAloneEntry> m_aloneOrder;                      // kept for its capacity
};

// ---------------------------------------------------------------------------------------------
// CPRenderBlock: the batch of one frame.
// ---------------------------------------------------------------------------------------------
class CPRenderBlock : public CPManagedObject, public CPDeviceListener {
public:
    MANAGED_CLASS(CPRenderBlock, "CPRenderBlock")

    CPRenderBlock();

    // Makes a new buffer (replacing any earlier one) and creates it; on failure the block is
    // left without a buffer, draws no batched geometry and returns false.
    bool CreateBuffer(bool isStatic, int vertexCount, int indexCount);

    // Submits a visible object: its body under the body's material, or a light's record.
    void AddObject(const CPPtr<CPGameObject>& object);
    // Submits a visible object and, recursively, its children; an invisible one hides its tree.
    void AddObjectTree(const CPPtr<CPGameObject>& object);
    // AddObjectTree for each object of the list, in its order.
    void AddObjectTrees(const std::vector<CPPtr<CPGameObject>>& objects);
    // Submits the body of a visible shadow-casting object under another material (the shadows).
    void AddObjectWithMaterial(const CPPtr<CPMaterial>& material, const CPPtr<CPGameObject>& object);
    void AddObjectTreeWithMaterial(const CPPtr<CPMaterial>& material, const CPPtr<CPGameObject>& object);
    // Submits a renderable under its own material, without visibility or kind tests.
    void AddRenderable(const CPPtr<CPRenderable>& renderable);

    // Empties this frame's groups (kept for reuse) and marks the block dirty.
    void Clear();
    // Puts the block on the renderer's pending list and hands every group to its material.
    void Enqueue();
    // Writes this frame's groups into the buffer, when dirty.
    void Rewrite();

    void OnLostDevice() override { m_dirty = true; }
    void OnResetDevice() override {}

    CPIVertexBuffer* Buffer() const { return m_vertexBuffer.Get(); }
    bool IsDirty() const { return m_dirty; }
    // The group of a material, or null when the block never filed anything under it.
    CPIVBlock* GroupOf(const CPMaterial* material) const;
    int FrameGroupCount() const { return static_cast<int>(m_frameGroups.size()); }

protected:
    // Clears, lets the materials and the groups go, then the buffer.
    ~CPRenderBlock() override;

private:
    struct SPGroupEntry {
        CPPtr<CPMaterial> material;  // the key's reference, held until the block dies
        CPPtr<CPIVBlock> group;
        bool inFrame;  // listed in the frame groups
    };
    struct SPFrameGroup {
        CPMaterial* material;
        SPGroupEntry* entry;  // map nodes stay where they are
    };
    // A root of AddObjectTrees: its batched body and the body's material when it is visible.
    struct SPRoot {
        CPGameObject* object;
        CPMaterial* material;
        CPRenderable* body;
    };
    static constexpr std::size_t kRootRun = 16;

    // Files a renderable under a material, making the material's group on first use.
    void File(CPMaterial* material, CPRenderable* renderable);
    SPGroupEntry& GroupEntry(CPMaterial* material);
    void AddObjectBody(CPGameObject& object);
    void AddBodyWithMaterial(CPMaterial* material, CPGameObject& object);
    void AddTree(CPGameObject& object);
    void AddTreeWithMaterial(CPMaterial* material, CPGameObject& object);

    CPPtr<CPIVertexBuffer> m_vertexBuffer;
    // The groups of this frame, in the order their materials were first used in it.
    std::vector<SPFrameGroup> m_frameGroups;
    std::unordered_map<const CPMaterial*, SPGroupEntry> m_groups;
    const CPMaterial* m_lastMaterial = nullptr;  // the material filed last and its entry
    SPGroupEntry* m_lastEntry = nullptr;
    bool m_dirty = true;
};
