/*
 * Throws a whole burst of drops into the particles manager within one Launch call. Setup reads the
 * parameters, Clone passes them to a new shot, and Launch picks a size and an angle for each chain
 * before LayChain places its drops one after another. The descriptor m_drop is shared by all of
 * them: name, acceleration and fade stay as set up, while LayChain rewrites position, velocity,
 * size and life.
 */
#include "Vehicles/ParticleBurst.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/Random.h"
#include "Render/ParticlesManager.h"

namespace {
constexpr float kDegree = kPi / 180.0f;

float Uniform(float low, float high)
{
    return low + (high - low) * GameRandUnit();
}
}  // namespace

bool CPParticleBurst::Setup(const std::vector<std::string>& items)
{
    m_drop.name = ShotItem(items, 1);
    m_spareText = ShotItem(items, 2);
    m_chainCount = TextToInt(ShotItem(items, 3));
    if (m_chainCount > kMostChains) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Burst %s lays %d chains; %d laid\n", GetName().c_str(),
                     m_chainCount, kMostChains);
        m_chainCount = kMostChains;
    }
    m_sizeMin = TextToFloat(ShotItem(items, 4));
    m_sizeMax = TextToFloat(ShotItem(items, 5));
    m_spreadDegrees = TextToFloat(ShotItem(items, 6));
    m_drop.acceleration = {0.0f, 0.0f, kGravity};
    m_drop.fade = true;
    return true;
}

CPPtr<CPShot> CPParticleBurst::Clone() const
{
    CPPtr<CPParticleBurst> clone = MakeManaged<CPParticleBurst>(GetName());
    CopySoundTo(*clone);
    clone->m_drop.name = m_drop.name;
    clone->m_drop.acceleration = m_drop.acceleration;
    clone->m_drop.fade = m_drop.fade;
    clone->m_spareText = m_spareText;
    clone->m_chainCount = m_chainCount;
    clone->m_sizeMin = m_sizeMin;
    clone->m_sizeMax = m_sizeMax;
    clone->m_spreadDegrees = m_spreadDegrees;
    return clone;
}

void CPParticleBurst::Launch(const SPVector3& position, const SPVector3& direction, float value,
                             const CPPtr<CPGameObject>& owner, std::uint32_t extra)
{
    CPShot::Launch(position, direction, value, owner, extra);
    if (!CPParticlesManager::Instance || m_sizeMax <= 0.0f)
        return;
    const SPVector3 unit = Vec3Normalize(direction);
    for (int chain = 0; chain < m_chainCount; ++chain) {
        const float size = Uniform(m_sizeMin, m_sizeMax);
        const float half = m_spreadDegrees * 0.5f;
        // Turns the direction about the Z axis only: a spread of 60 gives a turn between -30 and
        // 30 degrees, converted to radians.
        const SPVector3 along = Vec3TransformNormal(unit, MatrixRotationZ(Uniform(-half, half) * kDegree));
        LayChain(position, along, size);
    }
}

void CPParticleBurst::LayChain(const SPVector3& position, const SPVector3& along, float size)
{
    // A length of 0 lays no drop, because the loop's test fails before anything is divided by it.
    const float length = Uniform(0.0f, kLongestChain);
    m_drop.position = position;
    float travelled = 0.0f;
    for (int drop = 0; drop < kMostDrops && travelled < length; ++drop) {
        const float step = Uniform(0.0f, m_sizeMax);
        m_drop.position += along * step;
        m_drop.velocity = {static_cast<float>(GameRand() % kDropVariants), 0.0f, Uniform(0.0f, 2.0f * kPi)};
        // Drops grow along the chain from half the size towards all of it: with size 1 and length
        // 2, the drop at travelled 0 gets 0.5 and the one at 1 gets 0.75.
        m_drop.size = 0.5f * size * (travelled + length) / length;
        m_drop.life = Uniform(kShortestDropLife, kLongestDropLife);
        CPParticlesManager::Instance->Spawn(m_drop);
        travelled += step;
    }
}
