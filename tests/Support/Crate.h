// A unit crate standing on the ground at (x, y): one collision box, no shadow, its transform
// up to date, so that a static tree can take it at once.
#pragma once

#include "Core/Obb.h"
#include "Scene/GameObject.h"

inline CPPtr<CPGameObject> UnitCrate(float x, float y, int kind = CPGameObject::kOwnBody)
{
    CPPtr<CPGameObject> crate = MakeManaged<CPGameObject>("crate");
    crate->SetKind(kind);
    const CPObb box(SPVector4(0, 0, 0, 1), SPVector4(0.5f, 0.5f, 0.5f, 0));
    crate->SetBoundingBox(box);
    crate->Boxes().push_back(box);
    crate->SetPosition({x, y, 0.5f});
    crate->SetShadow(false);
    crate->UpdateTransform();
    return crate;
}
