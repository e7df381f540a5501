/*
 * Steps the live enemies each frame, drops the finished ones and takes their models out of the
 * level. An enemy marks itself finished during its own step, and the list acts on that mark at the
 * next update. Clearing and mass damage work on the same vector, and both allow for the list
 * changing while its enemies are being handled.
 */
#include "AI/EntityList.h"

#include "Core/Random.h"
#include "Level/Level.h"
#include "Render/AnimatedObject.h"
#include "Render/CompactingWalk.h"

namespace {
void LeaveLevel(const CPGameObject* model)
{
    if (CPLevel::Instance && model)
        CPLevel::Instance->RemoveEnemyObject(model);
}

// Drawing moves an animated body on only while it is on the screen; an enemy's must run anyway.
// By index: the events the animation raises may hang something below the part.
void AdvanceAnimations(const CPGameObject& part)
{
    // The kind is tested before the body, so a model switched to kOwnBody no longer has its own
    // animation advanced.
    auto* body = part.GetKind() == CPGameObject::kAnimatedMesh ? dynamic_cast<CPAnimatedObject*>(part.Body().Get())
                                                                : nullptr;
    if (body)
        body->Advance();
    for (std::size_t i = 0; i < part.Children().size(); ++i)
        AdvanceAnimations(*part.Children()[i]);
}
}  // namespace

void AI_EntityList::Update(float seconds)
{
    CompactingWalk(
        m_entities, m_generation,
        [&](std::size_t i) {
            // This copy keeps the enemy alive through its turn, even if its step empties the list.
            const CPPtr<AI_Entity> enemy = m_entities[i];
            if (enemy->finished) {
                LeaveLevel(enemy->model.Get());
                return false;
            }
            enemy->Step(seconds);
            if (enemy->model)
                AdvanceAnimations(*enemy->model);
            return true;
        },
        [](std::size_t, std::size_t) {});
}

void AI_EntityList::Clear()
{
    ++m_generation;
    std::vector<CPPtr<AI_Entity>> leaving;
    // The list is already empty while the bodies are taken out; the local vector holds the enemies
    // until the loop is done.
    leaving.swap(m_entities);
    for (const CPPtr<AI_Entity>& enemy : leaving)
        if (enemy->model) {
            TakeBodyOutOfPlay(*enemy->model);
            enemy->model->SetKind(CPGameObject::kOwnBody);
            LeaveLevel(enemy->model.Get());
        }
}

void AI_EntityList::Dump() const
{
    for (const CPPtr<AI_Entity>& enemy : m_entities)
        enemy->Dump();
}

void AI_EntityList::DamageAll(float amount)
{
    for (std::size_t i = 0; i < m_entities.size(); ++i) {
        const CPPtr<AI_Entity> enemy = m_entities[i];  // held: a blow may end it
        const float x = GameRandUnit() - 0.5f;
        const float y = GameRandUnit() - 0.5f;
        const float z = GameRandUnit() - 0.5f;
        const SPVector3 at = enemy->model ? enemy->model->GetPosition() : enemy->position;
        // The zero and false arguments switch off the limits to weak enemies and machines and let
        // the enemy bleed. The direction is not of unit length and only steers that bleeding.
        enemy->Damage(at, {x, y, z}, amount, 0.0f, false, 0.0f);
    }
}
