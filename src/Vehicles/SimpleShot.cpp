/*
 * Loads the mesh once, in the prototype's Setup; clones copy it from there and do not load it
 * again.
 */
#include "Vehicles/SimpleShot.h"

#include "Vehicles/ShotHelpers.h"

bool CPSimpleShot::Setup(const std::vector<std::string>& items)
{
    CopyMeshInto(*this, ShotItem(items, 1));
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPSimpleShot::Clone() const
{
    CPPtr<CPSimpleShot> clone = MakeManaged<CPSimpleShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    return clone;
}
