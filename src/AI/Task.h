// AI_Task: the task that runs the enemies and the owner of what they share: the kinds of
// Data\ai.dat, one prototype enemy per kind with its model, the live count and looping sound of
// each kind, the list of live enemies and the vehicle that stands for the player's car. It is the
// level's AI host: the level reads the kinds at load, adds the task at its start (priority 100),
// hands it the car every frame and clears the enemies when it stops.
//
// Rules:
// - The kinds are read once, at the first level load, even when ai.dat cannot be read.
// - A kind whose model cannot be loaded gets no prototype, with a log line; spawning a kind
//   without a prototype spawns nothing, with a log line.
// - A kind's sound loops while two or more of its enemies live; stopping the level stops the loops
//   and clears the counts.
// - While the game is paused (the frame timer stopped) the enemies are not stepped.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "AI/EnemyKind.h"
#include "AI/Entity.h"
#include "AI/EntityList.h"
#include "AI/SimpleVehicle.h"
#include "Core/Task.h"
#include "Level/AiHost.h"
#include "Vehicles/EnemyHost.h"

class AI_Task : public CPTask, public CPAiHost, public CPEnemyHost {
public:
    MANAGED_CLASS(AI_Task, "AI_Task")

    static AI_Task* Instance;
    static constexpr const char* kKindsFile = "Data\\ai.dat";
    static constexpr const char* kDescriptionFolder = "Data\\Ai";
    static constexpr int kModelOrder = 20;
    static constexpr float kPrototypeLift = 0.3f;

    // Priority 5000, no kinds, no enemies, a player vehicle in its reset state; the level's AI host.
    AI_Task();

    void Update() override;
    int Kind() const override { return 1; }

    // ---- the level's AI host ----
    CPPtr<CPTask> Task() override { return CPPtr<CPTask>(this); }
    void LoadKinds() override;
    // Every enemy out of play, the kinds' loops stopped and the counts cleared: nothing of the
    // level carries into the menu or the next level.
    void ClearEntities() override;
    // The player vehicle at the car, as large as the car, facing the flattened heading at the
    // speed's size; a negative speed turns it round.
    void SetPlayerVehicle(const CPPtr<CPGameObject>& car, const SPVector3& heading, float speed) override;

    // ---- the super weapon's host ----
    void DamageAllEnemies(float amount) override { m_entityList->DamageAll(amount); }

    // Spawns an enemy of the kind at (x, y): counted, and its kind's sound started with the second.
    void AddEnemy(const std::string& kind, float x, float y);
    // An enemy of the kind died or vanished; its kind's sound stops when one or none is left.
    // The count never goes below 0.
    void DecrementKindCount(const std::string& kind);
    // Reads Data\Ai\<file> into the records; false, changing nothing, when it cannot be read.
    static bool LoadEnemyDescription(const std::string& path, SPAttackInfo& melee1, SPAttackInfo& melee2,
                                     SPAttackInfo& fire, SPSoundMap& sounds);
    // Reads the kind lines of ai.dat's text; the prototypes are not built.
    void ReadKinds(const char* data, int size);

    const std::unordered_map<std::string, SPEnemyKind>& Kinds() const { return m_kinds; }
    const std::unordered_map<std::string, CPPtr<AI_Entity>>& Prototypes() const { return m_prototypes; }
    int KindCount(const std::string& kind) const;
    AI_EntityList& EntityList() { return *m_entityList; }
    const CPPtr<SimpleVehicle>& PlayerVehicle() const { return m_playerVehicle; }
    bool KindsLoaded() const { return m_kindsLoaded; }

protected:
    ~AI_Task() override;

private:
    void BuildPrototypes();
    void StopKindSound(const std::string& kind) const;

    std::unordered_map<std::string, SPEnemyKind> m_kinds{100};
    std::unordered_map<std::string, CPPtr<AI_Entity>> m_prototypes{100};
    std::unordered_map<std::string, std::string> m_kindSounds{100};
    std::unordered_map<std::string, int> m_kindCounts{100};
    std::unique_ptr<AI_EntityList> m_entityList = std::make_unique<AI_EntityList>();
    CPPtr<SimpleVehicle> m_playerVehicle = MakeManaged<SimpleVehicle>();
    bool m_kindsLoaded = false;
};
