/*
 * Flies a streak whose head is tested against the level one step ahead, until it hits something or
 * passes its range. It then stays in its ending state, where the head rests and the tail runs up
 * to it while the streak fades. Head and tail are each kept twice, as a point for drawing and as a
 * distance counter for range and fade, and Advance moves both forms together.
 */
#include "Vehicles/TrasserShot.h"

#include <algorithm>
#include <limits>

#include "Core/GlobalTimer.h"
#include "Core/NumberText.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/ShotHelpers.h"

CPTrasserShot::CPTrasserShot(std::string shotName) : CPFlyingShot(std::move(shotName)), m_quad(ShotRenderObject()) {}

bool CPTrasserShot::Setup(const std::vector<std::string>& items)
{
    ReadFlightItems(items, "Tracer", std::numeric_limits<float>::max());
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
    // A negative range has become the default by now; zero is kept and ends the flight after the
    // first step that moves the head.
    m_range = std::min(m_range, kLongestRange);
    SetUpQuad(*m_quad, m_renderOrder, m_effectName, m_textureName, kStreakCorners);
    return CPShot::Setup(items);
}

// Fields of this class are copied one by one; a new one has to be added here, or clones fly with
// its default.
CPPtr<CPShot> CPTrasserShot::Clone() const
{
    CPPtr<CPTrasserShot> clone = MakeManaged<CPTrasserShot>(GetName());
    CopyFlightInto(*clone, clone->m_quad);
    clone->m_impactKey = m_impactKey;
    clone->m_size = m_size;
    clone->m_impulse = m_impulse;
    clone->m_range = m_range;
    return clone;
}

void CPTrasserShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                           const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    m_headDistance = 0;
    // The streak's length depends on who fires, so m_playerShot must be settled before the launch.
    const float streak = m_size * (m_playerShot ? kPlayerStreak : kEnemyStreak);
    m_tailDistance = streak;
    CPShot::Launch(position, direction, value, owner, 0);
    m_tail = position - direction * streak;
    m_state = kFlying;
    TakeLaunchDamage(value);
    // A pooled tracer comes back with the faded coordinate of its last CatchUp.
    SetStreakHeadU(*m_quad, 1.0f);
}

bool CPTrasserShot::Update()
{
    if (Grounded())
        return false;
    return m_state == kFlying ? Fly() : CatchUp();
}

bool CPTrasserShot::Fly()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed;
    // The stretch is tested before the head moves, so a fast tracer does not skip what lies within
    // one frame's step.
    SPRayQuery query = QueryAhead(step);
    if (CrossLevel(query)) {
        Hit(query, query.hitOwner.Get());
        return true;
    }
    Advance(step);
    BuildStreak();
    // Tested after the move, so the head can pass the range by up to one step.
    if (m_headDistance > m_range) {
        m_state = kEnding;
        m_fadeLength = m_headDistance - m_tailDistance;
    }
    return true;
}

void CPTrasserShot::Advance(float distance)
{
    m_headDistance += distance;
    m_tailDistance += kTailPace * distance;
    m_position += m_direction * distance;
    m_tail += m_direction * (kTailPace * distance);
}

// Ends the flight at the hit. The owner may be null, and then nothing is pushed or damaged, but
// the impact is still spawned.
void CPTrasserShot::Hit(const SPRayQuery& query, CPGameObject* owner)
{
    if (owner)
        Push(*owner, kImpulseScale * m_impulse, query.hitPoint);
    // Measured before the head moves on to the hit, unlike at the end of the range, where it is
    // measured after the step.
    m_fadeLength = m_headDistance - m_tailDistance;
    Advance(query.length);
    BuildStreak();
    m_state = kEnding;
    CPLevelHost* level = CPLevelHost::Current();
    const bool hitsCar = level && owner && owner == level->PlayerCar();
    // An enemy's tracer pushes whatever it hits but damages only the player's car; the player's
    // tracer damages any owner.
    if (owner && (m_playerShot || hitsCar))
        DamageAtHit(*owner, query);
    // Advance has already brought m_position to the end of the query, so the impact appears there.
    Spawn(m_impactKey, m_position, HitNormal(query), -1.0f);
}

// Only the tail moves, at its own pace. Its counter, the head's and the gap stored at the end of
// the flight give the fade, and the tracer is finished once the tail has caught up.
bool CPTrasserShot::CatchUp()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed * kTailPace;
    const SPTailStep next = StepTail(m_tailDistance, m_headDistance, m_fadeLength, step);
    m_tailDistance = next.tailDistance;
    m_tail += m_direction * step;
    BuildStreak();
    SetStreakHeadU(*m_quad, next.fade);
    return !next.caughtUp;
}

void CPTrasserShot::BuildStreak()
{
    WriteStreak(*m_quad, m_tail, m_position, m_size);
    // The streak is written in world positions, so the transform must not count as changed.
    ClearTransformChanged();
}
