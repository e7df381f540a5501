// CPRenderBody: what a game object asks of its render body. The scene knows bodies only through
// this base, so a game object needs nothing of the renderer to be a game object; the renderer's
// drawables derive from it.
#pragma once

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

class CPRenderBody : public CPManagedObject {
public:
    // The owner's world matrix, copied in whenever the owner rebuilds its transform.
    const SPMatrix& WorldMatrix() const { return m_world; }
    void SetWorldMatrix(const SPMatrix& world) { m_world = world; }

private:
    SPMatrix m_world = MatrixIdentity();
};
