/*
 * Builds emitters, records and flame systems from text tables, one object per line. Start runs the
 * loads in a fixed order. Spawn looks up a request's emitter, lists it as active if it was idle
 * and adds the particle; Update walks that list, drops emitters that ran empty and queues the
 * others for drawing. The template map and the active list share the emitters by reference, and a
 * generation number ties ClearAll to a walk in progress.
 */
#include "Render/ParticlesManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Core/FileReader.h"
#include "Core/TextReader.h"
#include "Render/CompactingWalk.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/ParticleEmitter.h"
#include "Render/ParticleSystem.h"
#include "Render/RenderBlock.h"
#include "Render/SpotEmitter.h"

CPParticlesManager* CPParticlesManager::Instance = nullptr;

namespace {

// Added to the order on a table line: an order of 3 gives 25 for a particle and 23 for a spot.
constexpr int kParticleOrder = 22;
constexpr int kSpotOrder = 20;

// base + order, held within the integers.
int RenderOrder(int base, std::int32_t order)
{
    // The sum is taken in 64 bits: 22 + 2147483647 is 2147483669 and is cut to 2147483647. Only
    // the top needs a limit, since both bases are positive and a negative order cannot take the
    // sum below the int range.
    const long long sum = static_cast<long long>(base) + order;
    return static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
}

// Calls `read` with every line of a table's text.
template <class Read>
void ForEachLine(const char* text, int size, Read read)
{
    CPTextReader reader(text, size);
    // One string is refilled for each line, so `read` must copy what it keeps.
    for (std::string line; reader.NextLine(line);)
        read(line);
}

}  // namespace

CPParticlesManager::CPParticlesManager()
{
    Instance = this;
    CPFlameSource::Instance = this;
}

CPParticlesManager::~CPParticlesManager()
{
    m_flames.clear();
    m_templates.clear();
    m_active.clear();
    m_records.clear();
    // A manager made later has taken the pointers over; they are cleared only while they still
    // name this one.
    if (Instance == this)
        Instance = nullptr;
    if (CPFlameSource::Instance == this)
        CPFlameSource::Instance = nullptr;
}

CPPtr<CPManagedObject> CPParticlesManager::CloneSystem(int index)
{
    if (index < 0 || index >= static_cast<int>(m_flames.size()) || !m_flames[static_cast<std::size_t>(index)])
        return {};
    return m_flames[static_cast<std::size_t>(index)]->CloneSystem();
}

// ---------------------------------------------------------------------------------------------
// The tables
// ---------------------------------------------------------------------------------------------
bool CPParticlesManager::Start()
{
    if (IsStarted())
        return false;
    // The records are read whole before the flame systems look theirs up.
    return LoadTable(kParticlesFile, &CPParticlesManager::ReadParticleTemplates) &&
           LoadTable(kSpotsFile, &CPParticlesManager::ReadSpotTemplates) &&
           LoadTable(kSystemsFile, &CPParticlesManager::ReadRecords) &&
           LoadTable(kFlamesFile, &CPParticlesManager::ReadFlames) && StartRule();
}

bool CPParticlesManager::LoadTable(const char* path, void (CPParticlesManager::*read)(const char*, int))
{
    CPFileReader file(path, false);
    if (Failed(file.Load()))
        return false;
    (this->*read)(file.Data(), file.Size());
    return true;
}

void CPParticlesManager::ReadTemplates(const char* text, int size, bool spots)
{
    ForEachLine(text, size, [this, spots](const std::string& line) { AddTemplate(ParseTemplateLine(line), spots); });
}

void CPParticlesManager::AddTemplate(const SPTemplateLine& line, bool spot)
{
    CPPtr<CPParticleEmitter> emitter = spot ? CPPtr<CPParticleEmitter>(MakeManaged<CPSpotEmitter>())
                                            : MakeManaged<CPParticleEmitter>();
    emitter->SetSheet(line.columns, line.rows);
    emitter->SetTableFields(line.frameRate, line.flag);
    emitter->SetKeys(line.keys);
    if (CPMaterialCache::Instance != nullptr)
        emitter->SetMaterial(CPMaterialCache::Instance->GetMaterial(
            RenderOrder(spot ? kSpotOrder : kParticleOrder, line.order), line.effect, {line.texture}));
    // A repeated name replaces the map's emitter; an older one still in the active list is held by
    // that list's own reference.
    m_templates[line.name] = emitter;
}

void CPParticlesManager::ReadRecords(const char* text, int size)
{
    ForEachLine(text, size, [this](const std::string& line) {
        SPRecordLine parsed = ParseRecordLine(line);
        m_records[parsed.name] = std::move(parsed.record);
    });
}

void CPParticlesManager::ReadFlames(const char* text, int size)
{
    ForEachLine(text, size, [this](const std::string& line) {
        SPFlameLine parsed = ParseFlameLine(line);
        CPPtr<CPParticleSystem> system = MakeManaged<CPParticleSystem>(nullptr, std::move(parsed.names));
        system->SetDTime(parsed.interval);
        system->SetLifetime(parsed.lifetime);
        system->SetSpareValue(parsed.spare);
        // The position in the list is the flame type CloneSystem takes, the first line giving 0.
        m_flames.push_back(system);
    });
}

CPParticleEmitter* CPParticlesManager::FindTemplate(const std::string& name) const
{
    const auto found = m_templates.find(name);
    return found != m_templates.end() ? found->second.Get() : nullptr;
}

SPParticleSystemRecord* CPParticlesManager::FindRecord(const std::string& name)
{
    const auto found = m_records.find(name);
    // Map elements do not move when others are added, so the pointer holds until its record is
    // removed.
    return found != m_records.end() ? &found->second : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Particles
// ---------------------------------------------------------------------------------------------
void CPParticlesManager::Spawn(const SPParticleDesc& desc)
{
    if (!IsStarted())
        return;
    const auto found = m_templates.find(desc.name);
    if (found == m_templates.end())
        return;
    CPParticleEmitter& emitter = *found->second;
    // Tested before the particle is added: afterwards the emitter would count as active and never
    // be listed. An active one is in the list already.
    if (!emitter.IsActive())
        m_active.push_back(found->second);
    emitter.AddParticle(SPParticle(desc));
}

void CPParticlesManager::Update()
{
    // Without a renderer the particles still advance, but nothing is queued.
    const CPPtr<CPRenderBlock> block = CPRender::Instance ? CPRender::Instance->GetDynamicBlock() : nullptr;
    CompactingWalk(
        m_active, m_generation,
        [this, &block](std::size_t i) {
            // Held here: the spawns of its particles may move the list.
            const CPPtr<CPParticleEmitter> emitter = m_active[i];
            emitter->Update();
            // Tested after the update, so an emitter whose last particle just ended leaves the
            // list and is not drawn.
            if (!emitter->IsActive())
                return false;
            if (block)
                block->AddRenderable(emitter);
            return true;
        },
        [](std::size_t, std::size_t) {});
}

void CPParticlesManager::ClearAll()
{
    for (auto& [name, emitter] : m_templates)
        emitter->Clear();
    m_active.clear();
    // Tells a walk in Update, which was given this number, that the list was emptied under it.
    ++m_generation;
}
