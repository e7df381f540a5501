// SPAnimationRequest: what asks an animated mesh for one of its animations.
#pragma once

#include <string>

#include "Core/ManagedObject.h"

struct SPAnimationRequest {
    std::string name;                // the animation's name in the animated body
    float speed = 1.0f;              // playback speed factor
    int plays = 0;                   // 0 or less repeats without end
    CPPtr<CPManagedObject> listener; // its script hears "animation_stopped" and "animation_report"
    int reportFrame = -1;            // -1: no report
    int secondFrame = -1;            // -1: no second marked frame
    float timeOffset = 0.0f;         // added to the start time
};
