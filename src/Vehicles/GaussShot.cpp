/*
 * Runs a piercing shot as two states: Fly() moves the head and tests the step ahead until the
 * range is passed, then Fade() moves only the tail. Launch resets the counters and the state, so
 * it must come before the updates. Both states keep distance counters beside the world positions:
 * the counters decide range and fade, the positions only place the beam and the effects.
 */
#include "Vehicles/GaussShot.h"

#include "Core/GlobalTimer.h"
#include "Core/NumberText.h"
#include "Vehicles/ShotHelpers.h"

CPGaussShot::CPGaussShot(std::string shotName) : CPFlyingShot(std::move(shotName)), m_beam(ShotRenderObject()) {}

bool CPGaussShot::Setup(const std::vector<std::string>& items)
{
    ReadFlightItems(items, "Gauss", kFastestSpeed);
    m_halfWidth = TextToFloat(ShotItem(items, 4));
    m_hitEffectKey = ShotItem(items, 8);
    SetUpQuad(*m_beam, TextToInt(ShotItem(items, 7)), ShotItem(items, 6), ShotItem(items, 5), kStreakCorners);
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPGaussShot::Clone() const
{
    CPPtr<CPGaussShot> clone = MakeManaged<CPGaussShot>(GetName());
    CopyFlightInto(*clone, clone->m_beam);
    clone->m_hitEffectKey = m_hitEffectKey;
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
    TakeLaunchDamage(value);
    // An earlier fade leaves the head's texture coordinate shrunk, so a new flight sets it back to
    // full.
    SetStreakHeadU(*m_beam, 1.0f);
}

bool CPGaussShot::Update()
{
    if (Grounded()) {
        m_lastStruck = nullptr;
        return false;
    }
    return m_state == kFlying ? Fly() : Fade();
}

bool CPGaussShot::Fly()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed;
    SPRayQuery query = QueryAhead(step);
    query.ignore = m_lastStruck;
    if (CrossLevel(query)) {
        // The head must move before Strike(), which spawns the effect at the head's position. The
        // rest of the step is dropped: with a step of 10 and a hit at 4, the head moves 4.01 and
        // the range counter grows by 4.
        Advance(query.length, query.length + kPastHit);
        BuildBeam();
        Strike(query);
        return true;
    }
    Advance(step, step);
    BuildBeam();
    if (m_travelled > kRange) {
        m_state = kFading;
        // The gap is fixed here as the fade's full length: after 160 units the tail has done 8,
        // which leaves 152.
        m_fadeLength = m_travelled - m_tailDistance;
        m_lastStruck = nullptr;
        SpawnHitEffect({0, 0, 1});
    }
    return true;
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
    m_lastStruck = query.hitOwner;
    if (CPGameObject* struck = query.hitOwner.Get())
        DamageAtHit(*struck, query);
    SpawnHitEffect(HitNormal(query));
}

void CPGaussShot::SpawnHitEffect(const SPVector3& direction) const
{
    Spawn(m_hitEffectKey, m_position, direction, -1.0f);
}

bool CPGaussShot::Fade()
{
    // The tail keeps its flight pace: at speed 1000 it covers 50 units per second, so a gap of 152
    // closes in about 3 seconds.
    const float step = CPGlobalTimer::DeltaTime * m_speed * kTailPace;
    const SPTailStep next = StepTail(m_tailDistance, m_travelled, m_fadeLength, step);
    m_tailDistance = next.tailDistance;
    m_tailPosition += m_direction * step;
    BuildBeam();
    SetStreakHeadU(*m_beam, next.fade);
    return !next.caughtUp;
}

void CPGaussShot::BuildBeam()
{
    WriteStreak(*m_beam, m_tailPosition, m_position, m_halfWidth);
    ClearTransformChanged();
}
