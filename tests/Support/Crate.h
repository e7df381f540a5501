// A unit crate standing on the ground at (x, y): one collision box, no shadow, its transform
// up to date, so that a static tree can take it at once.
#pragma once

#include "Core/Obb.h"
#include "Scene/GameObject.h"
#include "Scene/PhysicData.h"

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

// Gives the object a physics description of one cube of that side and mass, without a body yet
// (Enable asks the level's physics for one).
inline CPPtr<CPPhysicData> GiveCubeDescription(CPGameObject& object, float side, float mass)
{
    CPPtr<CPPhysicData> data = MakeManaged<CPPhysicData>(&object);
    SPPhysicShape shape;
    shape.sizeA = shape.sizeB = shape.sizeC = side;
    shape.mass = mass;
    data->MainRecord() = shape;
    data->GeometryRecords().push_back(shape);
    object.SetPhysics(data);
    return data;
}
