// SPParticleDesc and SPParticle: a request for one particle and the live particle made from it.
//
// A desc names the template that receives the particle and carries its start values. It owns
// its follow-up chain: the next desc, spawned by the particle when it passes half its life, owns
// the one after it, and so on; destroying a desc destroys the rest of its chain. Callback and
// context act only on the desc handed to the particle manager: copies of a chain leave them out.
//
// A live particle is kept by value in its emitter; it owns a copy of the chain still to come and
// a reference to the callback's context.
#pragma once

#include <memory>
#include <string>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

struct SPParticle;

// Called on every update of a living particle with its context; it may change the particle.
using ParticleCallback = void (*)(CPManagedObject* context, SPParticle* particle);

// ---------------------------------------------------------------------------------------------
// SPParticleDesc
// ---------------------------------------------------------------------------------------------
struct SPParticleDesc {
    std::string name;        // the template that receives the particle
    SPVector3 position;      // world position; in a follow-up, an offset from the spawning particle
    SPVector3 velocity;      // spots: x is the sheet frame, z the turn about the vertical axis
    SPVector3 acceleration;  // spots ignore it
    float size = 0;          // half the edge of the square
    float growth = 0;        // size change per second; spots ignore it
    float life = 0;          // seconds
    bool fade = false;
    std::unique_ptr<SPParticleDesc> next;  // the follow-up, null when none
    ParticleCallback callback = nullptr;
    CPPtr<CPManagedObject> context;

    SPParticleDesc() = default;
    SPParticleDesc(SPParticleDesc&&) = default;
    // Destroys the rest of the chain one element after another, so a long chain needs no stack.
    ~SPParticleDesc();

    // A copy of the chain that starts at `source`: names, vectors, sizes, lives and fades, with
    // no callbacks or contexts. Null for a null source.
    static std::unique_ptr<SPParticleDesc> CopyChain(const SPParticleDesc* source);
};

// ---------------------------------------------------------------------------------------------
// SPParticle
// ---------------------------------------------------------------------------------------------
struct SPParticle {
    SPVector3 position;
    SPVector3 previousPosition;  // where it was at the last fill: callbacks see the step it made
    SPVector3 birthPosition;     // where it was spawned: callbacks see the whole path flown
    SPVector3 velocity;          // spots: x is the sheet frame, z the turn about the vertical axis
    SPVector3 acceleration;
    float growth = 0;
    float size = 0;
    float age = 0;
    float life = 0;
    bool fade = false;
    float frameRate = 0;                     // sheet frames per second, set when it is added
    std::unique_ptr<SPParticleDesc> chain;   // the follow-up still to come, null once spawned
    ParticleCallback callback = nullptr;
    CPPtr<CPManagedObject> context;

    SPParticle() = default;
    // A particle of age 0 with the desc's values, callback and context and a copy of its chain.
    explicit SPParticle(const SPParticleDesc& desc);
};
