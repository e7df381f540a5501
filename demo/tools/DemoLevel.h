// The demo level "demo", written into Data\Levels\demo.lvl, with the models only a level uses:
// the check point marker, the fog border pieces, the level's road mesh and a dynamic box. The
// level is 120 x 120 units: the car's place in one corner, three check points toward the other,
// two enemy sources, trees and crates as scenery, and boxes that move, near the car and far from
// it. The level's colour and detail maps are in Data\Textures\demo.
#pragma once

#include "Platform/Result.h"

// HR_FAIL when a file cannot be written.
HResult WriteDemoLevel();
