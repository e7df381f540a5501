// The demo's second enemy kind "scout": a low, fast sled with a fin and a nose gun, one rigid box
// for the physics, written as the morph animations "run", "fire" and its roll-over at death into
// Data\Meshes. The sled is the child "sled" of an empty root, which the enemy's turn leaves as
// the physics holds it. Its description, and the walker's enemy data (ai.dat, the description files of
// Data\Ai and enemies.dat), are text sources in demo/Data.
#pragma once

#include "Platform/Result.h"

// HR_FAIL when a file cannot be written.
HResult WriteDemoEnemies();
