// The player's car aiming and firing: the turret turned to the aim, the heavy gun's barrel, the
// laser sight, the flame thrower's damage ticks and its particles, and the shots by weapon kind.
#include <algorithm>
#include <bit>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Random.h"
#include "Core/Utilities.h"
#include "Render/PRender.h"
#include "Render/ParticlesManager.h"
#include "Render/RenderBlock.h"
#include "Render/RenderObject.h"
#include "Vehicles/Car.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/PlayerCarShared.h"

namespace {
// A shot at speed v on level ground carries v² · sin(2 · angle) / g, so this value over kGravity
// puts the furthest aim the rocket can reach at 289 / 9.8, about 29.5 units.
constexpr float kRocketSpeedSquared = 289.0f;  // the rocket leaves at 17
constexpr float kGravity = 9.8f;
// Added to the barrel angle as radians: 10.5 a second is about 1.67 full revolutions.
constexpr float kBarrelTurnsPerSecond = 10.5f;
constexpr float kShotgunDip = -0.2f;
constexpr float kHeavyGunSpread = 0.1f;
constexpr float kShotgunSpread = 0.4f;
// Pellets of one shotgun shot at the most, whatever the record says.
constexpr int kMostPellets = 64;
constexpr float kFlameSpeed = 25.0f;

bool IsFinite(const SPVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool HasRigidBody(const CPPtr<CPGameObject>& object)
{
    const CPPhysicData* data = object ? PhysicDataOf(*object) : nullptr;
    return data && data->RigidBody();
}

// The car's nose points along its local -Y. Transforming it as a normal leaves the car's position
// out of the result.
SPVector3 Forward(const CPGameObject& car) { return Vec3TransformNormal({0, -1, 0}, car.WorldMatrix()); }

// Turns (0, 1, 0) onto the direction.
SPMatrix TurnOnto(const SPVector3& direction)
{
    // The axis is the cross product of (0, 1, 0) and the direction. For (1, 0, 0) it is (0, 0, -1)
    // with an angle of 90 degrees, which carries +Y onto +X. The angle is read from y alone, so
    // the direction should be close to unit length.
    return MatrixRotationAxis({direction.z, 0, -direction.x}, SafeAcos(direction.y));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AimAndFire
// ---------------------------------------------------------------------------------------------

void CPPlayerCar::AimAndFire(const SPVector3& aim, const CPPtr<CPGameObject>& target)
{
    // Returning before the store keeps the last finite aim point in m_aimPoint.
    if (m_dead || !IsFinite(aim))
        return;
    m_aimPoint = aim;
    if (!m_turret)
        return;
    // The targets dealt with here were collected by OnFlameParticle since the previous call,
    // before this frame's turn and shot.
    if (m_weaponKind == kFlameThrower)
        DealFlameDamage();
    else
        m_flameTargets.clear();  // a weapon switched away from the flame keeps nobody alive
    if (m_weaponKind == kHeavyGun && m_firing)
        SpinBarrel();
    const SPVector3 direction = TurnTurret(aim, target);
    // An aim too far off to measure from the turret gives no direction to draw or fire along.
    if (!IsFinite(direction))
        return;
    if (m_laserFitted)
        DrawLaser(direction);
    // The cooldown must be below zero, so exactly zero still waits. The slot test guards the
    // m_ammo index in Fire, because SetWeaponSlot accepts any number and kNoWeapon is -1.
    if (!m_weaponEmpty && m_firing && m_cooldown < 0 && m_weaponSlot >= 0 && m_weaponSlot <= 2)
        Fire(direction);
}

void CPPlayerCar::DealFlameDamage()
{
    m_flameTimer -= CPGlobalTimer::DeltaTime;
    const float amount = m_weaponInfo.shotStrength;
    // A long frame pays out every tick it covers. With 0.05 left and a frame of 0.5 the timer
    // falls to -0.45, and three ticks bring it back to 0.15.
    while (m_flameTimer <= 0) {
        for (const CPPtr<CPGameObject>& object : m_flameTargets) {
            object->Damage(object->GetPosition(), object->GetPosition() - GetPosition(), amount, 0, false, 0);
            object->SetOnFire();
        }
        m_flameTimer += kFlameTickSeconds;
    }
    // Targets last for one call only: an object has to be touched again to be burnt by a later
    // tick.
    m_flameTargets.clear();
}

void CPPlayerCar::SpinBarrel()
{
    m_barrelAngle += CPGlobalTimer::DeltaTime * kBarrelTurnsPerSecond;
    if (CPPtr<CPGameObject> barrel = m_turret->OwnChild("stvol"))
        barrel->SetRotation(QuaternionRotationAxis({0, 1, 0}, m_barrelAngle));
}

// The aim direction from the turret: horizontal unless the target has a rigid body, whose box
// centre it then points at. A rocket's direction carries its elevation in z.
SPVector3 CPPlayerCar::TurnTurret(const SPVector3& aim, const CPPtr<CPGameObject>& target)
{
    const bool rigid = HasRigidBody(target);
    const SPMatrix& world = WorldMatrix();
    // The turret's position is local to the car, so the car's matrix brings it into the world
    // space of the aim point.
    const SPVector3 turret = Vec3TransformCoord(m_turret->GetPosition(), world);
    const SPVector3 forward = Forward(*this);
    const float aimZ = rigid ? target->CollisionBox().centre.z : aim.z;
    SPVector3 direction{aim.x - turret.x, aim.y - turret.y, aimZ - turret.z};
    const float horizontal = std::hypot(direction.x, direction.y);
    const float forwardLength = std::hypot(forward.x, forward.y);
    // Straight above or below the turret there is no heading to turn to: it stays as it is.
    if (horizontal > 0 && forwardLength > 0 && std::isfinite(horizontal)) {
        const float dx = direction.x / horizontal, dy = direction.y / horizontal;
        const float fx = forward.x / forwardLength, fy = forward.y / forwardLength;
        // The arc cosine gives only the size of the turn, 0 to pi; the cross product below
        // supplies its side. With the car facing (0, -1) and the aim towards (1, 0), the cross
        // product is -1, so yaw stays at +90 degrees.
        float yaw = SafeAcos(dx * fx + dy * fy);
        if (dx * fy - dy * fx > 0)
            yaw = -yaw;
        if (m_weaponKind == kRocket) {
            // k is the sine of twice the launch angle for this distance, and the steeper of the
            // two solutions is taken. At 14.75 units k is about 0.5, giving 90 - 30 / 2 = 75
            // degrees. From about 29.5 units on, k is capped at 1 and the elevation stays at 45
            // degrees. The height difference to the aim point plays no part.
            const float k = std::min(kGravity * horizontal / kRocketSpeedSquared, 1.0f);
            m_rocketElevation = kPi / 2 - SafeAsin(k) / 2;
            // The pitch comes first and the yaw second, so the barrel is raised in its rest pose
            // and then swung round to the heading.
            m_turret->SetRotation(QuaternionRotationMatrix(MatrixRotationX(-m_rocketElevation) * MatrixRotationZ(yaw)));
        } else {
            m_turret->SetRotation(QuaternionRotationAxis({0, 0, 1}, yaw));
        }
    }
    if (!rigid)
        direction.z = 0;
    // DrawLaser and Fire read world positions straight after this, so the new rotation has to be
    // in the node's transform by then.
    m_turret->UpdateTransform();
    return direction;
}

void CPPlayerCar::DrawLaser(const SPVector3& aimDirection)
{
    CPLevelHost* level = CPLevelHost::Current();
    if (!level || !m_laserBody)
        return;
    const CPPtr<CPGameObject>& flare = m_flares[static_cast<std::size_t>(m_flareIndex)];
    const SPVector3 p0 = WorldPosition(flare ? *flare : *m_turret);
    const SPVector3 p1 = p0 + Vec3Normalize(aimDirection) * kLaserLength;
    // Perpendicular to both the beam and the line to the eye, so the flat strip turns its face to
    // the camera. The offset goes to both sides, making the beam 0.1 wide.
    const SPVector3 w = Vec3Normalize(Vec3Cross(p1 - p0, level->EyePosition() - p0)) * kLaserHalfWidth;
    const SPVector3 corners[4] = {p0 + w, p1 + w, p1 - w, p0 - w};
    std::vector<SPVertex>& model = m_laserBody->Vertices();
    std::vector<SPVertex>& placed = m_laserBody->WorldVertices();
    for (std::size_t i = 0; i < 4; ++i) {
        model[i].position = corners[i];
        placed[i].position = corners[i];
    }
    // The corners are already where they are drawn: no transform may move them again.
    m_laser->ClearTransformChanged();
    if (CPRender::Instance)
        if (CPPtr<CPRenderBlock> block = CPRender::Instance->GetDynamicBlock())
            block->AddObjectTree(m_laser);
}

void CPPlayerCar::Fire(SPVector3 direction)
{
    const float cost = ShotCost();
    float& gauge = m_ammo[static_cast<std::size_t>(m_weaponSlot)];
    const float rest = gauge - cost;
    if (gauge >= cost) {
        // This must come before Spawn: it advances m_flareIndex, and the plasma shot is attached
        // to the flare at that index.
        const SPVector3 position = NextFlare();
        direction = Vec3Normalize(direction);
        // A zero aim (the aim point on the turret) fires straight ahead.
        if (direction == SPVector3{})
            direction = Vec3Normalize(Forward(*this));
        if (m_weaponKind != kNoFire) {
            Spawn(position, direction);
            m_cooldown = ShotPause();
            gauge = rest;
        }
    }
    // The weapon counts as exhausted as soon as another shot could not be paid for. At a cost of
    // 0.3 a full gauge goes 0.7, 0.4, 0.1, and the third shot sets the flag with 0.1 left.
    if (rest < cost)
        m_weaponEmpty = true;
    RefreshGameInterface();
}

SPVector3 CPPlayerCar::NextFlare()
{
    if (const CPPtr<CPGameObject>& shown = m_flares[static_cast<std::size_t>(m_flareIndex)])
        shown->SetVisible(false);
    // Wraps from 3 back to 0. A missing flare still takes its turn, and the shot then starts from
    // the turret.
    m_flareIndex = (m_flareIndex + 1) % kFlareCount;
    const CPPtr<CPGameObject>& flare = m_flares[static_cast<std::size_t>(m_flareIndex)];
    if (flare)
        flare->SetVisible(true);
    m_flareTimer = kFlareSeconds;
    m_flareShown = true;
    return WorldPosition(flare ? *flare : *m_turret);
}

void CPPlayerCar::Spawn(const SPVector3& position, const SPVector3& direction)
{
    switch (m_weaponKind) {
    case kTracer:
    case kDoubleGun:
        SpawnShot("trasser11", position, direction, m_turret);
        SpawnCasing(*m_turret);
        break;
    case kHeavyGun:
        SpawnSpread("trasser12", position, direction, kHeavyGunSpread, 2);
        SpawnCasing(*m_turret);
        break;
    case kSmartRocket:
        SpawnShot("srocket1", position, direction, m_turret);
        break;
    case kRocket:
        // The third component is an angle in radians, put there by TurnTurret, so this vector is
        // not of unit length.
        SpawnShot("rocket1", position, {direction.x, direction.y, m_rocketElevation}, m_turret);
        break;
    case kPlasma:
        // The flare is the owner here, and the origin and -Y are passed in place of the muzzle
        // position and the aim.
        SpawnShot("plazma", {0, 0, 0}, {0, -1, 0}, m_flares[static_cast<std::size_t>(m_flareIndex)]);
        break;
    case kShotgun:
        // A negative count in the record becomes zero pellets.
        SpawnSpread("trasser13", position, {direction.x, direction.y, kShotgunDip}, kShotgunSpread,
                    std::clamp(m_weaponInfo.ammoPerShot, 0, kMostPellets));
        break;
    case kGauss:
        SpawnShot("gauss1", position, direction, m_turret);
        break;
    case kFlameThrower:
        SpawnFlame(position, direction);
        PlayOnce(m_flameSound);
        break;
    default:
        break;
    }
}

void CPPlayerCar::SpawnShot(const char* key, const SPVector3& position, const SPVector3& direction,
                            const CPPtr<CPGameObject>& owner) const
{
    // The word carries the car's speed; no shot of the car's keys reads it.
    const CPCar* car = CarOf(*this);
    const float speed = car ? car->Speed() : 0.0f;
    // The bits of the float are passed unchanged, not rounded to an integer: a speed of 1.0
    // travels as 0x3F800000, and a reader has to cast the bits back.
    SpawnByKey(key, position, direction, m_weaponInfo.shotStrength, owner, std::bit_cast<std::uint32_t>(speed));
}

// Shots tilted away from the direction by up to `roll` radians, each in a random direction around
// it; the shotgun throws a casing after every pellet, the heavy gun one after both.
void CPPlayerCar::SpawnSpread(const char* key, const SPVector3& position, const SPVector3& direction, float roll,
                              int count)
{
    const SPMatrix onto = TurnOnto(direction);
    for (int i = 0; i < count; ++i) {
        const float tilt = roll * GameRandUnit();
        const float around = 2 * kPi * GameRandUnit();
        // The order matters: +Y is tilted first, then swung around the Y axis, and only then
        // turned onto the direction. Turning it first would centre the spread on the wrong axis.
        const SPVector3 shot = Vec3TransformCoord({0, 1, 0}, MatrixRotationYawPitchRoll(around, 0, tilt) * onto);
        SpawnShot(key, position, shot, m_turret);
        if (m_weaponKind == kShotgun)
            SpawnCasing(*m_turret);
    }
}

void CPPlayerCar::SpawnFlame(const SPVector3& position, const SPVector3& direction)
{
    if (!CPParticlesManager::Instance)
        return;
    SPParticleDesc flame;
    flame.name = "firethrower";
    flame.position = position;
    flame.life = 0.8f + 0.3f * GameRandUnit();
    // Each of the three angles strays by at most 0.1 radians either way, about 6 degrees.
    const float roll = 0.2f * GameRandUnit() - 0.1f;
    const float pitch = 0.2f * GameRandUnit() - 0.1f;
    const float yaw = 0.2f * GameRandUnit() - 0.1f;
    const CPLevelHost* level = CPLevelHost::Current();
    const float carSpeed = level ? level->CarSpeed() : 0.0f;
    const float sign = m_throttle > 0 ? 1.0f : -1.0f;
    // The car's own motion is added to the jittered aim, so the flame's speed is relative to the
    // moving car.
    flame.velocity = Vec3TransformNormal(direction, MatrixRotationYawPitchRoll(yaw, pitch, roll)) * kFlameSpeed +
                     Forward(*this) * (sign * carSpeed);
    flame.callback = &CPPlayerCar::OnFlameParticle;
    // The counted pointer keeps the car alive for as long as the particle may call back into it.
    flame.context = CPPtr<CPManagedObject>(this);
    CPParticlesManager::Instance->Spawn(flame);
}

void CPPlayerCar::SpawnCasing(const CPGameObject& turret)
{
    if (!CPParticlesManager::Instance)
        return;
    SPParticleDesc casing;
    casing.name = "gilze";
    casing.position = WorldPosition(turret);
    casing.life = 1.0f + GameRandUnit();
    // Thrown to the turret's -X side and twice as fast upwards. The vector is about 2.24 long, so
    // with an unscaled turret the case leaves at roughly 9 to 11.
    casing.velocity = Vec3TransformNormal({-1, 0, 2}, turret.WorldMatrix()) * (4.0f + GameRandUnit());
    casing.acceleration = {0, 0, -24.8f};
    casing.size = 0.2f;
    CPParticlesManager::Instance->Spawn(casing);
}

// ---------------------------------------------------------------------------------------------
// Flame particles
// ---------------------------------------------------------------------------------------------

void CPPlayerCar::OnFlameParticle(CPManagedObject* context, SPParticle* particle)
{
    auto* car = dynamic_cast<CPPlayerCar*>(context);
    CPLevelHost* level = CPLevelHost::Current();
    if (!car || car->m_dead || !level || !particle)
        return;
    // m_touched is only a buffer for this call, shared by all the car's flame particles.
    level->QuerySphere(particle->position, particle->size, car->m_touched);
    const SPVector3 path = particle->position - particle->birthPosition;
    const float length = Vec3Length(path);
    // A particle that has not moved yet has no path to test.
    if (length > 0 && std::isfinite(length)) {
        SPRayQuery query;
        query.ignore = CPPtr<CPGameObject>(car);
        // The ray runs from the birth point to the present position, so an object the particle
        // passed between two frames is still found.
        query.origin = particle->birthPosition;
        query.direction = path / length;
        query.length = length;
        if (level->CrossRayWithPlayer(query, true)) {
            car->CollectFlameTarget(query.hitOwner);
            // Far beyond the life of about a second given in SpawnFlame, so the flame ends at what
            // it hit. The sphere's contacts are still collected below.
            particle->age = 1000.0f;
        }
    }
    for (const CPPtr<CPGameObject>& object : car->m_touched)
        if (object.Get() != car)
            car->CollectFlameTarget(object);
    // Drops the references to the touched objects while the vector keeps its storage for the next
    // particle.
    car->m_touched.clear();
}

void CPPlayerCar::CollectFlameTarget(const CPPtr<CPGameObject>& object)
{
    // The set holds an object once however many particles touch it, so a tick's damage does not
    // grow with their number.
    if (object)
        m_flameTargets.insert(object);
}
