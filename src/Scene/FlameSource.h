// CPFlameSource: where burning objects get their flames, the particle manager's list of particle
// systems. The manager installs itself while it lives; without it nothing burns.
#pragma once

#include "Core/ManagedObject.h"

class CPFlameSource {
public:
    virtual ~CPFlameSource() = default;
    // A clone of the particle system at that position of the list (a render body of kind 4), or
    // an empty pointer when the list has none there.
    virtual CPPtr<CPManagedObject> CloneSystem(int index) = 0;

    static CPFlameSource* Instance;
};
