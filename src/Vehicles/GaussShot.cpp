#include "Vehicles/GaussShot.h"

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Render/Material.h"
#include "Scene/RayQuery.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/ShotHelpers.h"
#include "Vehicles/WeaponsSystem.h"

CPGaussShot::CPGaussShot(std::string shotName) : CPShot(std::move(shotName)), m_beam(ShotRenderObject()) {}

bool CPGaussShot::Setup(const std::vector<std::string>& items)
{
    m_playerShot = ShotItem(items, 1) != "enemy";
    m_speed = TextToFloat(ShotItem(items, 2));
    if (!(m_speed >= kSlowestSpeed))
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Gauss %s flies at %f units per second; its shots end at once\n",
                     GetName().c_str(), static_cast<double>(m_speed));
    else
        m_speed = ClampShotNumber(GetName(), "speed", m_speed, kSlowestSpeed, kFastestSpeed);
    m_damage = TextToFloat(ShotItem(items, 3));
    m_halfWidth = TextToFloat(ShotItem(items, 4));
    if (CPMaterialCache::Instance)
        m_beam->SetMaterial(CPMaterialCache::Instance->GetMaterial(TextToInt(ShotItem(items, 7)), ShotItem(items, 6),
                                                                   {ShotItem(items, 5)}));
    m_hitEffectKey = ShotItem(items, 8);
    FillShotQuad(*m_beam, kStreakCorners);
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPGaussShot::Clone() const
{
    CPPtr<CPGaussShot> clone = MakeManaged<CPGaussShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    // The copied body is the clone's own beam.
    if (auto* body = dynamic_cast<CPRenderObject*>(clone->Body().Get()))
        clone->m_beam = body;
    clone->m_speed = m_speed;
    clone->m_damage = m_damage;
    clone->m_hitEffectKey = m_hitEffectKey;
    clone->m_playerShot = m_playerShot;
    clone->m_halfWidth = m_halfWidth;
    return clone;
}

void CPGaussShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                         const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    m_travelled = 0;
    m_tailDistance = 0;
    CPShot::Launch(position, direction, value, owner, 0);
    m_tailPosition = position;
    m_state = kFlying;
    m_lastStruck = nullptr;
    if (value >= 0)
        m_damage = value;
    SetStreakHeadU(*m_beam, 1.0f);
}

bool CPGaussShot::Update()
{
    if (!(m_speed >= kSlowestSpeed)) {
        m_lastStruck = nullptr;
        return false;
    }
    return m_state == kFlying ? Fly() : Fade();
}

bool CPGaussShot::Fly()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed;
    SPRayQuery query;
    query.origin = m_position;
    query.direction = m_direction;
    query.length = step;
    query.ignore = m_lastStruck;
    if (CrossLevel(query)) {
        Advance(query.length, query.length + kPastHit);
        BuildBeam();
        Strike(query);
        return true;
    }
    Advance(step, step);
    BuildBeam();
    if (m_travelled > kRange) {
        m_state = kFading;
        m_fadeLength = m_travelled - m_tailDistance;
        m_lastStruck = nullptr;
        SpawnHitEffect({0, 0, 1});
    }
    return true;
}

bool CPGaussShot::CrossLevel(SPRayQuery& query) const
{
    CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return false;
    return m_playerShot ? level->CrossRay(query) : level->CrossRayWithPlayer(query, true);
}

void CPGaussShot::Advance(float distance, float headDistance)
{
    m_travelled += distance;
    m_tailDistance += kTailPace * distance;
    m_position += m_direction * headDistance;
    m_tailPosition += m_direction * (kTailPace * distance);
}

void CPGaussShot::Strike(const SPRayQuery& query)
{
    const SPVector3 normal{query.hitPlane.a, query.hitPlane.b, query.hitPlane.c};
    m_lastStruck = query.hitOwner;
    if (CPGameObject* struck = query.hitOwner.Get())
        struck->Damage(query.hitPoint, Vec3Normalize({normal.x, normal.y, 0}), m_damage, 0, false, 0);
    SpawnHitEffect(normal);
}

void CPGaussShot::SpawnHitEffect(const SPVector3& direction) const
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(m_hitEffectKey, m_position, direction, -1.0f, {}, 0);
}

bool CPGaussShot::Fade()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed * kTailPace;
    m_tailDistance += step;
    // A flight with no beam left to fade over.
    const float fade = m_fadeLength > 0 ? (m_travelled - m_tailDistance) / m_fadeLength : 0.0f;
    const bool caughtUp = m_tailDistance >= m_travelled;
    if (caughtUp)
        m_tailDistance = m_travelled;
    m_tailPosition += m_direction * step;
    BuildBeam();
    SetStreakHeadU(*m_beam, fade);
    return !caughtUp;
}

void CPGaussShot::BuildBeam()
{
    WriteStreak(*m_beam, m_tailPosition, m_position, m_halfWidth);
    ClearTransformChanged();
}
