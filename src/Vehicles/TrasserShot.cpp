#include "Vehicles/TrasserShot.h"

#include <algorithm>
#include <limits>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Render/Material.h"
#include "Scene/RayQuery.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/ShotHelpers.h"
#include "Vehicles/WeaponsSystem.h"

CPTrasserShot::CPTrasserShot(std::string shotName) : CPShot(std::move(shotName)), m_quad(ShotRenderObject()) {}

bool CPTrasserShot::Setup(const std::vector<std::string>& items)
{
    m_playerShot = ShotItem(items, 1) != "enemy";
    m_speed = TextToFloat(ShotItem(items, 2));
    m_damage = TextToFloat(ShotItem(items, 3));
    // A negative half width would start the tail's counter below the head's by the streak's length,
    // for a large one so far below that the tail never catches up.
    m_size = ClampShotNumber(GetName(), "half width", TextToFloat(ShotItem(items, 4)), 0,
                             std::numeric_limits<float>::max());
    m_textureName = ShotItem(items, 5);
    m_effectName = ShotItem(items, 6);
    m_renderOrder = TextToInt(ShotItem(items, 7));
    m_impactKey = ShotItem(items, 8);
    m_impulse = TextToFloat(ShotItem(items, 9));
    m_range = TextToFloat(ShotItem(items, 10));
    if (m_range < 0)
        m_range = kDefaultRange;
    m_range = std::min(m_range, kLongestRange);
    if (m_speed < kSlowestSpeed)
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Tracer %s flies at %f units per second; its shots end at once\n",
                     GetName().c_str(), static_cast<double>(m_speed));
    if (CPMaterialCache::Instance)
        m_quad->SetMaterial(CPMaterialCache::Instance->GetMaterial(m_renderOrder, m_effectName, {m_textureName}));
    FillShotQuad(*m_quad, kStreakCorners);
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPTrasserShot::Clone() const
{
    CPPtr<CPTrasserShot> clone = MakeManaged<CPTrasserShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    // The copied body is the clone's own quad.
    if (auto* body = dynamic_cast<CPRenderObject*>(clone->Body().Get()))
        clone->m_quad = body;
    clone->m_speed = m_speed;
    clone->m_damage = m_damage;
    clone->m_impactKey = m_impactKey;
    clone->m_playerShot = m_playerShot;
    clone->m_size = m_size;
    clone->m_impulse = m_impulse;
    clone->m_range = m_range;
    return clone;
}

void CPTrasserShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                           const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    m_headDistance = 0;
    const float streak = m_size * (m_playerShot ? kPlayerStreak : kEnemyStreak);
    m_tailDistance = streak;
    CPShot::Launch(position, direction, value, owner, 0);
    m_tail = position - direction * streak;
    m_state = kFlying;
    if (value >= 0)
        m_damage = value;
    SetStreakHeadU(*m_quad, 1.0f);
}

bool CPTrasserShot::Update()
{
    if (m_speed < kSlowestSpeed)
        return false;
    return m_state == kFlying ? Fly() : CatchUp();
}

bool CPTrasserShot::Fly()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed;
    SPRayQuery query;
    query.origin = m_position;
    query.direction = m_direction;
    query.length = step;
    if (CrossLevel(query)) {
        Hit(query, query.hitOwner.Get());
        return true;
    }
    Advance(step);
    BuildStreak();
    if (m_headDistance > m_range) {
        m_state = kEnding;
        m_fadeLength = m_headDistance - m_tailDistance;
    }
    return true;
}

bool CPTrasserShot::CrossLevel(SPRayQuery& query) const
{
    CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return false;
    return m_playerShot ? level->CrossRay(query) : level->CrossRayWithPlayer(query, true);
}

void CPTrasserShot::Advance(float distance)
{
    m_headDistance += distance;
    m_tailDistance += kTailPace * distance;
    m_position += m_direction * distance;
    m_tail += m_direction * (kTailPace * distance);
}

void CPTrasserShot::Hit(const SPRayQuery& query, CPGameObject* owner)
{
    if (owner) {
        const CPPhysicData* data = PhysicDataOf(*owner);
        if (data && data->RigidBody())
            data->RigidBody()->ApplyImpulse(m_direction * (kImpulseScale * m_impulse), query.hitPoint);
    }
    m_fadeLength = m_headDistance - m_tailDistance;
    Advance(query.length);
    BuildStreak();
    m_state = kEnding;
    const SPVector3 normal{query.hitPlane.a, query.hitPlane.b, query.hitPlane.c};
    CPLevelHost* level = CPLevelHost::Current();
    const bool hitsCar = level && owner && owner == level->PlayerCar();
    if (owner && (m_playerShot || hitsCar))
        owner->Damage(query.hitPoint, Vec3Normalize({normal.x, normal.y, 0}), m_damage, 0, false, 0);
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(m_impactKey, m_position, normal, -1.0f, {}, 0);
}

bool CPTrasserShot::CatchUp()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed * kTailPace;
    m_tailDistance += step;
    // A flight ended in its first frame has no streak left to fade over.
    const float fade = m_fadeLength > 0 ? (m_headDistance - m_tailDistance) / m_fadeLength : 0.0f;
    const bool caughtUp = m_tailDistance >= m_headDistance;
    if (caughtUp)
        m_tailDistance = m_headDistance;
    m_tail += m_direction * step;
    BuildStreak();
    SetStreakHeadU(*m_quad, fade);
    return !caughtUp;
}

void CPTrasserShot::BuildStreak()
{
    WriteStreak(*m_quad, m_tail, m_position, m_size);
    ClearTransformChanged();
}
