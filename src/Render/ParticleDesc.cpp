/*
 * Copies and destroys chains of follow-up descs with loops, and builds a live particle with its
 * own copy of the chain, so the desc stays whole and can be destroyed independently.
 */
#include "Render/ParticleDesc.h"

SPParticleDesc::~SPParticleDesc()
{
    // Each step of the loop detaches the next desc before the old one is deleted, so that one's
    // destructor finds no chain left.
    std::unique_ptr<SPParticleDesc> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next);
}

std::unique_ptr<SPParticleDesc> SPParticleDesc::CopyChain(const SPParticleDesc* source)
{
    std::unique_ptr<SPParticleDesc> head;
    // Points at the empty slot to fill: head first, then the next of the latest copy, which keeps
    // the order.
    std::unique_ptr<SPParticleDesc>* tail = &head;
    // A loop, not recursion: a long chain costs no stack.
    for (; source != nullptr; source = source->next.get()) {
        auto copy = std::make_unique<SPParticleDesc>();
        copy->name = source->name;
        copy->position = source->position;
        copy->velocity = source->velocity;
        copy->acceleration = source->acceleration;
        copy->size = source->size;
        copy->growth = source->growth;
        copy->life = source->life;
        copy->fade = source->fade;
        *tail = std::move(copy);
        tail = &(*tail)->next;
    }
    return head;
}

SPParticle::SPParticle(const SPParticleDesc& desc)
    : position(desc.position),
      previousPosition(desc.position),
      birthPosition(desc.position),
      velocity(desc.velocity),
      acceleration(desc.acceleration),
      growth(desc.growth),
      size(desc.size),
      life(desc.life),
      fade(desc.fade),
      chain(SPParticleDesc::CopyChain(desc.next.get())),
      callback(desc.callback),
      context(desc.context)
{
}
