/*
 * Holds the steps that straight-flying shots share, for derived classes to call from their own
 * Setup, Clone, Launch and Update. Set-up fills in side, speed, damage and quad, and a launch may
 * then replace the damage. In flight a shot builds a ray with QueryAhead, passes it to CrossLevel,
 * and on a hit hands the same query to HitNormal and DamageAtHit. StepTail serves the time after
 * the head has stopped.
 */
#include "Vehicles/FlyingShot.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Render/Material.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/ShotHelpers.h"
#include "Vehicles/WeaponsSystem.h"

void CPFlyingShot::ReadFlightItems(const std::vector<std::string>& items, const char* kind, float fastest)
{
    m_playerShot = ShotItem(items, 1) != "enemy";
    m_speed = TextToFloat(ShotItem(items, 2));
    // A slow speed is kept as read, not clamped, because Grounded() tests this same field again at
    // update. A NaN speed counts as grounded too.
    if (Grounded())
        CPLog::Print(CPLog::Instance(), CPLog::kError, "%s %s flies at %f units per second; its shots end at once\n",
                     kind, GetName().c_str(), static_cast<double>(m_speed));
    else
        m_speed = ClampShotNumber(GetName(), "speed", m_speed, kSlowestSpeed, fastest);
    m_damage = TextToFloat(ShotItem(items, 3));
}

void CPFlyingShot::SetUpQuad(CPRenderObject& quad, int renderOrder, const std::string& effect,
                             const std::string& texture, const std::array<SPVector2, 4>& corners)
{
    if (CPMaterialCache::Instance)
        quad.SetMaterial(CPMaterialCache::Instance->GetMaterial(renderOrder, effect, {texture}));
    FillShotQuad(quad, corners);
}

void CPFlyingShot::CopyFlightInto(CPFlyingShot& clone, CPPtr<CPRenderObject>& cloneQuad) const
{
    CopySoundTo(clone);
    clone.CopyFrom(*this);
    if (auto* body = dynamic_cast<CPRenderObject*>(clone.Body().Get()))
        cloneQuad = body;
    clone.m_speed = m_speed;
    clone.m_damage = m_damage;
    clone.m_playerShot = m_playerShot;
}

void CPFlyingShot::TakeLaunchDamage(float value)
{
    // A negative value keeps the damage from the set-up; 0 is a real value and replaces it.
    if (value >= 0)
        m_damage = value;
}

SPRayQuery CPFlyingShot::QueryAhead(float length) const
{
    SPRayQuery query;
    query.origin = m_position;
    query.direction = m_direction;
    query.length = length;
    return query;
}

bool CPFlyingShot::CrossLevel(SPRayQuery& query) const
{
    CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return false;
    return m_playerShot ? level->CrossRay(query) : level->CrossRayWithPlayer(query, true);
}

SPVector3 CPFlyingShot::HitNormal(const SPRayQuery& query)
{
    return {query.hitPlane.a, query.hitPlane.b, query.hitPlane.c};
}

void CPFlyingShot::Push(CPGameObject& hit, float strength, const SPVector3& at) const
{
    const CPPhysicData* data = PhysicDataOf(hit);
    if (data && data->RigidBody())
        data->RigidBody()->ApplyImpulse(m_direction * strength, at);
}

void CPFlyingShot::DamageAtHit(CPGameObject& hit, const SPRayQuery& query) const
{
    const SPVector3 normal = HitNormal(query);
    hit.Damage(query.hitPoint, Vec3Normalize({normal.x, normal.y, 0}), m_damage, 0, false, 0);
}

// With the tail at 2, the head at 10, a fade length of 8 and a step of 2, the tail moves to 4 and
// 6 / 8 = 0.75 of the fade is left. Nothing is stored here, so the caller must keep the returned
// distance.
CPFlyingShot::SPTailStep CPFlyingShot::StepTail(float tailDistance, float headDistance, float fadeLength, float step)
{
    const float moved = tailDistance + step;
    const float fade = fadeLength > 0 ? (headDistance - moved) / fadeLength : 0.0f;
    const bool caughtUp = moved >= headDistance;
    return {caughtUp ? headDistance : moved, fade, caughtUp};
}

void CPFlyingShot::Spawn(const std::string& key, const SPVector3& position, const SPVector3& direction, float value)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(key, position, direction, value, {}, 0);
}
