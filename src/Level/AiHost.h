// CPAiHost: what the level asks of the enemies' AI while the AI lives in a layer above it. The AI
// installs itself as Instance; without one a level runs without enemies.
#pragma once

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

class CPGameObject;
class CPTask;

class CPAiHost {
public:
    static CPAiHost* Instance;

    virtual ~CPAiHost() = default;
    // The AI task the level adds to the kernel at start and stops at the end.
    virtual CPPtr<CPTask> Task() = 0;
    // Reads the enemy kinds while the level loads.
    virtual void LoadKinds() = 0;
    // Drops every enemy when the level stops.
    virtual void ClearEntities() = 0;
    // The player's car as the enemies see it: its flattened front and signed speed.
    virtual void SetPlayerVehicle(const CPPtr<CPGameObject>& car, const SPVector3& front, float speed) = 0;
};
