/*
 * Throws a cone of particles in a single launch and keeps no link to them afterwards. Setup fills
 * a particle description with what is common to the whole spray; Launch overwrites its position,
 * life and velocity and hands it to the particle manager once per particle.
 */
#include "Vehicles/SparksShot.h"

#include <cmath>

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/Random.h"
#include "Render/ParticlesManager.h"
#include "Vehicles/ShotHelpers.h"

namespace {
constexpr float kDegree = kPi / 180.0f;
}  // namespace

bool CPSparksShot::Setup(const std::vector<std::string>& items)
{
    m_particle.name = ShotItem(items, 1);
    m_count = TextToInt(ShotItem(items, 2));
    // Only the upper bound needs a cut: a count of zero or less simply skips the loop in Launch.
    if (m_count > kMostParticles) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Sparks %s throw %d particles; %d thrown\n", GetName().c_str(),
                     m_count, kMostParticles);
        m_count = kMostParticles;
    }
    m_particle.size = TextToFloat(ShotItem(items, 3));
    m_speed = TextToFloat(ShotItem(items, 4));
    m_spread = TextToFloat(ShotItem(items, 5));
    m_particle.fade = TextToInt(ShotItem(items, 6)) != 0;
    m_lifetime = TextToFloat(ShotItem(items, 7));
    m_particle.acceleration = {0.0f, 0.0f, kGravity};
    return CPShot::Setup(items);
}

// The particle's position, life and velocity are not copied, since Launch writes them before each
// use. The mesh body is not copied either, as this shot is never drawn.
CPPtr<CPShot> CPSparksShot::Clone() const
{
    CPPtr<CPSparksShot> clone = MakeManaged<CPSparksShot>(GetName());
    CopySoundTo(*clone);
    clone->m_particle.name = m_particle.name;
    clone->m_particle.size = m_particle.size;
    clone->m_particle.fade = m_particle.fade;
    clone->m_particle.acceleration = m_particle.acceleration;
    clone->m_count = m_count;
    clone->m_speed = m_speed;
    clone->m_spread = m_spread;
    clone->m_lifetime = m_lifetime;
    return clone;
}

void CPSparksShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                          const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    CPShot::Launch(position, direction, value, owner, 0);
    CPParticlesManager* particles = CPParticlesManager::Instance;
    // The base launch has run by now, so the sound plays even without a particle manager.
    if (!particles)
        return;
    const SPVector3 normal = direction == SPVector3() ? SPVector3{0, 0, 1} : direction;
    const SPMatrix cone = MatrixRotationQuaternion(RotationUpOnto(normal));
    m_particle.position = position;
    for (int i = 0; i < m_count; ++i) {
        // A lifetime of 2 gives lives from 2 to 2.8 seconds; the speed below varies in the same
        // way.
        m_particle.life = m_lifetime * (1.0f + kVariation * GameRandUnit());
        const float phi = static_cast<float>(GameRand() % 360) * kDegree;
        // Uniform in the angle and not over the cone's cap, so the particles lie denser near the
        // axis.
        const float theta = GameRandUnit() * m_spread * kDegree;
        const float speed = m_speed * (1.0f + kVariation * GameRandUnit());
        const SPVector3 local{speed * std::sin(theta) * std::cos(phi), speed * std::sin(theta) * std::sin(phi),
                              speed * std::cos(theta)};
        // Built around +z and then turned onto the direction; a pure rotation keeps the speed.
        // Speed 10 at theta 30 and phi 0 degrees is (5, 0, 8.66) before the turn.
        m_particle.velocity = Vec3TransformNormal(local, cone);
        particles->Spawn(m_particle);
    }
}
