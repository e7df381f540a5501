// CPParticleSystem: a task that emits particles from a game object at a fixed interval (DTime).
// It holds its own copies of particlesystems.dat records; every interval it turns them into one
// chain of particle requests, one per record in order, and hands the chain to the particle
// manager at once. The first record's particle starts at the owner's position, each later one
// where the particle of the record before it is when that particle passes half its life. It is
// the render body of game objects of kind 4; flames.dat systems are only ever cloned.
//
// Rules:
// - The owner is a plain pointer: the owner holds the system as its body and stops it before it
//   goes. Without an owner, positions are world positions and velocities are not turned.
// - With a positive lifetime the system stops itself once an emission takes its age past it, and
//   hands the fire-overlay material to its owner's script owner when half of it has passed.
// - An interval of zero or below emits nothing; one update makes at most kMaxEmissionsPerUpdate
//   emissions and lets the rest of a longer backlog go, so a tiny interval cannot stall a frame.
// - Random numbers come from the game's own generator.
#pragma once

#include <string>
#include <vector>

#include "Core/Task.h"
#include "Render/ParticleDesc.h"
#include "Render/ParticleTables.h"
#include "Scene/RenderBody.h"

class CPGameObject;

class CPParticleSystem : public CPTask, public CPRenderBody {
public:
    MANAGED_CLASS(CPParticleSystem, "CPParticleSystem")

    static constexpr int kMaxEmissionsPerUpdate = 1000;

    // The records of the names that the particle manager knows, in order (each record's direction
    // is made unit length in the manager's own copy first); unknown names are skipped.
    CPParticleSystem(CPGameObject* owner, std::vector<std::string> names);
    // The same for one name, which is not kept among the names.
    CPParticleSystem(CPGameObject* owner, const std::string& name);

    // Resets elapsed time and age, even when started; then the task start rule.
    bool Start() override;
    // Emits every interval that has passed; the age advances by the frame time.
    void Update() override;
    int Kind() const override { return 1; }
    // CloneSystem as a task.
    CPPtr<CPTask> Clone() const override;
    // A new, unstarted system of the same owner, names, records, interval, lifetime and spare value.
    CPPtr<CPParticleSystem> CloneSystem() const;

    // Sets the emission interval and logs "DTime - %f\n".
    void SetDTime(float seconds);
    // Spawns one chain of the records, or a request without a template when there are none.
    void Emit();
    // A request for a record's particle: a random offset within the spread, a random direction
    // within the cone about the record's direction, turned by the owner; the owner's position
    // is added for the first record only.
    SPParticleDesc MakeDesc(const SPParticleSystemRecord& record, bool first) const;

    float DTime() const { return m_dTime; }
    float Lifetime() const { return m_lifetime; }
    // Zero or below: endless.
    void SetLifetime(float seconds) { m_lifetime = seconds; }
    float SpareValue() const { return m_spareValue; }
    void SetSpareValue(float value) { m_spareValue = value; }
    float Age() const { return m_age; }
    float Elapsed() const { return m_elapsed; }
    CPGameObject* Owner() const { return m_owner; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }
    // The body of a game object of kind 4: a clone for a copied owner, and itself as the task.
    void SetBodyOwner(CPGameObject* owner) override { m_owner = owner; }
    CPPtr<CPManagedObject> CloneBody(CPGameObject& owner) const override;
    CPTask* BodyTask() override { return this; }
    const std::vector<SPParticleSystemRecord>& Records() const { return m_records; }
    const std::vector<std::string>& Names() const { return m_names; }

protected:
    ~CPParticleSystem() override = default;

private:
    void AddRecord(const std::string& name);
    void EmitDue();

    std::vector<SPParticleSystemRecord> m_records;
    std::vector<std::string> m_names;
    float m_elapsed = 0;
    float m_dTime = 0.5f;
    float m_lifetime = -1;
    float m_age = 0;
    float m_spareValue = 0;
    CPGameObject* m_owner;  // no reference
};
