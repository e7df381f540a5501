// The demo's two levels, each written from its layout into Data\Levels\<name>.lvl with a stone
// wall round its edge, its own mesh <name>.msh (empty: it carries the level's script), its ground's
// colour map with the road painted in, and the models only a level uses: the check point marker,
// the wall and fog border pieces and a dynamic box.
//
// "demo" is 120 x 120 units: the car's place in one corner facing into the level, three check
// points toward the other, two enemy sources, trees and crates as scenery, and boxes that move,
// near the car and far from it.
// "dunes" is 140 x 140 units: four check points winding from the car's corner across the sand,
// two sources of its own, and its own trees, crates and boxes. A level's colour and detail maps
// are in Data\Textures\<name>.
#pragma once

#include "Platform/Result.h"

// HR_FAIL when a file cannot be written.
HResult WriteDemoLevels();
