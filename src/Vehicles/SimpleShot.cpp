#include "Vehicles/SimpleShot.h"

#include "Render/RenderObjectManager.h"

bool CPSimpleShot::Setup(const std::vector<std::string>& items)
{
    if (CPRenderObjectManager* manager = CPRenderObjectManager::Instance)
        if (const CPPtr<CPGameObject> mesh = manager->Load(ShotItem(items, 1), kRenderOrder))
            CopyFrom(*mesh);
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPSimpleShot::Clone() const
{
    CPPtr<CPSimpleShot> clone = MakeManaged<CPSimpleShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    return clone;
}
