// CPRenderable: anything the render block can batch. A renderable answers how it is drawn (its
// draw mode), how much it writes into the shared batch buffers, writes it on request (Fill) and
// names the material it is drawn with. Objects drawn alone also name the chunk they are drawn
// from and are drawn with their owner's world matrix.
#pragma once

#include <cstdint>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"
#include "Render/Vertex.h"
#include "Scene/RenderBody.h"

class CPMaterial;
struct SPRenderChunk;

class CPRenderable : public CPManagedObject, public CPRenderBody {
public:
    enum DrawMode : int {
        kDrawMerged = 0,    // written into the material group's range every frame
        kDrawAlone = 1,     // drawn from its own chunk with its world matrix
        kDrawAnimated = 2,  // drawn alone from the chunk of its current animation frame
    };

    bool IsBatched() const final { return true; }

    virtual int GetDrawMode() const = 0;
    virtual void SetDrawMode(int mode) = 0;
    // What Fill writes in draw mode 0.
    virtual int GetVertexCount() const = 0;
    virtual int GetIndexCount() const = 0;
    // Writes GetVertexCount vertices and GetIndexCount indices (each plus `base`, in 16 bits) at
    // the cursors and returns true, or writes nothing at all and returns false. The vertex cursor
    // may point straight into the device's write-only storage: nothing written there is read back.
    virtual bool Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base) = 0;
    // Asks the memory for what Fill reads, a little before the fill.
    virtual void PrefetchFill() const {}
    // The material; empty when none was set.
    virtual const CPPtr<CPMaterial>& GetMaterial() const = 0;

    // Drawing alone: the chunk to draw now, null when there is none (the object is not drawn).
    virtual const SPRenderChunk* DrawChunk() const { return nullptr; }
    // Drawing alone: the owner's world matrix, copied in whenever the owner rebuilt it.
    const SPMatrix& WorldMatrix() const { return m_world; }
    void SetWorldMatrix(const SPMatrix& world) override { m_world = world; }

private:
    SPMatrix m_world = MatrixIdentity();
};
