#include "Scene/PhysicData.h"

CPPtr<CPObjectPhysics> CPPhysicData::CopyFor(CPGameObject& owner) const
{
    CPPtr<CPPhysicData> copy = MakeManaged<CPPhysicData>(&owner);
    copy->m_mainRecord = m_mainRecord;
    copy->m_geometryRecords = m_geometryRecords;
    return copy;
}
