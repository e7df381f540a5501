/*
 * Takes a mine from its configured text line to its end. Setup fills a template, Clone copies the
 * settings into a new shot, Launch drops that shot as a body, and Update counts its time and looks
 * for enemies. The physics moves the mine in between, so the trigger check reads a position copied
 * back from the body. Both endings pass through RemoveBody, and the false that Update then returns
 * marks the shot as finished.
 */
#include "Vehicles/MineShot.h"

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/ShotHelpers.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

bool CPMineShot::Setup(const std::vector<std::string>& items)
{
    const std::string& key = GetName();
    const SPMineInfo* record = CPGameData::Instance ? CPGameData::Instance->Mines().Find(key) : nullptr;
    if (record)
        m_triggerRadius = record->triggerRadius;
    else
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Mine %s has no mine record; no enemy sets it off\n",
                     key.c_str());
    CopyMeshInto(*this, key + ".rdf");
    m_explosionKey = ShotItem(items, 1);
    m_lifetime = ClampShotNumber(key, "lifetime", TextToFloat(ShotItem(items, 2)), 0, kLongestLife);
    m_explodeOnTimeout = ShotItem(items, 3) == "timer";
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPMineShot::Clone() const
{
    CPPtr<CPMineShot> clone = MakeManaged<CPMineShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    clone->m_triggerRadius = m_triggerRadius;
    clone->m_explosionKey = m_explosionKey;
    clone->m_lifetime = m_lifetime;
    clone->m_explodeOnTimeout = m_explodeOnTimeout;
    return clone;
}

void CPMineShot::Launch(const SPVector3& position, const SPVector3& direction, float, const CPPtr<CPGameObject>&,
                        std::uint32_t)
{
    SetPosition(position);
    SetRotation(SPQuaternion());
    UpdateTransform();
    // A mine launched again still holds the time of its last life, so the count starts over here.
    m_timer = 0;
    if (Physics())
        Physics()->Enable();
    if (CPPhysics::Instance)
        CPPhysics::Instance->TrackObject(*this);
    const CPPhysicData* data = PhysicDataOf(*this);
    if (data && data->RigidBody())
        data->RigidBody()->ApplyImpulse(direction * kDropPush, position);
}

bool CPMineShot::Update()
{
    // Tested before the frame time is added, so a lifetime of 0 ends the mine at its first update,
    // before it looks for enemies.
    if (m_timer >= m_lifetime) {
        if (m_explodeOnTimeout)
            return GoOff(kTimeoutDirection);
        RemoveBody();
        return false;
    }
    m_timer += CPGlobalTimer::DeltaTime;
    CastShadow();
    if (EnemyInReach())
        return GoOff(kTriggeredDirection);
    return true;
}

void CPMineShot::CastShadow()
{
    CPPtr<CPMaterial> shadow(dynamic_cast<CPMaterial*>(ShadowMaterial().Get()));
    if (!shadow || !CPRender::Instance)
        return;
    if (CPPtr<CPRenderBlock> block = CPRender::Instance->GetDynamicBlock())
        block->AddObjectWithMaterial(shadow, CPPtr<CPGameObject>(this));
}

bool CPMineShot::EnemyInReach()
{
    const CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return false;
    m_near.clear();
    level->QuerySphere(GetPosition(), m_triggerRadius, m_near);
    bool found = false;
    for (const CPPtr<CPGameObject>& object : m_near)
        found = found || object->Controller() != nullptr;
    // Emptied again at once so that no references to nearby objects are held until the next
    // update; the vector keeps its capacity.
    m_near.clear();
    return found;
}

bool CPMineShot::GoOff(const SPVector3& direction)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(m_explosionKey, GetPosition(), direction, -1.0f, {}, 0);
    RemoveBody();
    return false;
}

void CPMineShot::RemoveBody()
{
    if (Physics())
        Physics()->Disable();
    // Also ends the tracking, which holds a plain pointer; otherwise the physics would go on
    // visiting a finished mine.
    if (CPPhysics::Instance)
        CPPhysics::Instance->DeactivateObject(*this);
}
