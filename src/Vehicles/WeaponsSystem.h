// CPWeaponsSystem: the one task that owns everything spawned at run time. Its Start reads
// Data\weapons.dat, one prototype per line by key, type word and parameter text; CreateShot
// hands out a finished instance of the key (the most recently finished first) or a clone of its
// prototype, launches it and updates it once per frame until it reports that it is finished,
// when it goes back into its key's pool.
//
// Rules:
// - A pool's first entry is the key's prototype, never launched; the rest are finished
//   instances. A live object is in `shots` and in no pool.
// - Objects spawned during the walk over `shots` are updated, and drawn when alive, in the frame
//   they were spawned in.
// - A line whose type word names no class makes no prototype: a request for its key spawns
//   nothing.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Vehicles/Shot.h"
#include "Vehicles/ShotClasses.h"

// One line of weapons.dat: the key, the type word, and the parameter text made of every further
// blank-separated field appended with nothing between.
struct SPWeaponsLine {
    std::string key;
    std::string typeWord;
    std::string parameters;
};
SPWeaponsLine SplitWeaponsLine(const std::string& line);
// The parameter items: the text split at ";" with double quotes grouping, numbered from 1.
std::vector<std::string> ParameterItems(const std::string& parameters);

class CPWeaponsSystem : public CPTask {
public:
    MANAGED_CLASS(CPWeaponsSystem, "CPWeaponsSystem")

    static CPWeaponsSystem* Instance;
    static constexpr const char* kWeaponsFile = "Data\\weapons.dat";

    CPWeaponsSystem();

    // Reads weapons.dat into the pools; false (and the task does not run) when it cannot be read.
    bool Start() override;
    // Updates the live objects; those alive go into the renderer's dynamic block.
    void Update() override;
    int Kind() const override { return 1; }

    // A new object of the type word's class, named by the key and set up with the parameter text
    // split at ";"; empty for an unknown type word.
    CPPtr<CPShot> CreatePrototype(const std::string& key, const std::string& typeWord, const std::string& parameters);
    // Launches an object of the key; nothing for a key without a prototype.
    void CreateShot(const std::string& key, const SPVector3& position, const SPVector3& direction, float value,
                    const CPPtr<CPGameObject>& owner, std::uint32_t extra);
    // Drops every live object; they are not reused. The pools stay.
    void ClearShots();

    // Reads one weapons.dat line into the pools.
    void ReadLine(const std::string& line);
    // Appends a prototype built elsewhere to its key's pool: the first is the prototype, later
    // ones wait there as finished instances.
    void AddPrototype(const std::string& key, const CPPtr<CPShot>& prototype);

    const std::vector<CPPtr<CPShot>>& Shots() const { return m_shots; }
    // The key's prototype and finished instances, or null for a key without any.
    const std::vector<CPPtr<CPShot>>* Pool(const std::string& key) const;

protected:
    ~CPWeaponsSystem() override;

private:
    std::vector<CPPtr<CPShot>> m_shots;
    std::unordered_map<std::string, std::vector<CPPtr<CPShot>>> m_pools;
    bool m_walking = false;
    bool m_clearedDuringWalk = false;
};
