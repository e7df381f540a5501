// AI_EntityList: the live enemies in spawn order, each held by one reference. Its update steps
// every enemy once and removes the finished ones, taking their models out of the level; clearing
// it at a level's stop takes every enemy out of play at once.
#pragma once

#include <cstddef>
#include <vector>

#include "AI/Entity.h"

class AI_EntityList {
public:
    AI_EntityList() = default;
    virtual ~AI_EntityList() = default;
    AI_EntityList(const AI_EntityList&) = delete;
    AI_EntityList& operator=(const AI_EntityList&) = delete;

    void Add(const CPPtr<AI_Entity>& enemy) { m_entities.push_back(enemy); }
    // Visits every enemy exactly once in order, holding it during its turn: a finished one leaves
    // the level and the list, any other is stepped with the frame time and its model's animations
    // are moved on, so that an enemy off the screen strikes, fires and settles as one on it does.
    void Update(float seconds);
    // Every enemy's body leaves the physics and the level, and the list is emptied; the kind
    // counts stay as they are and no script hears of it.
    void Clear();
    // Every enemy in list order takes the amount at its body from a random direction.
    void DamageAll(float amount);
    // The dump of every enemy in list order.
    void Dump() const;
    std::size_t Count() const { return m_entities.size(); }
    const std::vector<CPPtr<AI_Entity>>& Entities() const { return m_entities; }

private:
    std::vector<CPPtr<AI_Entity>> m_entities;
    unsigned m_generation = 0;  // changes when the list is cleared
};
