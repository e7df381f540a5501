/*
 * Enemy kinds flow through here in three stages: text lines become kind records, each record with
 * a loadable model becomes a prototype, and spawning clones that prototype into the live list.
 * Kinds must therefore be loaded before the first spawn. The per-kind count, raised by a spawn and
 * lowered by a reported loss, decides when the shared loop sound starts and stops. Separately, the
 * player's car is mirrored into a steering vehicle.
 */
#include "AI/Task.h"

#include <algorithm>
#include <cmath>

#include "Core/FileReader.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/TextReader.h"
#include "Render/RenderObjectManager.h"
#include "Sound/Audio.h"

AI_Task* AI_Task::Instance = nullptr;

namespace {
constexpr int kLoopFromCount = 2;
}  // namespace

AI_Task::AI_Task()
{
    Instance = this;
    CPAiHost::Instance = this;
    CPEnemyHost::Install(this);
}

AI_Task::~AI_Task()
{
    // The entities and prototypes are released while Instance still points here, so code run by
    // their teardown can reach the task. The pointers are cleared only if they still name this
    // task, which leaves a later one registered.
    CPEnemyHost::Uninstall(this);
    m_entityList.reset();
    m_prototypes.clear();
    if (CPAiHost::Instance == this)
        CPAiHost::Instance = nullptr;
    if (Instance == this)
        Instance = nullptr;
}

void AI_Task::Update()
{
    if (CPGlobalTimer::Instance && CPGlobalTimer::Instance->IsStopped())
        return;
    m_entityList->Update(CPGlobalTimer::DeltaTime);
}

void AI_Task::LoadKinds()
{
    if (m_kindsLoaded)
        return;
    // Set before the read, so a failed read is not tried again at the next load.
    m_kindsLoaded = true;
    CPFileReader reader(kKindsFile, false);
    if (Succeeded(reader.Load()))
        ReadKinds(reader.Data(), reader.Size());
    BuildPrototypes();
}

void AI_Task::ReadKinds(const char* data, int size)
{
    CPTextReader lines(data, size);
    std::string line;
    while (lines.NextLine(line)) {
        SPKindLine read = ReadKindLine(line);
        SPEnemyKind& kind = read.kind;
        // The result is ignored: a kind whose description cannot be read is still filed, with the
        // attack records its line gave it. A repeated name replaces the earlier kind and sound.
        LoadEnemyDescription(std::string(kDescriptionFolder) + "\\" + read.descriptionFile, kind.meleeAttack1,
                             kind.meleeAttack2, kind.fireAttack, kind.animationSounds);
        m_kindSounds[read.name] = read.loopSound;
        m_kinds[read.name] = std::move(kind);
    }
}

bool AI_Task::LoadEnemyDescription(const std::string& path, SPAttackInfo& melee1, SPAttackInfo& melee2,
                                   SPAttackInfo& fire, SPSoundMap& sounds)
{
    CPFileReader reader(path, false);
    if (Failed(reader.Load()))
        return false;
    ReadEnemyDescription(reader.Data(), reader.Size(), melee1, melee2, fire, sounds);
    return true;
}

void AI_Task::BuildPrototypes()
{
    for (const auto& [name, kind] : m_kinds) {
        CPPtr<CPGameObject> model =
            CPRenderObjectManager::Instance ? CPRenderObjectManager::Instance->Load(name + ".rdf", kModelOrder)
                                            : CPPtr<CPGameObject>{};
        if (!model) {
            CPLog::Print(CPLog::Instance(), CPLog::kError, "AI_Task: kind %s has no model and is left out\n",
                         name.c_str());
            continue;
        }
        CPPtr<AI_Entity> prototype =
            MakeManaged<AI_Entity>(name, SPVector3{0, 0, kind.height + kPrototypeLift}, kind.forwardAxis);
        prototype->ApplyKind(kind);
        prototype->SetModel(model);
        m_prototypes[name] = prototype;
    }
}

void AI_Task::ClearEntities()
{
    m_entityList->Clear();
    // The counts tell which loops were started, so they are cleared only after this pass.
    for (const auto& [kind, count] : m_kindCounts)
        if (count >= kLoopFromCount)
            StopKindSound(kind);
    m_kindCounts.clear();
}

void AI_Task::AddEnemy(const std::string& kind, float x, float y)
{
    const auto found = m_prototypes.find(kind);
    if (found == m_prototypes.end()) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "AI_Task: no enemy kind %s to spawn\n", kind.c_str());
        return;
    }
    m_entityList->Add(found->second->CloneFromKind(x, y));
    const int count = ++m_kindCounts[kind];
    const auto sound = m_kindSounds.find(kind);
    // Equality starts the loop once: going from 1 to 2 plays it, a third enemy does not restart
    // it.
    if (count == kLoopFromCount && sound != m_kindSounds.end() && CNAudio::Instance)
        CNAudio::Instance->PlayByName(sound->second, true);
}

void AI_Task::DecrementKindCount(const std::string& kind)
{
    // A kind never counts fewer than none, however often its enemies are reported gone.
    int& count = m_kindCounts[kind];
    count = std::max(count - 1, 0);
    // From 3 to 2 the loop goes on; from 2 to 1 it stops.
    if (count < kLoopFromCount)
        StopKindSound(kind);
}

void AI_Task::StopKindSound(const std::string& kind) const
{
    const auto sound = m_kindSounds.find(kind);
    if (sound != m_kindSounds.end() && CNAudio::Instance)
        CNAudio::Instance->StopByName(sound->second);
}

int AI_Task::KindCount(const std::string& kind) const
{
    const auto found = m_kindCounts.find(kind);
    return found == m_kindCounts.end() ? 0 : found->second;
}

void AI_Task::SetPlayerVehicle(const CPPtr<CPGameObject>& car, const SPVector3& heading, float speed)
{
    if (!car)
        return;
    SimpleVehicle& vehicle = *m_playerVehicle;
    vehicle.origin = car->GetPosition();
    vehicle.SetRadius(LargestExtent(*car));
    SPVector3 front = Vec3Normalize({heading.x, heading.y, 0.0f});
    float size = std::isfinite(speed) ? speed : 0.0f;
    // A speed of -5 becomes size 5 with the front reversed, so forward times speed still gives the
    // true motion.
    if (size < 0.0f) {
        size = -size;
        front = -front;
    }
    vehicle.forward = {front.x, front.y, 0.0f};
    vehicle.SetSpeed(size);
    // Speed() returns the maximum whenever the stored speed is not zero, so both must hold the
    // size for Velocity() to be right.
    vehicle.SetMaxSpeed(size);
}
