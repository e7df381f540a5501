/*
 * Flies two kinds of rocket on a shared base that reads their items, copies them to clones, emits
 * the trail and explodes. Launch resets the clocks; Update then casts a ray over the coming step
 * and returns false when the flight ends. The arc is computed from the flight time and a fixed
 * launch point, while the homing rocket steers and advances m_position step by step. In both, the
 * flight clock runs at twice the frame time.
 */
#include "Vehicles/RocketShot.h"

#include <cmath>
#include <cstdio>

#include "Core/GlobalTimer.h"
#include "Core/NumberText.h"
#include "Core/Utilities.h"
#include "Render/ParticlesManager.h"
#include "Scene/RayQuery.h"
#include "Script/ScriptHandle.h"
#include "Script/ScriptManager.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/ShotHelpers.h"
#include "Vehicles/WeaponsSystem.h"

bool CPRocketBase::Setup(const std::vector<std::string>& items)
{
    const std::string& key = GetName();
    CopyMeshInto(*this, ShotItem(items, 1));
    m_playerShot = ShotItem(items, 2) != "enemy";
    m_speed = ClampShotNumber(key, "speed", TextToFloat(ShotItem(items, 3)), kSlowestSpeed, kFastestSpeed);
    m_damage = TextToFloat(ShotItem(items, 4));
    m_explosionKey = ShotItem(items, 5);
    m_trail.name = ShotItem(items, 6);
    m_trail.size = TextToFloat(ShotItem(items, 7));
    m_trail.life = TextToFloat(ShotItem(items, 8));
    m_trail.fade = true;
    // Held above 0 because the trail loops advance by this amount and would not end with 0.
    m_trailInterval = ClampShotNumber(key, "trail interval", TextToFloat(ShotItem(items, 9)), kShortestTrail,
                                      kFastestSpeed);
    m_rayExtra = ClampShotNumber(key, "ray extra", TextToFloat(ShotItem(items, 10)), 0, kFastestSpeed);
    return CPShot::Setup(items);
}

void CPRocketBase::CopyRocketTo(CPRocketBase& clone) const
{
    CopySoundTo(clone);
    clone.CopyFrom(*this);
    clone.m_speed = m_speed;
    clone.m_damage = m_damage;
    clone.m_explosionKey = m_explosionKey;
    clone.m_playerShot = m_playerShot;
    clone.m_rayExtra = m_rayExtra;
    clone.m_trail.name = m_trail.name;
    clone.m_trail.size = m_trail.size;
    clone.m_trail.life = m_trail.life;
    clone.m_trail.fade = m_trail.fade;
    clone.m_trailInterval = m_trailInterval;
}

void CPRocketBase::ResetFlight(float value)
{
    m_flightTime = 0;
    m_lastTrail = 0;
    if (value >= 0)
        m_damage = value;
}

void CPRocketBase::EmitTrail(const SPVector3& at)
{
    if (!CPParticlesManager::Instance)
        return;
    m_trail.position = at;
    CPParticlesManager::Instance->Spawn(m_trail);
}

// An owner with a script is sent "shot" with two handles and the damage as one comma-separated
// text, where 25 reads 25.000000. A hit without an owner only explodes.
void CPRocketBase::Impact(const SPRayQuery& query, const SPVector3& at)
{
    if (CPGameObject* owner = query.hitOwner.Get()) {
        CPPtr<CPLuaScript> script = owner->GetScript();
        if (script && CPScriptManager::Instance) {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%f", static_cast<double>(m_damage));
            CPScriptManager::Instance->SendCommandByObject(
                script, "shot", HandleToText(owner) + "," + HandleToText(query.hitObject.Get()) + "," + amount);
        }
        // Set before Explode, whose shot does the damage, so that a killing blast finds the flag.
        owner->SetGibOnDeath(true);
    }
    Explode(at);
}

void CPRocketBase::Explode(const SPVector3& at)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(m_explosionKey, at, m_direction, Value(), {}, 0);
}

