// CPObjectController: the one that drives a game object, an enemy of the AI. The object passes on
// the blows it takes and the marked frames and ends of its animations.
#pragma once

#include "Platform/Math.h"

class CPObjectController {
public:
    virtual ~CPObjectController() = default;

    // A blow already scaled by the global damage factor; the three last values are the hit's
    // own flags, passed on untouched.
    virtual void Damage(const SPVector3& position, const SPVector3& direction, float amount, float valueB,
                        bool silent, float valueD) = 0;
    virtual void OnAnimationStopped() = 0;
    virtual void OnAnimationReport(float value) = 0;
    virtual void OnAnimationSecondFrame(float value) = 0;
    // Sets whether the driven enemy bursts into gibs when it dies.
    virtual void SetGibOnDeath(bool gib) = 0;
};
