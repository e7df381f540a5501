/*
 * Turns passing frame time into particle requests. Update adds the frame time to m_elapsed,
 * EmitDue takes whole intervals out of it, and Emit links one MakeDesc request per record into a
 * chain for the particle manager. Records are looked up and copied during construction, so the
 * manager must exist and know them by then. Start only resets the two clocks.
 */
#include "Render/ParticleSystem.h"

#include <cmath>
#include <utility>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/Random.h"
#include "Core/Utilities.h"
#include "Render/ParticlesManager.h"
#include "Scene/GameObject.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Uniform in [-1, 1].
float RandomSigned() { return GameRandUnit() * 2 - 1; }

}  // namespace

CPParticleSystem::CPParticleSystem(CPGameObject* owner, std::vector<std::string> names)
    : m_names(std::move(names)), m_owner(owner)
{
    // Reads the member, because the parameter has been moved from.
    for (const std::string& name : m_names)
        AddRecord(name);
}

CPParticleSystem::CPParticleSystem(CPGameObject* owner, const std::string& name) : m_owner(owner)
{
    AddRecord(name);
}

void CPParticleSystem::AddRecord(const std::string& name)
{
    SPParticleSystemRecord* record = CPParticlesManager::Instance ? CPParticlesManager::Instance->FindRecord(name) : nullptr;
    if (record == nullptr)
        return;
    // MakeDesc takes the direction's z as the cosine of an angle, which holds only at unit length;
    // the copy is therefore made after this line.
    record->direction = Vec3Normalize(record->direction);
    m_records.push_back(*record);
}

void CPParticleSystem::SetDTime(float seconds)
{
    m_dTime = seconds;
    CPLog::Print(CPLog::Instance(), CPLog::kProgress, "DTime - %f\n", static_cast<double>(seconds));
}

bool CPParticleSystem::Start()
{
    m_elapsed = 0;
    m_age = 0;
    return StartRule();
}

void CPParticleSystem::Update()
{
    const float dt = CPGlobalTimer::DeltaTime;
    // EmitDue moves m_age in whole intervals. From age 1.0 with interval 0.5, nothing left over
    // and dt 1.2, the two emissions see 1.5 and 2.0, and the update ends at 2.2.
    const float ageBefore = m_age;
    m_elapsed += dt;
    const bool halfAhead = 0.5f * m_lifetime > m_age;
    EmitDue();
    // Half the lifetime passed in this update: the owner starts to burn.
    if (halfAhead && !(0.5f * m_lifetime > m_age) && m_owner != nullptr)
        m_owner->GetScriptOwner()->ApplyMaterial();
    // Inside the loop each emission saw the age one interval on; over the update it moves by dt.
    m_age = ageBefore + dt;
}

void CPParticleSystem::EmitDue()
{
    // A zero interval would never use up the elapsed time in the loop below. Clearing that time
    // also keeps a backlog from bursting out once a positive interval is set.
    if (!(m_dTime > 0)) {
        m_elapsed = 0;
        return;
    }
    for (int emissions = 0; m_elapsed > m_dTime; ++emissions) {
        if (emissions == kMaxEmissionsPerUpdate) {
            // Drops the whole intervals still owed but keeps the part of one already begun, so the
            // rhythm carries on.
            m_elapsed = std::fmod(m_elapsed, m_dTime);
            return;
        }
        m_elapsed -= m_dTime;
        m_age += m_dTime;
        Emit();
        // Tested after Emit, so the emission that takes the age past the lifetime still goes out.
        if (m_lifetime > 0 && m_age > m_lifetime)
            Stop();
    }
}

void CPParticleSystem::Emit()
{
    if (CPParticlesManager::Instance == nullptr)
        return;
    if (m_records.empty()) {
        CPParticlesManager::Instance->Spawn(SPParticleDesc());
        return;
    }
    SPParticleDesc head = MakeDesc(m_records.front(), true);
    // Points at the empty link at the end of the chain, so requests append in record order; head
    // must not move while tail points into it.
    std::unique_ptr<SPParticleDesc>* tail = &head.next;
    for (std::size_t i = 1; i < m_records.size(); ++i) {
        *tail = std::make_unique<SPParticleDesc>(MakeDesc(m_records[i], false));
        tail = &(*tail)->next;
    }
    CPParticlesManager::Instance->Spawn(head);
}

SPParticleDesc CPParticleSystem::MakeDesc(const SPParticleSystemRecord& record, bool first) const
{
    SPParticleDesc desc;
    desc.name = record.emitter;
    // The draws keep their order: offset x, y, z, then the two angles.
    SPVector3 offset;
    // One statement per draw fixes the order; as arguments of a single call, the draws could be
    // evaluated in any order.
    offset.x = RandomSigned() * record.spread.x;
    offset.y = RandomSigned() * record.spread.y;
    offset.z = RandomSigned() * record.spread.z;
    const SPMatrix world = m_owner != nullptr ? m_owner->WorldMatrix() : MatrixIdentity();
    // Row 3 of the matrix holds the owner's position. Later requests stay relative, as the emitter
    // adds the parent particle's position when it spawns them.
    desc.position = first ? offset + SPVector3(world[3][0], world[3][1], world[3][2]) : offset;

    const float azimuth = static_cast<float>(GameRand() % 360) * kRadiansPerDegree;
    // A cone below 2 degrees has no whole degree of opening: it counts as none.
    const int halfCone = record.cone / 2;
    // Whole degrees below half the cone: a cone of 30 gives 0 to 14. The test also avoids a
    // remainder by zero.
    const float polar = halfCone != 0 ? static_cast<float>(GameRand() % halfCone) * kRadiansPerDegree : 0.0f;
    SPVector4 v(record.speed * std::sin(polar) * std::cos(azimuth), record.speed * std::sin(polar) * std::sin(azimuth),
                record.speed * std::cos(polar), 1);
    // Turns the cone's axis from +z to the record's direction.
    const SPVector3& d = record.direction;
    // The axis is perpendicular to both +z and d: for d = (1, 0, 0) it is (0, 1, 0) with a turn of
    // 90 degrees, which takes +z to +x.
    v = Vec4Transform(v, MatrixRotationAxis({-d.y, d.x, 0}, SafeAcos(d.z)));
    desc.velocity = Vec3TransformNormal({v.x, v.y, v.z}, world);

    desc.acceleration = record.acceleration;
    desc.size = record.size;
    desc.growth = record.growth;
    desc.life = record.life;
    desc.fade = record.fade;
    return desc;
}

CPPtr<CPTask> CPParticleSystem::Clone() const { return CloneSystem(); }

CPPtr<CPParticleSystem> CPParticleSystem::CloneSystem() const
{
    CPPtr<CPParticleSystem> clone = MakeManaged<CPParticleSystem>(m_owner, m_names);
    clone->m_dTime = m_dTime;
    clone->m_lifetime = m_lifetime;
    clone->m_spareValue = m_spareValue;
    clone->m_names = m_names;
    // Replaces what the constructor looked up: a system built from one name keeps no names, so its
    // clone would otherwise have no records.
    clone->m_records = m_records;
    return clone;
}

CPPtr<CPManagedObject> CPParticleSystem::CloneBody(CPGameObject& owner) const
{
    CPPtr<CPParticleSystem> clone = CloneSystem();
    // CloneSystem copied this system's owner; without the change the clone would emit from the old
    // object.
    clone->SetOwner(&owner);
    return clone;
}
