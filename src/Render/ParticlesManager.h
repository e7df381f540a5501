// CPParticlesManager: the one particle task. Its Start reads the four particle tables from Data:
// the particle and spot templates (one emitter each, sharing one name space, a later line
// replacing an earlier one of its name), the particle-system records by name, and the flame
// systems that burning objects clone, in file order. Everything that wants a particle hands a
// request to Spawn; once a frame, after the game logic and before the renderer, Update advances
// the templates that hold particles and queues them in the renderer's dynamic block.
//
// Rules:
// - Only active templates (those holding particles) cost anything per frame; they are listed in
//   the order they became active, each once. Spawns during the walk may append templates, which
//   the walk still reaches in that frame.
// - A request for an unknown template, and any request while the manager is not started, is
//   dropped silently: a manager whose tables did not all load never runs, and keeps nothing.
// - A table that cannot be read makes Start fail; what was read before it stays.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Render/ParticleDesc.h"
#include "Render/ParticleTables.h"
#include "Scene/FlameSource.h"

class CPParticleEmitter;
class CPParticleSystem;

class CPParticlesManager : public CPTask, public CPFlameSource {
public:
    MANAGED_CLASS(CPParticlesManager, "CPParticlesManager")

    static CPParticlesManager* Instance;

    static constexpr const char* kParticlesFile = "Data\\particles.dat";
    static constexpr const char* kSpotsFile = "Data\\spots.dat";
    static constexpr const char* kSystemsFile = "Data\\particlesystems.dat";
    static constexpr const char* kFlamesFile = "Data\\flames.dat";

    // Becomes Instance, and the flame source of burning objects; no tables yet.
    CPParticlesManager();

    // Reads the four tables in order, stopping at the first that cannot be read (false); then
    // the task start rule. Refused at once when already started.
    bool Start() override;
    // Advances every active template; those still active go into the dynamic block.
    void Update() override;
    int Kind() const override { return 1; }

    // Gives one particle made from the request to its template; the request is not kept.
    void Spawn(const SPParticleDesc& desc);
    // Destroys every particle of every template, chains included; no template stays active.
    void ClearAll();

    // Each reads one table's text (as loaded from its file) into the manager.
    void ReadTemplates(const char* text, int size, bool spots);
    void ReadRecords(const char* text, int size);
    void ReadFlames(const char* text, int size);

    // The template of that name (case counts), null when none.
    CPParticleEmitter* FindTemplate(const std::string& name) const;
    // The record of that name, null when none; particle systems normalise its direction in place.
    SPParticleSystemRecord* FindRecord(const std::string& name);
    // The flame systems by flame type: only their clones are ever run.
    const std::vector<CPPtr<CPParticleSystem>>& FlameSystems() const { return m_flames; }
    // A clone of the flame system of that flame type; empty for a type the table does not list.
    CPPtr<CPManagedObject> CloneSystem(int index) override;
    const std::vector<CPPtr<CPParticleEmitter>>& ActiveEmitters() const { return m_active; }
    int TemplateCount() const { return static_cast<int>(m_templates.size()); }
    int RecordCount() const { return static_cast<int>(m_records.size()); }

protected:
    // Lets the flame systems, the templates, the active list and the records go.
    ~CPParticlesManager() override;

private:
    // Loads a table whole and hands its text to the reader; false when it cannot be loaded.
    bool LoadTable(const char* path, void (CPParticlesManager::*read)(const char*, int));
    void ReadParticleTemplates(const char* text, int size) { ReadTemplates(text, size, false); }
    void ReadSpotTemplates(const char* text, int size) { ReadTemplates(text, size, true); }
    void AddTemplate(const SPTemplateLine& line, bool spot);

    std::vector<CPPtr<CPParticleSystem>> m_flames;
    std::unordered_map<std::string, CPPtr<CPParticleEmitter>> m_templates;
    std::vector<CPPtr<CPParticleEmitter>> m_active;
    unsigned m_generation = 0;  // counts the ClearAlls, so a walk sees one made during it
    std::unordered_map<std::string, SPParticleSystemRecord> m_records;
};
