// CPRenderObject: the render body of a static mesh. Merged (draw mode 0) it writes its vertices,
// moved into the world by its owner's matrix and changed by its vertex effects, into the batch
// every frame; drawn alone (draw mode 1) it is drawn from its own chunk with its world matrix.
// Its vertices are re-transformed only in the first fill after the owner moved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Render/Material.h"
#include "Render/Renderable.h"
#include "Render/VertexEffect.h"

class CPGameObject;

class CPRenderObject : public CPRenderable {
public:
    MANAGED_CLASS(CPRenderObject, "CPRenderObject")

    // An empty object of that owner (may be null), merged, without material or effects.
    explicit CPRenderObject(CPGameObject* owner);

    int GetDrawMode() const override { return m_drawMode; }
    void SetDrawMode(int mode) override { m_drawMode = mode; }
    // The model-space vertices and the indices, which Fill writes in draw mode 0.
    int GetVertexCount() const override { return static_cast<int>(m_vertices.size()); }
    int GetIndexCount() const override { return static_cast<int>(m_indices.size()); }
    // Draw mode 0: the world vertices through the effects, and the indices plus `base`. Writes
    // nothing in other modes, without world vertices, or when the world vertices do not match
    // the vertices the batch made room for.
    bool Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base) override;
    void PrefetchFill() const override;
    const CPPtr<CPMaterial>& GetMaterial() const override { return m_material; }
    const SPRenderChunk* DrawChunk() const override { return m_drawMode == kDrawAlone ? m_chunk : nullptr; }

    // Holds the new material instead of the old one; empty leaves the object without one.
    void SetMaterial(CPPtr<CPMaterial> material);
    // Recomputes the world vertices from the owner's world matrix (draw mode 0 only).
    void TransformVertices();
    // Becomes a copy of the other: its geometry, material, draw mode, chunk and clones of its
    // effects; the world matrix comes with the new owner's next transform.
    void CopyFrom(CPPtr<CPRenderObject> other);
    // The body of a game object of kind 0: its owner, a copy for a clone, and its material.
    void SetBodyOwner(CPGameObject* owner) override { m_owner = owner; }
    CPPtr<CPManagedObject> CloneBody(CPGameObject& owner) const override;
    void SetBodyMaterial(const CPPtr<CPManagedObject>& material) override;
    // Appends an effect, run after those attached before.
    void AddVertexEffect(std::unique_ptr<CPVertexEffect> effect);

    CPGameObject* Owner() const { return m_owner; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }
    bool HasEffects() const { return !m_effects.empty(); }
    const std::vector<std::unique_ptr<CPVertexEffect>>& VertexEffects() const { return m_effects; }
    // The geometry, open to the code that builds it.
    std::vector<SPVertex>& Vertices() { return m_vertices; }
    std::vector<std::uint16_t>& Indices() { return m_indices; }
    std::vector<SPVertex>& WorldVertices() { return m_worldVertices; }
    const std::string& ChunkName() const { return m_chunkName; }
    SPRenderChunk* Chunk() const { return m_chunk; }
    void SetChunk(const std::string& name, SPRenderChunk* chunk);

protected:
    // Deletes the effects and lets the material go; the chunk is the renderer's.
    ~CPRenderObject() override;

private:
    CPGameObject* m_owner;  // not owned
    std::vector<std::unique_ptr<CPVertexEffect>> m_effects;
    std::vector<SPVertex> m_vertices;
    std::vector<std::uint16_t> m_indices;
    std::vector<SPVertex> m_worldVertices;
    CPPtr<CPMaterial> m_material;
    int m_drawMode = kDrawMerged;
    std::string m_chunkName;
    SPRenderChunk* m_chunk = nullptr;  // the renderer's
};
