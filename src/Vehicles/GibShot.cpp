/*
 * Throws mesh pieces into the physics simulation and takes them out again when their time is up.
 * Both kinds share the helpers below: Clone() goes through CopyPiece, Launch() through ThrowPiece
 * and Update() through PieceLives. Launch restarts the timers before the throw, and each update
 * tests the lifetime before adding the frame's time. The kinds differ in what they leave behind:
 * one hangs a particle node on itself at set-up, the other spawns single particles from its
 * update.
 */
#include "Vehicles/GibShot.h"

#include "Core/GlobalTimer.h"
#include "Core/NumberText.h"
#include "Core/Random.h"
#include "Core/Tokenizer.h"
#include "Render/ParticlesManager.h"
#include "Render/RenderObjectManager.h"
#include "Vehicles/Physics.h"
#include "Vehicles/ShotHelpers.h"

namespace {
// The clone's own copy of the piece, simulated as a light particle.
void CopyPiece(const CPShot& from, CPShot& clone)
{
    from.CopySoundTo(clone);
    clone.CopyFrom(from);
    // The physics data is looked up on the clone, so this has to follow CopyFrom.
    if (CPPhysicData* physics = PhysicDataOf(clone))
        physics->SetRigidParticle(true);
}

// Places the piece, brings it into the world and the simulation and throws it.
void ThrowPiece(CPShot& piece, const SPVector3& at, const SPVector3& throwDirection)
{
    // The position and transform are set before the piece is activated and its physics enabled, so
    // that it enters both at the launch point.
    piece.SetPosition(at);
    piece.UpdateTransform();
    piece.Activate(CPGibShot::kActivePriority);
    CPPhysicData* physics = PhysicDataOf(piece);
    if (!physics)
        return;
    physics->Enable();
    if (CPPhysics::Instance)
        CPPhysics::Instance->TrackObject(piece);
    if (Platform::RigidBody* body = physics->RigidBody()) {
        const float j = CPGibShot::kThrowJitter;
        const SPVector3 point = at + SPVector3{RandomBetween(-j, j), RandomBetween(-j, j), RandomBetween(-j, j)};
        // The direction is not normalized, so its length sets the strength: a direction of length
        // 2 gives an impulse of 6.
        body->ApplyImpulse(throwDirection * CPGibShot::kThrowScale, point);
    }
}

// True while the piece lives; at its end it leaves the world with its body.
bool PieceLives(CPShot& piece, float timer, float lifetime)
{
    // A timer equal to the lifetime still counts as alive. With a lifetime of 1 and frames of 0.25
    // seconds, the tests see 0, 0.25, 0.5, 0.75 and 1, and the sixth update ends the piece.
    if (timer <= lifetime)
        return true;
    piece.Deactivate();
    // Undoes what ThrowPiece set up; a piece without physics data only has to be deactivated.
    if (CPPhysicData* physics = PhysicDataOf(piece)) {
        physics->Disable();
        if (CPPhysics::Instance)
            CPPhysics::Instance->DeactivateObject(piece);
    }
    return false;
}
}  // namespace

bool CPGibShot::Setup(const std::vector<std::string>& items)
{
    CopyMeshInto(*this, ShotItem(items, 1));
    m_trailInterval = TextToFloat(ShotItem(items, 2));
    // Cleared first so that a repeated set-up does not add to the old list.
    m_trailSystems.clear();
    CPTokenizer systems(ShotItem(items, 3), ",", true);
    for (std::string name; systems.Next(name);)
        m_trailSystems.push_back(name);
    m_lifetime = TextToFloat(ShotItem(items, 4));
    // Without a manager, or when it returns no node, the piece still flies, only without a trail.
    if (CPRenderObjectManager* manager = CPRenderObjectManager::Instance)
        if (const CPPtr<CPGameObject> trail = manager->CreateParticleSystemNode(m_trailSystems, m_trailInterval))
            AddChild(trail);
    return true;
}

CPPtr<CPShot> CPGibShot::Clone() const
{
    CPPtr<CPGibShot> clone = MakeManaged<CPGibShot>(GetName());
    CopyPiece(*this, *clone);
    clone->m_trailSystems = m_trailSystems;
    clone->m_lifetime = m_lifetime;
    clone->m_trailInterval = m_trailInterval;
    return clone;
}

void CPGibShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                       const CPPtr<CPGameObject>&, std::uint32_t extra)
{
    m_timer = 0.0f;
    // The owner passed in is dropped: the base launch gets null instead.
    CPShot::Launch(position, direction, value, nullptr, extra);
    ThrowPiece(*this, position, direction);
}

bool CPGibShot::Update()
{
    if (!PieceLives(*this, m_timer, m_lifetime))
        return false;
    m_timer += CPGlobalTimer::DeltaTime;
    return true;
}

bool CPGib1Shot::Setup(const std::vector<std::string>& items)
{
    CopyMeshInto(*this, ShotItem(items, 1));
    m_spareValue = TextToFloat(ShotItem(items, 2));
    m_spot.name = ShotItem(items, 3);
    m_spotSize = TextToFloat(ShotItem(items, 4));
    m_spotLifetime = TextToFloat(ShotItem(items, 5));
    m_spotInterval = TextToFloat(ShotItem(items, 6));
    m_spotVariants = TextToInt(ShotItem(items, 7));
    m_lifetime = TextToFloat(ShotItem(items, 8));
    m_spot.fade = true;
    return true;
}

CPPtr<CPShot> CPGib1Shot::Clone() const
{
    CPPtr<CPGib1Shot> clone = MakeManaged<CPGib1Shot>(GetName());
    CopyPiece(*this, *clone);
    clone->m_lifetime = m_lifetime;
    clone->m_spareValue = m_spareValue;
    clone->m_spotLifetime = m_spotLifetime;
    clone->m_spotSize = m_spotSize;
    clone->m_spotInterval = m_spotInterval;
    clone->m_spotVariants = m_spotVariants;
    clone->m_spot.name = m_spot.name;
    // Only the name and the fade flag need copying, since DropSpot() writes position, velocity,
    // size and life anew for each spot.
    clone->m_spot.fade = m_spot.fade;
    return clone;
}

void CPGib1Shot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                        const CPPtr<CPGameObject>&, std::uint32_t extra)
{
    m_timer = 0.0f;
    m_spotTimer = 0.0f;
    CPShot::Launch(position, direction, value, nullptr, extra);
    SPVector3 at = position;
    // With a half height of 0.5, a launch at height 0.2 is raised to 0.51, while one at exactly
    // 0.5 stays. ThrowPiece then sets the raised position over the one given to the base launch.
    const float halfHeight = BoundingBox().halfExtents.z;
    if (at.z < halfHeight)
        at.z = halfHeight + 0.01f;
    ThrowPiece(*this, at, direction);
}

bool CPGib1Shot::Update()
{
    if (!PieceLives(*this, m_timer, m_lifetime))
        return false;
    const float seconds = CPGlobalTimer::DeltaTime;
    m_timer += seconds;
    m_spotTimer += seconds;
    if (m_spotTimer >= m_spotInterval) {
        // Resetting to zero drops the overshoot and allows at most one spot per update: with an
        // interval of 0.1 and frames of 0.04 seconds, a spot falls every 0.12 seconds. The reset
        // also happens below ground level, where the spot itself is skipped.
        m_spotTimer = 0.0f;
        if (GetPosition().z >= 0.0f)
            DropSpot();
    }
    return true;
}

void CPGib1Shot::DropSpot()
{
    CPParticlesManager* particles = CPParticlesManager::Instance;
    // The variant check also keeps the remainder below from dividing by zero.
    if (!particles || m_spotVariants < 1)
        return;
    m_spot.position = GetPosition();
    // The velocity's x takes a whole variant number, 0 to 3 for four variants, and its z a random
    // angle of up to a full turn.
    m_spot.velocity = {static_cast<float>(GameRand() % m_spotVariants), 0.0f, RandomBetween(0.0f, 2.0f * kPi)};
    // The variation only adds: a spot size of 2 gives sizes from 2 to 2.4, and the lifetime
    // stretches in the same way by its own random draw.
    m_spot.size = m_spotSize * (1.0f + RandomBetween(0.0f, kSpotVariation));
    m_spot.life = m_spotLifetime * (1.0f + RandomBetween(0.0f, kSpotVariation));
    particles->Spawn(m_spot);
}
