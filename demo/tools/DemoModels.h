// The demo's models, written into Data\Meshes and Data\Animations: a crate, a tree whose crown
// sways, a ground tile, the chunks explosions throw, the destroyed car's wreck, a radio mast and
// its footing, the mine the car drops, the enemy "walker" with its walk, attack and die
// animations, and the box that stands in for a missing model (the player's car is DemoCar's).
// Their descriptions are text sources in demo/Data/Meshes.
#pragma once

#include "Platform/Math.h"
#include "Platform/Result.h"

// Where the radio mast stands in either level: the levels place its footing there.
constexpr SPVector3 kMastFoot{-56, -56, 0};

// HR_FAIL when a file cannot be written.
HResult WriteDemoModels();