void CPRocketBase::TurnAlong(const SPVector3& direction) { SetRotation(RotationOntoDirection(direction)); }

// ---------------------------------------------------------------------------------------------
// CPRocketShot

CPPtr<CPShot> CPRocketShot::Clone() const
{
    CPPtr<CPRocketShot> clone = MakeManaged<CPRocketShot>(GetName());
    CopyRocketTo(*clone);
    return clone;
}

void CPRocketShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                          const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    ResetFlight(value);
    // At speed 20 and elevation 0.5 this gives about 17.6 across and 9.6 up; the arc lands at 9.6
    // / 4.9, about 1.96 on the flight clock or 0.98 real seconds.
    m_horizontalSpeed = std::cos(direction.z) * m_speed;
    m_verticalSpeed = std::sin(direction.z) * m_speed;
    // Without a heading the arc goes straight up and down.
    CPShot::Launch(position, Vec3Normalize({direction.x, direction.y, 0}), value, owner, 0);
}

// m_position stays at the launch point for the whole flight, and its height is not used.
SPVector3 CPRocketShot::PointAt(float time) const
{
    const float across = m_horizontalSpeed * time;
    return {m_position.x + across * m_direction.x, m_position.y + across * m_direction.y,
            m_verticalSpeed * time - kHalfGravity * time * time};
}

bool CPRocketShot::Update()
{
    const SPVector3 from = PointAt(m_flightTime);
    m_flightTime += 2 * CPGlobalTimer::DeltaTime;
    const SPVector3 to = PointAt(m_flightTime);
    // Held at height 0 for the ray and the mesh; the landing test needs the unheld to.z.
    const SPVector3 onGround{to.x, to.y, std::max(to.z, 0.0f)};
    const SPVector3 step = onGround - from;
    SPRayQuery query;
    query.origin = from;
    query.direction = Vec3Normalize(step);
    query.length = Vec3Length(step) + m_rayExtra;
    CPLevelHost* level = CPLevelHost::Current();
    if (level && (m_playerShot ? level->CrossRay(query) : level->CrossRayWithPlayer(query, false))) {
        Impact(query, from + query.direction * query.length);
        return false;
    }
    TurnAlong(step);
    // Catches up on the trail points due, each at its own moment on the arc. With interval 0.1,
    // last trail 0.3 and clock 0.55 it emits at 0.3 and 0.4, and 0.5 waits.
    while (m_flightTime - m_lastTrail >= m_trailInterval) {
        EmitTrail(PointAt(m_lastTrail));
        m_lastTrail += m_trailInterval;
    }
    SetPosition(onGround);
    UpdateTransform();
    // A height that is not a number has landed too.
    if (!(to.z > 0)) {
        Explode(onGround);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CPSRocketShot

CPPtr<CPShot> CPSRocketShot::Clone() const
{
    CPPtr<CPSRocketShot> clone = MakeManaged<CPSRocketShot>(GetName());
    CopyRocketTo(*clone);
    return clone;
}

void CPSRocketShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                           const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    m_distance = 0;
    ResetFlight(value);
    m_target = nullptr;
    CPShot::Launch(position, direction, value, owner, 0);
    // The steps, the ray and the angle in TurnTowardTarget count on unit length.
    m_direction = Vec3Normalize(m_direction);
    // The first trail runs from here, not from where this object ended its last flight.
    SetPosition(position);
}

bool CPSRocketShot::Update()
{
    if (m_playerShot)
        ChooseTarget();
    if (m_target)
        TurnTowardTarget();
    TurnAlong(m_direction);
    const float dt = CPGlobalTimer::DeltaTime;
    m_flightTime += 2 * dt;
    const float step = dt * m_speed;
    const SPVector3 from = m_position;
    SPRayQuery query;
    query.origin = from;
    query.direction = m_direction;
    query.length = step + m_rayExtra;
    CPLevelHost* level = CPLevelHost::Current();
    const bool hit = level && (m_playerShot ? level->CrossRay(query) : level->CrossRayWithPlayer(query, true));
    m_position += m_direction * step;
    // The object still stands at its previous place, so the trail fills the stretch up to
    // m_position; SetPosition must come after.
    if (!hit && GetName() != kTraillessKey)
        EmitTrailAlong(GetPosition());
    SetPosition(m_position);
    m_distance += step;
    // Goes ahead of the hit test: an update that passes the range explodes at the new place
    // without telling a script.
    if (m_distance > kRange) {
        m_target = nullptr;
        Explode(m_position);
        return false;
    }
    if (hit) {
        Impact(query, from + m_direction * query.length);
        m_target = nullptr;
        UpdateTransform();
        return false;
    }
    UpdateTransform();
    return true;
}

void CPSRocketShot::ChooseTarget()
{
    const CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return;
    const SPVector3 a = Vec3TransformNormal(m_direction, MatrixRotationZ(kWedgeHalfAngle));
    const SPVector3 b = Vec3TransformNormal(m_direction, MatrixRotationZ(-kWedgeHalfAngle));
    const SPVector3& p = m_position;
    m_inWedge.clear();
    // Each line is A, B, C with Ax + By + C = 0 through the rocket: an edge along (1, 0) at (2, 3)
    // gives 0, -1, 3, that is y = 3. Height plays no part in the wedge.
    level->QueryBetweenLines({a.y, -a.x, a.x * p.y - a.y * p.x}, {b.y, -b.x, b.x * p.y - b.y * p.x}, m_inWedge);
    CPGameObject* best = nullptr;
    float bestDistance = kFarthestTarget;
    bool keptTarget = false;
    for (const CPPtr<CPGameObject>& enemy : m_inWedge) {
        // A target still in the wedge is kept even when another is nearer, so the rocket does not
        // switch back and forth.
        if (enemy == m_target) {
            keptTarget = true;
            break;
        }
        const CPPhysicData* data = PhysicDataOf(*enemy);
        if (data && data->RigidBody())
            data->RigidBody()->ApplyImpulse({0, 0, kScanLift}, enemy->GetPosition());
        const SPVector3 apart = enemy->GetPosition() - p;
        const float distance = Vec3Dot(apart, apart);
        // Squared distances: the starting limit of 100000 is about 316 units.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = enemy.Get();
        }
    }
    // Assigned while m_inWedge still holds a reference, since best is a plain pointer. Clearing
    // the list then releases the other enemies.
    if (!keptTarget)
        m_target = best;
    m_inWedge.clear();
}

void CPSRocketShot::TurnTowardTarget()
{
    const SPVector3 toward = Vec3Normalize(m_target->GetPosition() - m_position);
    const float angle = SafeAcos(Vec3Dot(toward, m_direction));
    // At 0.02 seconds a frame the turn is at most 0.07 radians, and a smaller angle is taken
    // whole, so the turn does not overshoot.
    const float turn = std::min(angle, kTurnRate * CPGlobalTimer::DeltaTime);
    const SPVector3 axis = Vec3Cross(toward, m_direction);
    // Already on course, or the target at the rocket itself: no turn to make.
    if (Vec3Length(axis) < 1e-6f || turn <= 0)
        return;
    // The axis is toward x direction, so the negative angle is the one that brings the flight
    // nearer the target.
    m_direction = Vec3Normalize(Vec3TransformNormal(m_direction, MatrixRotationAxis(axis, -turn)));
}

// Spreads the due particles over the stretch by their age. With 0.25 behind and interval 0.1 they
// fall at 0 and 0.4 of the way, and 0.05 carries over. The division runs only inside the loop,
// where behind is at least one interval.
void CPSRocketShot::EmitTrailAlong(const SPVector3& from)
{
    const float behind = m_flightTime - m_lastTrail;
    while (m_flightTime - m_lastTrail >= m_trailInterval) {
        EmitTrail(from + (m_position - from) * (1 - (m_flightTime - m_lastTrail) / behind));
        m_lastTrail += m_trailInterval;
    }
}
